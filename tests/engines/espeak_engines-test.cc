// The SAPI 4 and SAPI 5.4 engines through the selector on the real espeak-ng
// library, playing into a fake sound device: Portuguese speech, its start and
// end, a silence that stops it at once, and the wave file mode. Skipped when the
// library finds no voice data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/txcrt.h"
#include "engines/espeak_host.h"
#include "engines/linux_engines.h"
#include "engines/txsapglb.h"
#include "engines/txsapi4.h"
#include "engines/txsapi5.h"
#include "sound/audio_device.h"
#include "sound/fake_audio.h"
#include "support/headless_console.h"
#include "real_engines.h"

namespace {
using namespace txsapglb;

const char kText[] = "Ol\xe1, bom dia. Este \xe9 um teste da voz.";

class EspeakEnginesTest : public ::testing::TestWithParam<std::int32_t> {  // the engine type
 protected:
  void SetUp() override {
    real_engines::Plug(audio_);
    char tmpl[] = "/tmp/kelbris-espeak-XXXXXX";
    dir_ = mkdtemp(tmpl);
    if (!engines::espeak::Open()) GTEST_SKIP() << "espeak-ng has no voice data here";
  }
  void TearDown() override {
    EngineClose();
    ResetSelectorForTests();
    sound::EndAudio();
    TxCrt::ResetConsoleForTests();
    std::filesystem::remove_all(dir_);
  }
  // Plays out everything written, as the device would, until the engine is quiet
  // (bounded: a few seconds at most).
  bool PlayUntilQuiet() {
    for (int round = 0; round < 500; ++round) {
      if (!EngineBusy(0)) return true;
      audio_.FinishAll();
      TxCrt::SleepAndPump(10);
    }
    return false;
  }
  // Waits, without playing, until the engine has written some audio.
  bool WaitForAudio() {
    for (int round = 0; round < 500; ++round) {
      EngineBusy(0);
      if (audio_.stream_count() > 0 && !audio_.last_stream().blocks().empty()) return true;
      TxCrt::SleepAndPump(10);
    }
    return false;
  }

