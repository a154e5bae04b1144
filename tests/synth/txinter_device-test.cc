// The synthesizer's default player: buffers go to the wave output and each is
// waited for, on the fake device.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>

#include "support/headless_console.h"
#include "console/txcrt.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "sound/audio_device.h"
#include "sound/fake_audio.h"
#include "sound/txwav.h"
#include "speech_fixture.h"

namespace {

class DefaultPlayerTest : public synth_test::SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    txinter::SetPlayer(nullptr, nullptr);  // the defaults
    test_support::StartHeadlessConsole();
    sound::UseAudioForTests(&fake_);
    txwav::EndWaveUnit();
    txwav::StartWaveUnit();
  }
  void TearDown() override {
    if (deadline_ >= 0) platform::msgq::CancelDeadline(deadline_);
    txwav::EndWaveUnit();
    sound::EndAudio();
    TxCrt::ResetConsoleForTests();
    platform::ResetProgramForTests();
    unsetenv("TALIXA_WINDIR");
    platform::ResetPathsForTests();
    SpeechTest::TearDown();
  }
  // Finishes every pending block each millisecond while the code under test waits.
  static void AutoFinishTick(void* ctx) {
    auto* self = static_cast<DefaultPlayerTest*>(ctx);
    self->fake_.FinishAll();
    self->deadline_ = platform::msgq::SetDeadline(platform::MonotonicMs() + 1, AutoFinishTick, self);
  }
  void StartAutoFinish() { deadline_ = platform::msgq::SetDeadline(platform::MonotonicMs(), AutoFinishTick, this); }

  sound::FakeAudio fake_;
  int deadline_ = -1;
};

TEST_F(DefaultPlayerTest, LongSpeechReachesTheDeviceInOrder) {
  std::vector<std::uint8_t> letter(70000);
  for (std::size_t i = 0; i < letter.size(); ++i) letter[i] = static_cast<std::uint8_t>(1 + i % 13);
  WriteFile("_65.wav", synth_test::WaveFile(letter));
  StartAutoFinish();
  txinter::SpeakPhonemes("[ /_A]", 1);
  EXPECT_FALSE(txwav::WaveBusy());
  // The wave output ends every short block on the silence level: compare the rest.
  std::size_t at = 0;
  for (std::size_t s = 0; s < fake_.stream_count(); ++s) {
    for (const auto& b : fake_.stream(s).blocks()) {
      ASSERT_LE(at + b.bytes.size(), letter.size());
      EXPECT_TRUE(std::equal(b.bytes.begin(), b.bytes.end() - 1, letter.begin() + static_cast<long>(at)));
      at += b.bytes.size();
    }
  }
  EXPECT_EQ(at, letter.size());
}

}  // namespace
