// Synthesis on the synthetic database: durations, pitch, streaming and joins,
// through the stream the library drives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mbrola/pho_line.h"
#include "mbrola/stream.h"
#include "mbrola/voice.h"
#include "mbrola/synthetic_db.h"

namespace {

// The stream is started with a pointer to voice_, so the voice must outlive it; declaring voice_
// first makes it the last of the two to be destroyed.
class Psola : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string dir = ::testing::TempDir() + "/psola";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(synthetic_db::Write(dir + "/db"));
    std::string reason;
    ASSERT_TRUE(mbrola_voice::LoadVoice(dir + "/db", voice_, reason)) << reason;
    mbrola_stream::Start(stream_, &voice_);
  }
  // Takes phoneme lines only. A failed ASSERT leaves this helper but not the calling test, which
  // goes on with the phoneme missing.
  void Push(const std::string& line) {
    std::string reason;
    const mbrola_pho::Line l = mbrola_pho::ParseLine(line);
    ASSERT_EQ(l.kind, mbrola_pho::Kind::kPhoneme) << line;
    ASSERT_EQ(mbrola_stream::Push(stream_, l, reason), 0) << line << ": " << reason;
  }
  std::vector<std::int16_t> ReadAll() {
    std::vector<std::int16_t> out;
    std::int16_t buffer[1000];
    for (std::size_t n; (n = mbrola_stream::Read(stream_, buffer, 1000)) > 0;) out.insert(out.end(), buffer, buffer + n);
    return out;
  }
  // The flush releases the last phoneme, which would otherwise wait for a successor. Tests that
  // synthesise more than once call Start before each new run.
  std::vector<std::int16_t> Synth(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) Push(l);
    mbrola_stream::Flush(stream_);
    return ReadAll();
  }
  mbrola_voice::Voice voice_;
  mbrola_stream::Stream stream_;
};

// The fundamental frequency of a stretch by normalised autocorrelation: the
// shortest lag whose correlation is within 10 % of the best one (so that a
// multiple of the period does not win), refined by a parabola.
double MeasurePitch(const std::vector<std::int16_t>& x, std::size_t begin, std::size_t end) {
  // The lags searched correspond to 500 Hz down to 50 Hz; a pitch outside that range cannot be
  // found.
  const int min_lag = synthetic_db::kRate / 500, max_lag = synthetic_db::kRate / 50;
  // The extra entries let the peak test below look at the neighbour on each side, even at the
  // longest lag.
  std::vector<double> r(max_lag + 2, 0.0);
  for (int lag = min_lag - 1; lag <= max_lag + 1; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (std::size_t i = begin; i + lag < end; ++i) {
      xy += double(x[i]) * x[i + lag];
      xx += double(x[i]) * x[i];
      yy += double(x[i + lag]) * x[i + lag];
    }
    // The small constant keeps a silent stretch from dividing zero by zero.
    r[lag] = xy / std::sqrt(xx * yy + 1e-9);
  }
  double best = 0;
  for (int lag = min_lag; lag <= max_lag; ++lag) best = std::max(best, r[lag]);
  for (int lag = min_lag; lag <= max_lag; ++lag) {
    // At 16 samples to the millisecond a 100 Hz tone correlates well at lags 160, 320 and so on.
    // Searching upwards returns 160, even if 320 scores slightly higher.
    if (r[lag] >= 0.9 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
      // Offset of the vertex of the parabola through the three points, a fraction of a sample; a
      // flat top has no vertex and gets no shift.
      const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
      return synthetic_db::kRate / (lag + shift);
    }
  }
  return 0;
}

TEST_F(Psola, APhonemeLastsItsDuration) {
  for (const char* line : {"a 200", "s 200", "i 37", "_ 200", "a 200 50 150"}) {
    mbrola_stream::Start(stream_, &voice_);
    const std::vector<std::int16_t> out = Synth({line});
    // line + 2 skips the one-letter name and the blank, so atof reads the duration and stops
    // before any pitch pair.
    EXPECT_NEAR(out.size() / 16.0, std::atof(line + 2), 5.0) << line;
  }
}