  sound::FakeAudio audio_;
  std::string dir_;
};

TEST(EspeakVoices, PortugueseComesFirstAndIsVoiceOne) {
  test_support::StartHeadlessConsole();
  if (!engines::espeak::Open()) GTEST_SKIP() << "espeak-ng has no voice data here";
  std::vector<VoiceChoice> voices;
  std::string reason;
  ASSERT_TRUE(ListEngineVoices(54, voices, reason)) << reason;
  ASSERT_GT(voices.size(), 2u);
  EXPECT_EQ(voices[0].number, 1);
  EXPECT_EQ(voices[0].language, "pt-br");
  EXPECT_EQ(voices[1].language.substr(0, 2), "pt");
  EXPECT_FALSE(ListEngineVoices(3, voices, reason));  // Marela is not available
  TxCrt::ResetConsoleForTests();
}

TEST_P(EspeakEnginesTest, SpeaksPortugueseUntilTheEnd) {
  ASSERT_TRUE(EngineStart(1, 0, 0, GetParam(), ""));
  EXPECT_FALSE(EngineBusy(0));
  EngineSpeak(kText);
  EXPECT_TRUE(EngineBusy(0));
  ASSERT_TRUE(PlayUntilQuiet());
  ASSERT_GT(audio_.stream_count(), 0u);
  const sound::FakeStream& stream = audio_.last_stream();
  EXPECT_EQ(stream.format().bits, 16);
  EXPECT_EQ(stream.format().channels, 1);
  std::size_t bytes = 0;
  bool sound = false;
  for (const auto& b : stream.blocks()) {
    bytes += b.bytes.size();
    for (std::size_t i = 0; i + 1 < b.bytes.size(); i += 2)
      if (b.bytes[i] != 0 || b.bytes[i + 1] != 0) sound = true;
  }
  // Over a second of speech, and not silence.
  EXPECT_GT(bytes, stream.format().rate * 2u);
  EXPECT_TRUE(sound);
  EXPECT_EQ(stream.pending(), 0u);
}

// A line in another alphabet: its CP1252 form is blanks, nothing to say; handed
// over in UTF-8 the library speaks it.
TEST_P(EspeakEnginesTest, SpeaksAnotherAlphabetHandedOverInUtf8) {
  ASSERT_TRUE(EngineStart(1, 0, 0, GetParam(), ""));
  ASSERT_TRUE(EngineTakesUnicode());
  EngineSpeak("      ");  // "Москва" in CP1252
  ASSERT_TRUE(PlayUntilQuiet());
  std::size_t before = 0;
  for (std::size_t s = 0; s < audio_.stream_count(); ++s) before += audio_.stream(s).blocks().size();
  EXPECT_EQ(before, 0u);
  EngineSpeakUnicode("Москва");
  ASSERT_TRUE(PlayUntilQuiet());
  ASSERT_GT(audio_.stream_count(), 0u);
  bool sound = false;
  for (const auto& b : audio_.last_stream().blocks())
    for (std::size_t i = 0; i + 1 < b.bytes.size(); i += 2)
      if (b.bytes[i] != 0 || b.bytes[i + 1] != 0) sound = true;
  EXPECT_TRUE(sound);
}

TEST_P(EspeakEnginesTest, SilenceStopsAtOnceAndNothingLateFollows) {
  ASSERT_TRUE(EngineStart(1, 0, 0, GetParam(), ""));
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "Esta frase longa continua por muito tempo. ";
  EngineSpeak(long_text);
  ASSERT_TRUE(WaitForAudio());
  EngineSilence();
  EXPECT_FALSE(EngineBusy(0));
  sound::FakeStream& stream = audio_.last_stream();
  EXPECT_GE(stream.resets(), 1);
  const std::size_t written = stream.blocks().size();
  TxCrt::SleepAndPump(200);  // what the synthesis thread had under way is dropped
  EXPECT_FALSE(EngineBusy(0));
  EXPECT_EQ(stream.blocks().size(), written);

  // It speaks again after a silence.
  EngineSpeak("De novo.");
  ASSERT_TRUE(PlayUntilQuiet());
  EXPECT_GT(stream.blocks().size(), written);
}

// The sound back-end ending while the engine still has blocks under way (the
// program's end in whatever order its units end): the engine's stream is closed
// then and never touched again, so closing the engine later is safe.
TEST_P(EspeakEnginesTest, TheEndOfTheSoundBackEndClosesTheEnginesStream) {
  ASSERT_TRUE(EngineStart(1, 0, 0, GetParam(), ""));
  EngineSpeak(kText);
  ASSERT_TRUE(WaitForAudio());
  sound::FakeStream& stream = audio_.last_stream();
  const int closes = stream.closes();
  sound::EndAudio();
  EXPECT_EQ(stream.closes(), closes + 1);
  EngineClose();
  EXPECT_EQ(stream.closes(), closes + 1);
  sound::UseAudioForTests(&audio_);
}

INSTANTIATE_TEST_SUITE_P(Types, EspeakEnginesTest, ::testing::Values(4, 54),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

class EspeakFileTest : public EspeakEnginesTest {};

TEST_P(EspeakFileTest, WritesAWaveFileInsteadOfPlaying) {
  const std::string path = dir_ + "/fala.wav";
  ASSERT_TRUE(EngineStart(1, 0, 0, GetParam(), path));
  EngineSpeak(kText);
  ASSERT_TRUE(PlayUntilQuiet());
  EngineClose();
  EXPECT_EQ(audio_.stream_count() == 0 ? 0u : audio_.last_stream().blocks().size(), 0u);  // nothing played
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(data.size(), 44u + 22050u);
  EXPECT_EQ(data.substr(0, 4), "RIFF");
  EXPECT_EQ(data.substr(8, 8), "WAVEfmt ");
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 3])) << 24;
  };
  EXPECT_EQ(u32(40), data.size() - 44);  // the sizes are final
  EXPECT_EQ(u32(4), data.size() - 8);
}

TEST_P(EspeakFileTest, RefusesAnOutputThatIsNotAPlainFile) {
  const std::string target = dir_ + "/alvo.txt";
  std::ofstream(target) << "intocado";
  const std::string link = dir_ + "/link.wav";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_FALSE(EngineStart(1, 0, 0, GetParam(), link));
  EXPECT_EQ(EngineFailureReason(), "");  // the library is there: nothing to tell
  std::ifstream in(target);
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "intocado");  // never written through the link
  EXPECT_FALSE(EngineStart(1, 0, 0, GetParam(), dir_));  // a directory
  EXPECT_FALSE(EngineStart(1, 0, 0, GetParam(), dir_ + "/nao/existe.wav"));
}

// Speech Dispatcher writes no files: type 5 writes them with espeak-ng as well.
INSTANTIATE_TEST_SUITE_P(Types, EspeakFileTest, ::testing::Values(4, 5, 54),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

}  // namespace
