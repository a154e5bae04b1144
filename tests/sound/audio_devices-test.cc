// The sound back-ends through the device contract: back-ends by name, the null
// back-end's completions (at once, and paced by the clock), the file back-end's
// recording, the SDL back-end on SDL's disk driver, the fake, and start-up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/message_queue.h"
#include "platform/program.h"
#include "sound/audio_device.h"
#include "sound/audio_internal.h"
#include "sound/audio_sdl.h"
#include "sound/fake_audio.h"

namespace {
using namespace sound;
using platform::Message;

constexpr platform::HWND kWindow = 9;

struct Done {
  std::uintptr_t stream;
  std::intptr_t token;
  std::uint64_t at_ms;
};
std::vector<Done>* g_done = nullptr;

std::intptr_t RecordDone(const Message& m) {
  if (m.message == platform::MM_WOM_DONE) g_done->push_back({m.wParam, m.lParam, platform::MonotonicMs()});
  return 0;
}

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t value) { return std::vector<std::uint8_t>(n, value); }

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::int16_t> Samples16(const std::vector<std::uint8_t>& bytes, std::size_t from) {
  std::vector<std::int16_t> s;
  for (std::size_t i = from; i + 1 < bytes.size(); i += 2)
    s.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return s;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// What linear interpolation makes of 8-bit mono at half the output rate: each
// input frame, then the midpoint to the next, the last frame held.
std::vector<std::int16_t> Doubled8Bit(const std::vector<std::uint8_t>& in) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const int a = (in[i] - 128) * 256;
    const int b = i + 1 < in.size() ? (in[i + 1] - 128) * 256 : a;
    out.push_back(static_cast<std::int16_t>(a));
    out.push_back(static_cast<std::int16_t>((a + b) / 2));
  }
  return out;
}

// A test's main thread: the message queue with a window that records completions.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::msgq::Start();
    platform::msgq::ResetForTests();
    g_done = &done_;
    platform::msgq::SetMainWindow(kWindow, RecordDone);
  }
  void TearDown() override {
    platform::msgq::ResetForTests();
    platform::UseRealMonotonicClock();
    g_done = nullptr;
  }

  // Handles everything already waiting, without sleeping. (A deadline's posts
  // are collected by the next look, hence two rounds.)
  void Pump() {
    Message m;
    for (int round = 0; round < 2; ++round)
      while (platform::msgq::PeekMessage(m)) platform::msgq::DispatchMessage(m);
  }

  // Ends a WaitMessage at a deadline: a thread message, dispatched to no one.
  static void WakeUp(void*) { platform::msgq::PostMessage(0, platform::WM_NULL, 0, 0); }

  // Pumps, sleeping in WaitMessage, until `count` completions have arrived or
  // `limit_ms` has passed. False on time-out.
  bool WaitForDone(std::size_t count, std::uint64_t limit_ms = 10000) {
    const std::uint64_t end = platform::MonotonicMs() + limit_ms;
    const int guard = platform::msgq::SetDeadline(end, WakeUp, nullptr);
    while (done_.size() < count && platform::MonotonicMs() < end) {
      platform::msgq::WaitMessage();
      Pump();
    }
    platform::msgq::CancelDeadline(guard);
    return done_.size() >= count;
  }

  // Pumps for `ms` milliseconds.
  void PumpFor(std::uint64_t ms) {
    const std::uint64_t end = platform::MonotonicMs() + ms;
    const int guard = platform::msgq::SetDeadline(end, WakeUp, nullptr);
    while (platform::MonotonicMs() < end) {
      platform::msgq::WaitMessage();
      Pump();
    }
    platform::msgq::CancelDeadline(guard);
  }

  std::vector<std::intptr_t> Tokens() const {
    std::vector<std::intptr_t> t;
    for (const Done& d : done_) t.push_back(d.token);
    return t;
  }

  std::string TempPath(const char* name) const {
    return ::testing::TempDir() + "kelbris-" + std::to_string(getpid()) + "-" + name;
  }

  std::vector<Done> done_;
};

// ---- Back-ends by name -----------------------------------------------------------