TEST_F(Psola, ManyLinesSumTheirDurations) {
  std::vector<std::string> lines;
  double total = 0;
  const char* names[] = {"_", "a", "s", "i", "a", "_"};
  for (int i = 0; i < 300; ++i) {
    // Durations run from 23.7 to 112.7 ms and do not fall on whole samples. The 5 ms tolerance is
    // for all 300 phonemes together, so a rounding error repeated in each would show.
    const double ms = 23.7 + (i * 37) % 90;
    total += ms;
    lines.push_back(std::string(names[i % 6]) + " " + std::to_string(ms) + (i % 3 == 0 ? " 50 " + std::to_string(90 + i % 80) : ""));
  }
  const std::vector<std::int16_t> out = Synth(lines);
  EXPECT_NEAR(out.size() / 16.0, total, 5.0);
}

TEST_F(Psola, ASteadyVowelSoundsAtTheAskedPitch) {
  for (const int hz : {100, 150, 200}) {
    mbrola_stream::Start(stream_, &voice_);
    const std::string f = std::to_string(hz);
    // Equal targets at 0 and 100 % keep the pitch flat over the whole vowel.
    const std::vector<std::int16_t> out = Synth({"_ 50", "a 600 0 " + f + " 100 " + f, "_ 50"});
    ASSERT_EQ(out.size(), 700u * 16);
    // The middle 300 ms of the vowel, its diphone join included.
    const double measured = MeasurePitch(out, (50 + 150) * 16, (50 + 450) * 16);
    EXPECT_NEAR(measured, hz, hz * 0.03) << hz;
  }
}

TEST_F(Psola, ThePitchFollowsTheTargetsAndHoldsAfterTheLast) {
  // The first window is centred at 80 ms of 400, one fifth of the way from 100 to 200 Hz, hence
  // 120. The second lies wholly inside "i", which has no target of its own.
  const std::vector<std::int16_t> out = Synth({"a 400 0 100 100 200", "i 400"});
  EXPECT_NEAR(MeasurePitch(out, 40 * 16, 120 * 16), 120, 120 * 0.05);  // about 20 % of the way
  EXPECT_NEAR(MeasurePitch(out, 500 * 16, 750 * 16), 200, 200 * 0.03); // held after the last target
}

// With no target the units keep the pitch of the synthetic database, 100 Hz.
TEST_F(Psola, WithoutTargetsTheNaturalPitch) {
  const std::vector<std::int16_t> out = Synth({"_ 50", "a 500", "_ 50"});
  EXPECT_NEAR(MeasurePitch(out, 150 * 16, 450 * 16), 100, 3);
}

// Nothing is flushed here: sound must come out while phonemes are still being pushed, both at the
// start and after fifty more.
TEST_F(Psola, SamplesComeBeforeTheTextEnds) {
  Push("_ 50");
  Push("a 120 50 120");
  Push("s 90");
  Push("i 110 50 130");
  std::int16_t buffer[16000];
  const std::size_t first = mbrola_stream::Read(stream_, buffer, 16000);
  EXPECT_GT(first, 100u * 16);  // "_" and "a" are ready: their successors are known
  for (int i = 0; i < 50; ++i) Push(i % 2 ? "a 100 50 120" : "s 80");
  EXPECT_GT(mbrola_stream::Read(stream_, buffer, 16000), 0u);
}

// The pitch after 50 % of "a" depends on a next target that does not come. More than the 100 ms of
// "a" must be readable anyway, so the stream may not wait for it without limit.
TEST_F(Psola, ThePitchIsHeldWhenNoTargetComesForLong) {
  Push("a 100 50 120");
  for (int i = 0; i < 5; ++i) Push("s 100");
  std::int16_t buffer[16000];
  EXPECT_GT(mbrola_stream::Read(stream_, buffer, 16000), 100u * 16);
}

