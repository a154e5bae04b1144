// From a carrier's recording to its diphone: phonemes located by the speaker's
// starts, stops given their closure, cuts at the middles and releases, vowel
// centres levelled.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "unit.h"

namespace {

using marelabuild::Samples;
using marelabuild::Segment;

constexpr int kRate = marelabuild::kDatabaseRate;

// A voiced stretch: pulses every 180 samples at `level`.
void Voice(Samples& s, std::size_t begin, std::size_t end, float level) {
  for (std::size_t p = begin; p + 30 < end; p += 180)
    for (std::size_t i = 0; i < 30; ++i)
      s[p + i] += static_cast<float>(level * std::exp(-0.1 * i) * std::cos(2 * std::numbers::pi * i / 15.0));
}

void Burst(Samples& s, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) s[i] = (i % 2 ? 0.3f : -0.3f);
}

struct Fixture {
  std::vector<marelabuild::Phoneme> inventory{{"_", "_:", marelabuild::Kind::kPause},
                                              {"a", "a", marelabuild::Kind::kVowel},
                                              {"t", "t", marelabuild::Kind::kStop},
                                              {"l", "l", marelabuild::Kind::kSonorant}};
  // "_ a t a _": a vowel, a closure (silence) the speaker counts in the vowel,
  // a release at 3500, a vowel, a pause.
  Samples signal = Samples(6600, 0.0f);
  marelabuild::Carrier carrier;
  std::vector<marelabuild::PhonemeStart> starts{{"_:", 0}, {"a", 1000}, {"t", 3500}, {";", 3550}, {"a", 3600}, {"_:", 5600}};
  Fixture() {
    Voice(signal, 1000, 3000, 0.4f);
    Burst(signal, 3500, 3600);
    Voice(signal, 3600, 5600, 0.1f);
    carrier = marelabuild::MakeCarrier(inventory, inventory[1], inventory[2]);
  }
};

TEST(MarelabuildUnit, PhonemesAreCutAtTheirMiddlesAndStopsAtTheirRelease) {
  Fixture f;
  ASSERT_EQ(f.carrier.text, "[[_:|'a|t|'a|_:]]");
  std::vector<Segment> segments;
  std::string why;
  ASSERT_TRUE(marelabuild::FindSegments(f.carrier, f.starts, kRate, f.signal, segments, why)) << why;
  ASSERT_EQ(segments.size(), 5u);
  // The vowel's last pulse dies out at 2830: the closure begins there (found to
  // the 5 ms frame), and the vowel's middle is that of 1000..2830.
  struct Expected {
    std::size_t start, end, cut;
  } expected[] = {{0, 1000, 500}, {1000, 2830, 1915}, {2830, 3600, 3500}, {3600, 5600, 4600}, {5600, 6600, 6100}};
  for (std::size_t i = 0; i < segments.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(segments[i].start), static_cast<double>(expected[i].start), 40) << i;
    EXPECT_NEAR(static_cast<double>(segments[i].end), static_cast<double>(expected[i].end), 40) << i;
    EXPECT_NEAR(static_cast<double>(segments[i].cut), static_cast<double>(expected[i].cut), 20) << i;
  }
  // Starts at the speaker's rate are taken to the database's.
  auto at_22050 = f.starts;
  for (auto& s : at_22050) s.sample = s.sample * 22050 / 16000;
  std::vector<Segment> converted;
  ASSERT_TRUE(marelabuild::FindSegments(f.carrier, at_22050, 22050, f.signal, converted, why)) << why;
  EXPECT_NEAR(static_cast<double>(converted[3].cut), 4600, 2);
}

TEST(MarelabuildUnit, APhonemeTheSpeakerDidNotSayIsAnError) {
  Fixture f;
  f.starts.erase(f.starts.begin() + 2);  // no "t"
  std::vector<Segment> segments;
  std::string why;
  EXPECT_FALSE(marelabuild::FindSegments(f.carrier, f.starts, kRate, f.signal, segments, why));
  EXPECT_NE(why.find("\"t\""), std::string::npos) << why;
}