TEST(AudioBackendByName, NamesAndErrors) {
  const std::string wav = ::testing::TempDir() + "kelbris-byname.wav";
  const struct {
    std::string choice;
    const char* name;   // of the back-end made, or null
    const char* error;  // part of the error otherwise
  } cases[] = {
      {"null", "null", nullptr},
      {"null,fast", "null", nullptr},
      {"file:" + wav, "file", nullptr},
      {"file:" + wav + ",fast", "file", nullptr},
      {"file:", nullptr, "sem caminho"},
      {"file:,fast", nullptr, "sem caminho"},
      {"file:/nonexistent-dir/x.wav", nullptr, "/nonexistent-dir/x.wav"},
      {"file:/dev/full", nullptr, "/dev/full: No space left on device"},  // opens, takes nothing
      {"sdl,fast", nullptr, "sdl"},
      {"null,slow", nullptr, "desconhecida"},
      {"alsa", nullptr, "desconhecida"},
      {"", nullptr, "desconhecida"},
  };
  for (const auto& c : cases) {
    std::string error;
    std::unique_ptr<AudioBackend> b(CreateAudioBackend(c.choice, &error));
    if (c.name) {
      ASSERT_NE(b, nullptr) << c.choice << ": " << error;
      EXPECT_STREQ(b->Name(), c.name) << c.choice;
    } else {
      EXPECT_EQ(b, nullptr) << c.choice;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.choice << ": " << error;
    }
  }
  std::remove(wav.c_str());
}

// ---- Null --------------------------------------------------------------------------

// What every back-end owes the wave output, checked on those that finish blocks
// by themselves at once.
TEST_F(AudioTest, FastBackendsReportEveryBlockInOrder) {
  const std::string wav = TempPath("fast-contract.wav");
  for (const std::string& choice : std::vector<std::string>{"null,fast", "file:" + wav + ",fast"}) {
    done_.clear();
    std::unique_ptr<AudioBackend> b(CreateAudioBackend(choice, nullptr));
    ASSERT_NE(b, nullptr) << choice;
    WaveStream* s = b->NewStream();
    WaveStream* other = b->NewStream();
    EXPECT_NE(s->Id(), other->Id());
    EXPECT_FALSE(s->IsOpen());
    const auto block = Bytes(100, 128);
    EXPECT_NE(s->Write(block.data(), 100, 1), 0) << choice << ": a closed stream takes nothing";
    EXPECT_EQ(s->Open({11025, 16, 3}, kWindow), kDeviceBadFormat) << choice;
    EXPECT_FALSE(s->IsOpen());
    ASSERT_EQ(s->Open({11025, 8, 1}, kWindow), kDeviceOk) << choice;
    EXPECT_TRUE(s->IsOpen());
    for (std::intptr_t t : {11, 12, 13}) EXPECT_EQ(s->Write(block.data(), 100, t), 0);
    Pump();
    EXPECT_EQ(Tokens(), (std::vector<std::intptr_t>{11, 12, 13})) << choice;
    for (const Done& d : done_) EXPECT_EQ(d.stream, s->Id());
    EXPECT_EQ(s->Unprepare(11), 0);
    s->Close();
    EXPECT_FALSE(s->IsOpen());
  }
  std::remove(wav.c_str());
}

// The clock is the test's: a block is done exactly when its duration has passed,
// blocks of a stream follow each other, streams play side by side.
TEST_F(AudioTest, NullBlocksFinishWhenTheirTimeHasPassed) {
  platform::UseManualMonotonicClock(5000);
  std::unique_ptr<AudioBackend> b(CreateAudioBackend("null", nullptr));
  WaveStream* a = b->NewStream();
  WaveStream* c = b->NewStream();
  ASSERT_EQ(a->Open({8000, 16, 1}, kWindow), 0);
  ASSERT_EQ(c->Open({11025, 8, 1}, kWindow), 0);
  const auto ms100 = Bytes(1600, 0), ms60 = Bytes(960, 0), ms200 = Bytes(3200, 0);
  a->Write(ms100.data(), 1600, 1);  // done at 100
  a->Write(ms60.data(), 960, 2);    // at 160
  a->Write(ms200.data(), 3200, 3);  // at 360
  const auto c_block = Bytes(1103, 128);  // 100 ms and a little
  c->Write(c_block.data(), 1103, 9);      // at 101
  const struct {
    std::uint64_t at;
    std::vector<std::intptr_t> done;
  } steps[] = {
      {99, {}}, {100, {1}}, {101, {1, 9}}, {159, {1, 9}}, {160, {1, 9, 2}}, {359, {1, 9, 2}}, {360, {1, 9, 2, 3}},
  };
  std::uint64_t now = 0;
  for (const auto& step : steps) {
    platform::AdvanceMs(step.at - now);
    now = step.at;
    Pump();
    EXPECT_EQ(Tokens(), step.done) << "at " << step.at << " ms";
  }
}