// At each join (the middle of a phoneme, where two diphones meet) the step
// between adjacent samples is no larger than the largest step inside the two
// units joined.
TEST_F(Psola, JoinsAreSmooth) {
  auto max_step = [](const std::vector<std::int16_t>& x) {
    int m = 0;
    for (std::size_t i = 1; i < x.size(); ++i) m = std::max(m, std::abs(x[i] - x[i - 1]));
    return m;
  };
  const std::string names[] = {"_", "a", "i", "s"};
  for (const std::string& prev : names)
    for (const std::string& cur : {std::string("a"), std::string("i"), std::string("s")})
      for (const std::string& next : names) {
        mbrola_stream::Start(stream_, &voice_);
        const std::vector<std::int16_t> out = Synth({prev + " 100", cur + " 200", next + " 100"});
        // Both halves are 100 ms long, so the join is in the middle of cur.
        const std::size_t join = (100 + 100) * 16;
        // The indexes are used unchecked, so the database must hold a unit for every pair of names
        // formed here.
        const int left = mbrola_voice::FindUnit(voice_, prev, cur), right = mbrola_voice::FindUnit(voice_, cur, next);
        const int inside = std::max(max_step(voice_.db.diphones[left].samples), max_step(voice_.db.diphones[right].samples));
        int at_join = 0;
        for (std::size_t i = join - 2; i <= join + 2; ++i) at_join = std::max(at_join, std::abs(out[i] - out[i - 1]));
        EXPECT_LE(at_join, inside) << prev << " " << cur << " " << next;
      }
}

TEST_F(Psola, ABridgedJoinIsQuietAndReadsNothingOutside) {
  synthetic_db::Write(::testing::TempDir() + "/psola/gap", {"a-i"});
  std::string reason;
  ASSERT_TRUE(mbrola_voice::LoadVoice(::testing::TempDir() + "/psola/gap", voice_, reason));
  // The voice behind the stream has just been replaced, so the stream is started anew before
  // anything is pushed.
  mbrola_stream::Start(stream_, &voice_);
  // Without this the push of "i" would be refused for the missing diphone.
  stream_.no_error = true;
  const std::vector<std::int16_t> out = Synth({"_ 50", "a 200", "i 200", "_ 50"});
  ASSERT_EQ(out.size(), 500u * 16);
  // Around the a-i boundary (250 ms) there is a short silence.
  auto rms = [&](double from_ms, double to_ms) {
    double sum = 0;
    const auto a = static_cast<std::size_t>(from_ms * 16), b = static_cast<std::size_t>(to_ms * 16);
    for (std::size_t i = a; i < b; ++i) sum += double(out[i]) * out[i];
    return std::sqrt(sum / double(b - a));
  };
  // The 4 ms around the boundary must have less than a twentieth of the level in the steady part
  // of "a".
  EXPECT_LT(rms(248, 252), 0.05 * rms(100, 200));
}

TEST_F(Psola, VolumeScalesAndClips) {
  const std::vector<std::int16_t> plain = Synth({"a 200"});
  mbrola_stream::Start(stream_, &voice_);
  stream_.volume = 8.0f;
  const std::vector<std::int16_t> loud = Synth({"a 200"});
  ASSERT_EQ(plain.size(), loud.size());
  int clipped = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // Only samples that stay clear of the limit after scaling are compared. The tolerance of 8
    // allows for one unit of rounding in the plain sample, multiplied by the volume.
    if (std::abs(plain[i]) * 8 < 30000) {
      EXPECT_NEAR(loud[i], plain[i] * 8, 8);
    }
    // Samples too large for 16 bits must stop at the limits and not wrap round; at least one has
    // to reach them, or the test would prove nothing about clipping.
    clipped += loud[i] == 32767 || loud[i] == -32768;
  }
  EXPECT_GT(clipped, 0);
}

}  // namespace