TEST(MarelabuildUnit, ASonorantHeardInTheVowelBeforeItTakesTheVowelsEnd) {
  // "a l t": the speaker says the dark "l" within the vowel and gives "l" only the
  // stop's closure.
  Fixture f;
  auto carrier = marelabuild::MakeCarrier(f.inventory, f.inventory[3], f.inventory[2]);
  ASSERT_EQ(carrier.text, "[[_:|'a|l|t|'a|_:]]");
  std::vector<marelabuild::PhonemeStart> starts{{"_:", 0}, {"a", 1000}, {"l", 3000}, {"t", 3500}, {"a", 3600}, {"_:", 5600}};
  std::vector<Segment> segments;
  std::string why;
  ASSERT_TRUE(marelabuild::FindSegments(carrier, starts, kRate, f.signal, segments, why)) << why;
  EXPECT_EQ(segments[2].what->name, "l");
  EXPECT_EQ(segments[2].start, 2200u);  // the last two fifths of the vowel's stretch
  EXPECT_EQ(segments[1].end, 2200u);
  EXPECT_GT(segments[2].cut, 2200u);
  EXPECT_LT(segments[2].cut, segments[2].end);
}

TEST(MarelabuildUnit, TheDiphoneRunsFromMiddleToMiddleWithItsBoundaryMarksAndLevel) {
  Fixture f;
  std::vector<Segment> segments;
  std::string why;
  ASSERT_TRUE(marelabuild::FindSegments(f.carrier, f.starts, kRate, f.signal, segments, why)) << why;
  const std::vector<std::size_t> marks{1000, 1180, 2060, 2240, 3600, 3780, 4680};
  const float gain = marelabuild::CarrierGain(f.signal, segments);
  // a-t: from the vowel's middle to the release; the stop begins at its closure.
  const auto at = marelabuild::CutDiphone(f.signal, segments, 1, marks, gain);
  EXPECT_EQ(at.first, "a");
  EXPECT_EQ(at.second, "t");
  EXPECT_EQ(at.samples.size(), segments[2].cut - segments[1].cut);
  EXPECT_EQ(at.boundary, segments[2].start - segments[1].cut);
  const auto a_cut = static_cast<std::uint32_t>(segments[1].cut);
  EXPECT_EQ(at.marks, (std::vector<std::uint32_t>{2060 - a_cut, 2240 - a_cut}));
  // t-a: from the release to the middle of the vowel, whose centre is levelled
  // although it was said four times more quietly.
  const auto ta = marelabuild::CutDiphone(f.signal, segments, 2, marks, gain);
  EXPECT_EQ(ta.boundary, 100u);
  EXPECT_EQ(ta.marks, (std::vector<std::uint32_t>{100, 280}));
  Samples end(ta.samples.size());
  for (std::size_t i = 0; i < end.size(); ++i) end[i] = ta.samples[i] / 32768.0f;
  Samples start(at.samples.size());
  for (std::size_t i = 0; i < start.size(); ++i) start[i] = at.samples[i] / 32768.0f;
  // Centre RMS over the 20 ms around each vowel middle, from the half the unit holds.
  const float vowel_a = marelabuild::CentreRms(f.signal, segments[1].cut, marelabuild::kCentreHalf);
  const float vowel_b = marelabuild::CentreRms(f.signal, segments[3].cut, marelabuild::kCentreHalf);
  EXPECT_NEAR(vowel_b / vowel_a, 0.25, 0.05);
  EXPECT_NEAR(marelabuild::CentreRms(start, 0, marelabuild::kCentreHalf) /
                  marelabuild::CentreRms(end, end.size() - 1, marelabuild::kCentreHalf),
              1.0, 0.15);
}

TEST(MarelabuildUnit, NothingPassesThePeakLimit) {
  Fixture f;
  f.signal.assign(6600, 0.0f);
  Voice(f.signal, 1000, 3000, 0.01f);
  Burst(f.signal, 3500, 3600);
  Voice(f.signal, 3600, 5600, 0.01f);
  for (std::size_t i = 2500; i < 2600; ++i) f.signal[i] = 0.9f;  // a click in the vowel
  std::vector<Segment> segments;
  std::string why;
  ASSERT_TRUE(marelabuild::FindSegments(f.carrier, f.starts, kRate, f.signal, segments, why)) << why;
  const auto at = marelabuild::CutDiphone(f.signal, segments, 1, {}, 50.0f);
  int peak = 0;
  for (auto v : at.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_LE(peak, static_cast<int>(marelabuild::kPeakLimit * 32768) + 1);
  EXPECT_GT(peak, 30000);
}

}  // namespace