TEST_F(AudioTest, NullResetReportsWhatIsPendingAtOnceAndCloseDropsIt) {
  platform::UseManualMonotonicClock(0);
  std::unique_ptr<AudioBackend> b(CreateAudioBackend("null", nullptr));
  WaveStream* s = b->NewStream();
  ASSERT_EQ(s->Open({8000, 16, 1}, kWindow), 0);
  const auto block = Bytes(1600, 0);  // 100 ms
  for (std::intptr_t t : {1, 2, 3}) s->Write(block.data(), 1600, t);
  platform::AdvanceMs(150);
  Pump();
  EXPECT_EQ(Tokens(), (std::vector<std::intptr_t>{1}));
  s->Reset();
  Pump();
  EXPECT_EQ(Tokens(), (std::vector<std::intptr_t>{1, 2, 3}));
  // After a reset the stream plays again from the present.
  s->Write(block.data(), 1600, 4);
  s->Write(block.data(), 1600, 5);
  platform::AdvanceMs(100);
  Pump();
  EXPECT_EQ(Tokens(), (std::vector<std::intptr_t>{1, 2, 3, 4}));
  s->Close();
  platform::AdvanceMs(1000);
  Pump();
  EXPECT_EQ(Tokens(), (std::vector<std::intptr_t>{1, 2, 3, 4})) << "a closed stream reports nothing";
}

// On the real clock, through WaitMessage: in order, and never early.
TEST_F(AudioTest, NullCompletionsOnTheRealClockAreOrderedAndNotEarly) {
  std::unique_ptr<AudioBackend> b(CreateAudioBackend("null", nullptr));
  WaveStream* s = b->NewStream();
  ASSERT_EQ(s->Open({8000, 16, 1}, kWindow), 0);
  const auto block = Bytes(800, 0);  // 50 ms
  const std::uint64_t t0 = platform::MonotonicMs();
  for (std::intptr_t t : {1, 2, 3}) s->Write(block.data(), 800, t);
  ASSERT_TRUE(WaitForDone(3));
  EXPECT_EQ(Tokens(), (std::vector<std::intptr_t>{1, 2, 3}));
  for (std::size_t i = 0; i < done_.size(); ++i) EXPECT_GE(done_[i].at_ms - t0, 50 * (i + 1)) << "block " << i;
}

// ---- File --------------------------------------------------------------------------

struct Wav {
  std::vector<std::uint8_t> bytes;
  std::vector<std::int16_t> samples;
};

// Reads a WAV the file back-end wrote and checks its header against its length.
Wav ReadWav(const std::string& path) {
  Wav w;
  w.bytes = ReadFile(path);
  EXPECT_GE(w.bytes.size(), 44u);
  if (w.bytes.size() < 44) return w;
  const auto& b = w.bytes;
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(Le32(b, 4), b.size() - 8);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le32(b, 16), 16u);
  EXPECT_EQ(b[20] | (b[21] << 8), 1);   // PCM
  EXPECT_EQ(b[22] | (b[23] << 8), 1);   // mono
  EXPECT_EQ(Le32(b, 24), kFileRate);
  EXPECT_EQ(Le32(b, 28), kFileRate * 2);
  EXPECT_EQ(b[32] | (b[33] << 8), 2);
  EXPECT_EQ(b[34] | (b[35] << 8), 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(Le32(b, 40), b.size() - 44);
  w.samples = Samples16(b, 44);
  return w;
}

TEST_F(AudioTest, FileRecordsEachFormatAs16BitMonoAtItsRate) {
  const std::string path = TempPath("formats.wav");
  // 8-bit mono at 11025: a known waveform, every value distinct.
  std::vector<std::uint8_t> wave8;
  for (int i = 0; i < 300; ++i) wave8.push_back(static_cast<std::uint8_t>((i * 37) % 256));
  const std::vector<std::uint8_t> stereo16 = {0x10, 0x27, 0x30, 0x75, 0xF0, 0xD8, 0x00, 0x00};  // (10000, 30000), (-10000, 0)
  const std::vector<std::uint8_t> mono16_44k = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00};
  {
    std::unique_ptr<AudioBackend> b(CreateAudioBackend("file:" + path + ",fast", nullptr));
    ASSERT_NE(b, nullptr);
    WaveStream* s = b->NewStream();
    ASSERT_EQ(s->Open({11025, 8, 1}, kWindow), 0);
    s->Write(wave8.data(), 100, 1);  // in two blocks: the cut is not heard
    s->Write(wave8.data() + 100, 200, 2);
    ASSERT_EQ(s->Open({22050, 16, 2}, kWindow), 0);
    s->Write(stereo16.data(), 8, 3);
    ASSERT_EQ(s->Open({44100, 16, 1}, kWindow), 0);
    s->Write(mono16_44k.data(), 8, 4);
  }
  const Wav w = ReadWav(path);
  std::vector<std::int16_t> expected = Doubled8Bit(wave8);
  // The block cut holds the last frame of the first block instead of reaching
  // towards the next one.
  expected[199] = expected[198];
  expected.insert(expected.end(), {20000, -5000, 1, 3});
  EXPECT_EQ(w.samples, expected);
  std::remove(path.c_str());
}

// Real time on the test's clock: overlapping sounds are mixed (and clipped), the
// silence between sounds is left out, a reset cuts what has not played, the
// looping sound is recorded while it plays, and the file is whole at each step.
TEST_F(AudioTest, FileRecordsWhatPlaysAsItPlays) {
  const std::string path = TempPath("realtime.wav");
  platform::UseManualMonotonicClock(1000);
  std::unique_ptr<AudioBackend> b(CreateAudioBackend("file:" + path, nullptr));
  ASSERT_NE(b, nullptr);
  WaveStream* a = b->NewStream();
  WaveStream* c = b->NewStream();
  ASSERT_EQ(a->Open({kFileRate, 16, 1}, kWindow), 0);
  ASSERT_EQ(c->Open({kFileRate, 16, 1}, kWindow), 0);
  auto dc = [](std::size_t frames, std::int16_t v) {
    std::vector<std::uint8_t> b;
    for (std::size_t i = 0; i < frames; ++i) {
      b.push_back(static_cast<std::uint8_t>(v & 0xFF));
      b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return b;
  };
  const auto a1 = dc(2205, 1000);   // 100 ms
  const auto c1 = dc(2205, 32000);  // 100 ms, starting 50 ms into a1
  a->Write(a1.data(), static_cast<std::uint32_t>(a1.size()), 1);
  platform::AdvanceMs(50);
  Pump();
  c->Write(c1.data(), static_cast<std::uint32_t>(c1.size()), 2);
  platform::AdvanceMs(50);
  Pump();
  EXPECT_EQ(ReadWav(path).samples.size(), 2205u) << "what has played is in the file already";
  platform::AdvanceMs(1000);  // silence, left out of the file
  Pump();
  EXPECT_EQ(Tokens(), (std::vector<std::intptr_t>{1, 2}));
  const auto a2 = dc(22050, -7);  // one second, reset after 10 ms
  a->Write(a2.data(), static_cast<std::uint32_t>(a2.size()), 3);
  platform::AdvanceMs(10);
  a->Reset();
  // The looping sound: 8-bit mono at 11025, 4 frames, for 20 ms.
  const std::uint8_t image[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 4, 0,
                                0, 0, 138, 138, 118, 118};
  ASSERT_TRUE(b->PlayLooping(image, sizeof image));
  platform::AdvanceMs(20);
  b->StopLooping();
  platform::AdvanceMs(500);
  Pump();
  b.reset();

  std::vector<std::int16_t> expected(1102, 1000);     // a1 alone (50 ms is 1102.5 frames)
  expected.resize(2205, 32767);                       // a1 + c1, clipped
  expected.resize(3307, 32000);                       // c1 alone
  expected.resize(expected.size() + 220, -7);         // 10 ms of a2
  const std::int16_t loop[] = {2560, 2560, 2560, 0, -2560, -2560, -2560, -2560};
  for (int i = 0; i < 441; ++i) expected.push_back(loop[i % 8]);  // 20 ms of the loop
  EXPECT_EQ(ReadWav(path).samples, expected);
  EXPECT_EQ(Tokens(), (std::vector<std::intptr_t>{1, 2, 3}));
  std::remove(path.c_str());
}

// A stop after minutes of speech handed over at once: every block is reported at
// once, the file holds what played and nothing of the backlog, and the next
// sound follows straight on.
TEST_F(AudioTest, FileResetAfterALongBacklogDropsItAtOnce) {
  const std::string path = TempPath("backlog.wav");
  platform::UseManualMonotonicClock(1000);
  std::unique_ptr<AudioBackend> b(CreateAudioBackend("file:" + path, nullptr));
  ASSERT_NE(b, nullptr);
  WaveStream* s = b->NewStream();
  ASSERT_EQ(s->Open({kFileRate, 16, 1}, kWindow), 0);
  const std::vector<std::uint8_t> block(882 * 2, 0x10);  // 40 ms of 0x1010
  constexpr int kBlocks = 1500;                           // one minute
  for (int t = 1; t <= kBlocks; ++t) {
    ASSERT_EQ(s->Write(block.data(), static_cast<std::uint32_t>(block.size()), t), 0);
    if (t % 25 == 0) platform::AdvanceMs(1);  // the engine outruns the clock
  }
  Pump();
  EXPECT_EQ(done_.size(), 1u) << "60 ms have played: the first block only";
  s->Reset();
  Pump();
  ASSERT_EQ(done_.size(), static_cast<std::size_t>(kBlocks));
  for (int t = 1; t <= kBlocks; ++t) EXPECT_EQ(done_[t - 1].token, t);
  EXPECT_EQ(ReadWav(path).samples.size(), 1323u) << "60 ms, what played before the stop";
  const std::vector<std::uint8_t> next(2205 * 2, 0x20);
  ASSERT_EQ(s->Write(next.data(), static_cast<std::uint32_t>(next.size()), kBlocks + 1), 0);
  platform::AdvanceMs(100);
  Pump();
  b.reset();
  const auto samples = ReadWav(path).samples;
  ASSERT_EQ(samples.size(), 1323u + 2205u);
  EXPECT_EQ(samples[1322], 0x1010);
  EXPECT_EQ(samples[1323], 0x2020);
  std::remove(path.c_str());
}

// ---- SDL, on SDL's disk driver -------------------------------------------------------

// The "sdl" back-end writing its device output to a raw file (16-bit mono).
class AudioSdlTest : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    raw_ = TempPath("sdl-disk.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw_.c_str(), 1);
  }
  void TearDown() override {
    backend_.reset();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    std::remove(raw_.c_str());
    AudioTest::TearDown();
  }

  // Opens the device; false (the test skips) when SDL cannot.
  bool OpenDevice() {
    std::string error;
    backend_.reset(CreateAudioBackend("sdl", &error));
    if (!backend_) {
      skip_reason_ = "SDL's disk audio driver cannot be opened: " + error;
      return false;
    }
    SdlDeviceFacts facts;
    EXPECT_TRUE(GetSdlDeviceFacts(*backend_, &facts));
    EXPECT_EQ(facts.driver, "disk");
    EXPECT_EQ(facts.rate, static_cast<std::uint32_t>(kSdlWantedRate));
    EXPECT_EQ(facts.channels, 1);
    EXPECT_EQ(facts.buffer_frames, kSdlBufferFrames);
    return true;
  }

  // Closes the device (which flushes the file) and reads what it played.
  std::vector<std::int16_t> CloseAndReadOutput() {
    backend_.reset();
    return Samples16(ReadFile(raw_), 0);
  }

  std::string raw_;
  std::string skip_reason_;
  std::unique_ptr<AudioBackend> backend_;
};

// The first and one-past-the-last non-silent samples.
std::pair<std::size_t, std::size_t> SoundSpan(const std::vector<std::int16_t>& s) {
  std::size_t first = 0, end = s.size();
  while (first < s.size() && s[first] == 0) ++first;
  while (end > first && s[end - 1] == 0) --end;
  return {first, end};
}

// A 23 ms click (254 frames at 11025 Hz, 8-bit) is played whole, and its report
// comes only once the buffer holding its end has been played: with each buffer
// taking 200 ms, not within the buffer period in which it was mixed.
TEST_F(AudioSdlTest, AClickIsPlayedWholeAndReportedAfterItsLastBuffer) {
  setenv("SDL_DISKAUDIODELAY", "200", 1);
  if (!OpenDevice()) GTEST_SKIP() << skip_reason_;
  WaveStream* s = backend_->NewStream();
  ASSERT_EQ(s->Open({11025, 8, 1}, kWindow), 0);
  // A silent block first: its report comes at a callback, so the click is then
  // written just after one and mixed at the next.
  const auto silence = Bytes(16, 128);
  ASSERT_EQ(s->Write(silence.data(), 16, 1), 0);
  ASSERT_TRUE(WaitForDone(1));
  std::vector<std::uint8_t> click;
  for (int i = 0; i < 254; ++i) click.push_back(static_cast<std::uint8_t>(150 + (i * 37) % 100));  // never silent
  const std::uint64_t t0 = platform::MonotonicMs();
  ASSERT_EQ(s->Write(click.data(), 254, 2), 0);
  ASSERT_TRUE(WaitForDone(2));
  EXPECT_EQ(Tokens(), (std::vector<std::intptr_t>{1, 2}));
  EXPECT_GE(done_[1].at_ms - t0, 220u) << "reported before the buffer holding the click's end had played";

  const std::vector<std::int16_t> out = CloseAndReadOutput();
  const auto [first, end] = SoundSpan(out);
  const std::vector<std::int16_t> expected = Doubled8Bit(click);
  ASSERT_EQ(end - first, expected.size()) << "samples lost or added";
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + static_cast<std::ptrdiff_t>(first)));
}

// A reset during a long sound reports every block at once, and the sound's
// samples stop within a buffer or two: the output holds no more of the sound
// than the device could have played by the reset.
TEST_F(AudioSdlTest, ResetStopsALongSoundAndReportsEveryBlock) {
  if (!OpenDevice()) GTEST_SKIP() << skip_reason_;
  WaveStream* s = backend_->NewStream();
  ASSERT_EQ(s->Open({11025, 8, 1}, kWindow), 0);
  std::vector<std::uint8_t> tone;
  for (int i = 0; i < 5512; ++i) tone.push_back(static_cast<std::uint8_t>(150 + (i * 7) % 90));  // half a second
  const std::uint64_t t0 = platform::MonotonicMs();
  for (std::intptr_t t = 1; t <= 10; ++t) ASSERT_EQ(s->Write(tone.data(), 5512, t), 0);
  ASSERT_TRUE(WaitForDone(1));
  const std::uint64_t played_ms = platform::MonotonicMs() - t0;
  s->Reset();
  Pump();
  std::vector<std::intptr_t> all;
  for (std::intptr_t t = 1; t <= 10; ++t) all.push_back(t);
  EXPECT_EQ(Tokens(), all) << "every block reported as soon as Reset returns";
  PumpFor(300);
  EXPECT_EQ(done_.size(), 10u) << "nothing reported twice";

  const std::vector<std::int16_t> out = CloseAndReadOutput();
  const auto [first, end] = SoundSpan(out);
  // The disk driver waits 23 ms per 512-frame buffer (slightly faster than real
  // time); allow the buffer being played and the one being mixed.
  const std::size_t most = (played_ms / 23 + 2) * kSdlBufferFrames;
  EXPECT_GE(end - first, 11024u + kSdlBufferFrames)
      << "the first block was reported before the buffer after its end was mixed";
  EXPECT_LE(end - first, most) << "the sound went on after the reset";
}

// Two streams and the looping sound are mixed (and clipped) by the device's mixer.
TEST_F(AudioSdlTest, StreamsAndTheLoopingSoundAreMixed) {
  if (!OpenDevice()) GTEST_SKIP() << skip_reason_;
  WaveStream* a = backend_->NewStream();
  WaveStream* c = backend_->NewStream();
  ASSERT_EQ(a->Open({22050, 16, 1}, kWindow), 0);
  ASSERT_EQ(c->Open({11025, 8, 1}, kWindow), 0);
  std::vector<std::uint8_t> long_dc;
  for (int i = 0; i < 6615; ++i) long_dc.insert(long_dc.end(), {0x20, 0x4E});  // 20000, 300 ms
  const auto short_dc = Bytes(1103, 128 + 100);                                  // 25600, 100 ms
  ASSERT_EQ(a->Write(long_dc.data(), static_cast<std::uint32_t>(long_dc.size()), 1), 0);
  ASSERT_EQ(c->Write(short_dc.data(), 1103, 2), 0);
  ASSERT_TRUE(WaitForDone(2));
  std::vector<std::int16_t> out = CloseAndReadOutput();
  std::size_t clipped = 0, alone = 0;
  for (std::int16_t v : out) {
    clipped += v == 32767;
    alone += v == 20000;
  }
  EXPECT_EQ(clipped, 2206u);
  EXPECT_EQ(alone, 6615u - 2206u);
}

TEST_F(AudioSdlTest, TheLoopingSoundRepeatsUntilStopped) {
  if (!OpenDevice()) GTEST_SKIP() << skip_reason_;
  const std::uint8_t image[] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0, 'd', 'a', 't', 'a', 4, 0,
                                0, 0, 148, 168, 188, 208};
  EXPECT_FALSE(backend_->PlayLooping(image, 30)) << "a cut-off image is refused";
  ASSERT_TRUE(backend_->PlayLooping(image, sizeof image));
  PumpFor(150);
  backend_->StopLooping();
  PumpFor(100);
  const std::vector<std::int16_t> out = CloseAndReadOutput();
  const auto [first, end] = SoundSpan(out);
  const std::int16_t period[] = {5120, 7680, 10240, 12800, 15360, 17920, 20480, 20480};
  ASSERT_GE(end - first, 2000u);
  for (std::size_t i = first; i < end; ++i) ASSERT_EQ(out[i], period[(i - first) % 8]) << "at " << i;
}

// ---- The fake ---------------------------------------------------------------------

TEST_F(AudioTest, FakeRecordsAndFinishesAsTheTestSays) {
  FakeAudio fake;
  WaveStream* s = fake.NewStream();
  FakeStream& f = fake.last_stream();
  fake.FailOpens(kDeviceAllocated, 2);
  EXPECT_EQ(s->Open({22050, 16, 1}, kWindow), kDeviceAllocated);
  EXPECT_EQ(s->Open({22050, 16, 1}, kWindow), kDeviceAllocated);
  EXPECT_EQ(s->Open({22050, 16, 3}, kWindow), kDeviceBadFormat);
  ASSERT_EQ(s->Open({11025, 8, 1}, kWindow), kDeviceOk);
  ASSERT_EQ(f.opens().size(), 4u);
  EXPECT_EQ(f.opens()[3].format.rate, 11025u);
  EXPECT_EQ(fake.opens(), 1);

  const std::uint8_t data[] = {1, 2, 3};
  EXPECT_EQ(s->Write(data, 3, 1), 0);
  fake.FailNextWrite(7);
  EXPECT_EQ(s->Write(data, 3, 2), 7);
  EXPECT_EQ(s->Write(data, 2, 3), 0);
  ASSERT_EQ(f.blocks().size(), 2u);
  EXPECT_EQ(f.blocks()[1].bytes, (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(f.blocks()[1].token, 3);
  EXPECT_EQ(f.blocks()[1].format.bits, 8);
  EXPECT_EQ(f.pending(), 2u);

  EXPECT_TRUE(f.FinishNext());
  Pump();
  EXPECT_EQ(Tokens(), (std::vector<std::intptr_t>{1}));
  EXPECT_EQ(done_[0].stream, s->Id());
  fake.FailNextUnprepare(5);
  EXPECT_EQ(s->Unprepare(1), 5);
  EXPECT_EQ(s->Unprepare(1), 0);

  s->Reset();  // reports what is pending
  EXPECT_FALSE(f.FinishNext());
  Pump();
  EXPECT_EQ(Tokens(), (std::vector<std::intptr_t>{1, 3}));
  EXPECT_EQ(f.resets(), 1);

  s->Write(data, 3, 4);
  s->Close();  // drops what is pending
  EXPECT_EQ(fake.FinishAll(), 0u);
  EXPECT_EQ(fake.closes(), 1);
  EXPECT_NE(s->Write(data, 3, 5), 0);
}

TEST(AudioFake, KeepsACopyOfTheLoopingImage) {
  FakeAudio fake;
  std::vector<std::uint8_t> image = {'R', 'I', 'F', 'F', 37, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                     16, 0, 0, 0, 1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0,
                                     'd', 'a', 't', 'a', 1, 0, 0, 0, 200};
  ASSERT_TRUE(fake.PlayLooping(image.data(), image.size()));
  const std::vector<std::uint8_t> played = image;
  image[44] = 0;
  EXPECT_TRUE(fake.looping());
  EXPECT_EQ(fake.looping_image(), played);
  EXPECT_FALSE(fake.PlayLooping(image.data(), 20)) << "not a whole image";
  EXPECT_FALSE(fake.looping());
  fake.FailLooping(true);
  EXPECT_FALSE(fake.PlayLooping(image.data(), image.size()));
  fake.FailLooping(false);
  ASSERT_TRUE(fake.PlayLooping(image.data(), image.size()));
  fake.StopLooping();
  EXPECT_FALSE(fake.looping());
  EXPECT_EQ(fake.looping_calls(), 5);
}

// ---- Start-up ---------------------------------------------------------------------

TEST(AudioStart, TheOptionWinsOverTheEnvironment) {
  const std::string wav = ::testing::TempDir() + "kelbris-start.wav";
  const struct {
    const char* option;
    std::string env;
    const char* name;
  } cases[] = {
      {"null,fast", "file:" + wav, "null"},
      {nullptr, "file:" + wav, "file"},
      {"", "file:" + wav, "file"},
      {"file:", "null", "null"},  // a bad option falls back to null
  };
  for (const auto& c : cases) {
    setenv("TALIXA_AUDIO", c.env.c_str(), 1);
    StartAudio(c.option);
    EXPECT_STREQ(Audio().Name(), c.name) << (c.option ? c.option : "(none)") << " / " << c.env;
    EndAudio();
  }
  unsetenv("TALIXA_AUDIO");
  platform::ResetProgramForTests();
  std::remove(wav.c_str());

  FakeAudio fake;
  UseAudioForTests(&fake);
  EXPECT_EQ(&Audio(), &fake);
  EndAudio();
  EXPECT_STREQ(Audio().Name(), "null") << "without a start-up, sound goes nowhere";
  EndAudio();
}

// Without a sound device (or with one that cannot be had) the program goes on
// without sound and says so once it has given the terminal back.
TEST(AudioStartDeathTest, NoDeviceMeansNullAndANotice) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* driver;  // SDL_AUDIODRIVER
    const char* option;
    const char* notice;
  } cases[] = {
      {"no-such-driver", nullptr, "Sem dispositivo de som: o programa continua sem som"},
      {nullptr, "file:/nonexistent-dir/x.wav", "indispon.*continua sem som"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          if (c.driver) setenv("SDL_AUDIODRIVER", c.driver, 1);
          unsetenv("TALIXA_AUDIO");
          platform::ResetProgramForTests();
          StartAudio(c.option);
          if (std::string(Audio().Name()) != "null") std::abort();
          platform::ExitProgramWithCode(3);
        },
        ::testing::ExitedWithCode(3), c.notice);
  }
}

// When the file asked for cannot be had, the program goes on without sound at the
// pacing asked for: ",fast" stays instant, without it blocks take their time.
TEST_F(AudioTest, WithoutTheFileTheAskedPacingHolds) {
  const struct {
    const char* option;
    bool instant;
  } cases[] = {
      {"file:/dev/full,fast", true},
      {"file:/nonexistent-dir/x.wav,fast", true},
      {"sdl,fast", true},
      {"file:/dev/full", false},
      {"file:/nonexistent-dir/x.wav", false},
  };
  platform::UseManualMonotonicClock(1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    done_.clear();
    StartAudio(c.option);
    EXPECT_STREQ(Audio().Name(), "null");
    WaveStream* s = Audio().NewStream();
    ASSERT_EQ(s->Open({kFileRate, 16, 1}, kWindow), 0);
    const auto block = Bytes(2205 * 2, 0);  // 100 ms
    ASSERT_EQ(s->Write(block.data(), static_cast<std::uint32_t>(block.size()), 1), 0);
    Pump();
    EXPECT_EQ(done_.size(), c.instant ? 1u : 0u);
    EndAudio();
    platform::ResetProgramForTests();
  }
}

// A disk that fills while recording: the program goes on, the file keeps what was
// written with a true header, also when it ends through the normal exit (as a
// signal ends it), and the loss is told on standard error and in the exit status.
class AudioDiskFullDeathTest : public AudioTest {
 protected:
  static ssize_t FillingDisk(int fd, const void* data, std::size_t n, off_t at) {
    if (at >= room_) {
      errno = ENOSPC;
      return -1;
    }
    return ::pwrite(fd, data, std::min<std::size_t>(n, static_cast<std::size_t>(room_ - at)), at);
  }
  static off_t room_;
};
off_t AudioDiskFullDeathTest::room_ = 0;

TEST_F(AudioDiskFullDeathTest, TheLossIsToldAndTheFileStaysTrue) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = ::testing::TempDir() + "kelbris-diskfull.wav";
  const struct {
    const char* what;
    const char* pacing;   // appended to "file:PATH"
    off_t room;           // bytes of the file the disk takes
    int status;
    const char* told;
    std::size_t frames;   // in the file at the end
  } cases[] = {
      {"fast, room enough", ",fast", 1 << 20, 0, "^$", 3 * 2205},
      {"fast, full in the second block", ",fast", 44 + 2205 * 2 + 1001, kExitSoundFileFailed,
       "gravar o som em .*kelbris-diskfull.wav.: No space left on device.*primeiros 0,1 segundos", 2205 + 500},
      {"real time, room enough", "", 1 << 20, 0, "^$", 2 * 2205},
      {"real time, full at 50 ms", "", 44 + 1102 * 2, kExitSoundFileFailed, "No space left on device", 1102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path.c_str());
    EXPECT_EXIT(
        {
          room_ = c.room;
          detail::FileSys().pwrite = FillingDisk;
          platform::UseManualMonotonicClock(1000);
          platform::ResetProgramForTests();
          StartAudio(("file:" + path + c.pacing).c_str());
          WaveStream* s = Audio().NewStream();
          if (s->Open({kFileRate, 16, 1}, kWindow) != 0) std::abort();
          const auto block = Bytes(2205 * 2, 0x11);  // 100 ms
          for (int t = 1; t <= 3; ++t) s->Write(block.data(), static_cast<std::uint32_t>(block.size()), t);
          platform::AdvanceMs(150);
          Pump();
          platform::AdvanceMs(50);  // the end comes 200 ms in, amid the third block
          platform::ExitProgram();
        },
        ::testing::ExitedWithCode(c.status), c.told);
    const Wav w = ReadWav(path);
    EXPECT_EQ(w.samples.size(), c.frames);
  }
  std::remove(path.c_str());
}

}  // namespace
