// Speaking text on the built-in path, observed through the audible-event trace;
// the engine hand-over; the built-in sounds; a fatal start-up.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/headless_console.h"
#include "support/quiet_speech.h"
#include "console/txcrt.h"
#include "engines/espeak_host.h"
#include "engines/fake_engine.h"
#include "engines/linux_engines.h"
#include "engines/marela/txfonaro.h"
#include "engines/txsapglb.h"
#include "engines/txsapi4.h"
#include "platform/message_queue.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/program.h"
#include "platform/trace.h"
#include "sound/audio_device.h"
#include "sound/fake_audio.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "speech/txwin_internal.h"
#include "synth/txinter.h"

namespace {

class SpeakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-speak-XXXXXX";
    dir_ = mkdtemp(tmpl);
    test_support::StartHeadlessConsole(dir_.c_str());
    trace_ = dir_ + "/trace.txt";
    test_support::StartQuietSpeech(trace_);  // no settings file: the default pauses
  }
  void TearDown() override {
    test_support::StopQuietSpeech();
    std::filesystem::remove_all(dir_);
  }
  // The events heard since the last call.
  std::vector<std::string> Heard() { return test_support::TakeTrace(trace_); }
  std::string dir_, trace_;
};

using Lines = std::vector<std::string>;

// The lines of `heard` that begin a notice about the outside engine.
Lines Notices(const Lines& heard) {
  Lines notices;
  for (const std::string& line : heard)
    if (line.rfind("speak O sintetizador externo", 0) == 0) notices.push_back(line);
  return notices;
}

TEST_F(SpeakTest, TheBuiltInPathReadsNumbersWordsAndSymbols) {
  const struct {
    const char* text;
    Lines heard;
  } cases[] = {
      {"007", {"prompt _zero", "prompt _zero", "number sete"}},
      {"1.000", {"number um", "char 46", "prompt _zero", "prompt _zero", "prompt _zero"}},
      {"123-456", {"char 49", "char 50", "char 51", "char 45", "char 52", "char 53", "char 54"}},
      {"1234567", {"char 49", "char 50", "char 51", "char 52", "char 53", "char 54", "char 55"}},
      {"123456", {"number cento e vinte e tres mil quatrocentos e cinquenta e seis"}},
      {"-5", {"prompt _MENOS", "number cinco"}},
      {"a - b", {"speak a ", "char 45", "pause 150", "speak  b "}},
      {"guarda-chuva", {"speak guarda", "speak chuva "}},
      {"www.sol", {"char 119", "char 119", "char 119", "char 46", "speak sol "}},
      {"o www.sol", {"speak o www", "char 46", "speak sol "}},
      {"ver://isto", {"speak ver", "char 58", "char 47", "char 47", "speak isto "}},
      {"=====", {"char 61", "char 61", "char 61", "char 61", "click"}},
      {"fim. \tsim", {"speak fim", "char 46", "pause 250", "speak sim "}},
      {"(x)", {"char 40", "pause 200", "speak x", "char 41", "pause 200"}},
  };
  for (const auto& c : cases) {
    Heard();
    txwin::SpeakText(c.text);
    EXPECT_EQ(Heard(), c.heard) << c.text;
  }
}

TEST_F(SpeakTest, AWaitingKeyStopsSpeechAndStaysQueued) {
  TxCrt::PushKey('x');
  txwin::SpeakText("nada disto se ouve");
  EXPECT_EQ(Heard(), Lines{});
  EXPECT_EQ(TxCrt::KeyQueueCount(), 1);
}

TEST_F(SpeakTest, AVeryLongWordRunIsSpokenWholeInPieces) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "casa ";  // 1500 characters
  txwin::SpeakText(text);
  const Lines heard = Heard();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].size() + heard[1].size() - 2 * 6, text.size() + 1);  // "speak " prefixes; the added blank
  EXPECT_EQ(heard[0].back(), ' ');  // cut at a blank
}

TEST_F(SpeakTest, AnEngineGetsTheTextUnchanged) {
  txsapglb::InstallFakeEngine(txsapglb::EngineKind::Sapi5);
  ASSERT_TRUE(txsapglb::EngineStart(0, 0, 0, 5, ""));
  txwin::detail::S().engine_active = true;
  txwin::SpeakText("");
  txwin::SpeakText("007 e mais");
  EXPECT_EQ(txsapglb::FakeEngine().spoken, (std::vector<std::string>{"", "007 e mais"}));
  TxCrt::PushKey('k');
  txwin::SpeakText("perdido");  // a key already waiting: not handed over
  EXPECT_EQ(txsapglb::FakeEngine().spoken.size(), 2u);
}

// The engine's last notice can be handled by the wave's check, after the
// engine was found busy in the same check: the wait ends all the same, without
// a further message (an export with espeak-ng used to hang here now and then).
TEST_F(SpeakTest, AnEngineThatEndsDuringTheBusyCheckEndsTheWait) {
  constexpr std::uint32_t kDone = platform::WM_USER + 777;
  txsapglb::InstallFakeEngine(txsapglb::EngineKind::Sapi5);
  ASSERT_TRUE(txsapglb::EngineStart(0, 0, 0, 5, ""));
  txwin::detail::S().engine_active = true;
  static bool posted;
  posted = false;
  platform::msgq::SetThreadMessageHandler(
      kDone, [](const platform::Message&, void*) { txsapglb::FakeEngine().busy_answers = 0; }, nullptr);
  txsapglb::FakeEngine().busy_answers = 1000;
  txsapglb::FakeEngine().after_busy = [] {
    if (!posted) platform::msgq::PostMessage(0, kDone, 0, 0);
    posted = true;
  };
  // Only a wait that is never ended lets this deadline run.
  static bool deadline_ran;
  deadline_ran = false;
  const int id = platform::msgq::SetDeadline(platform::MonotonicMs() + 3000, [](void*) { deadline_ran = true; },
                                             nullptr);
  txwin::WaitWhileSpeechBusy();
  platform::msgq::CancelDeadline(id);
  platform::msgq::SetThreadMessageHandler(kDone, nullptr, nullptr);
  EXPECT_FALSE(deadline_ran) << "the wait went on after the engine had ended";
  EXPECT_EQ(txsapglb::FakeEngine().busy_answers, 0);
}

// What the person typed or reviews reaches an engine that rewrites text (as
// Marela does) through its as-written operation; a slide's line, and any text
// for an engine that rewrites nothing, through its plain one.
TEST_F(SpeakTest, TextAsWrittenReachesTheEngineAsWritten) {
  const struct {
    bool rewrites;
    txwin::Reading reading;
    const char* call;
  } cases[] = {
      {true, txwin::Reading::kAsWritten, "speak-as-written R$ 5"},
      {true, txwin::Reading::kRunningText, "speak R$ 5"},
      {false, txwin::Reading::kAsWritten, "speak R$ 5"},
  };
  for (const auto& c : cases) {
    txsapglb::InstallFakeEngine(txsapglb::EngineKind::Sapi5, /*unicode=*/!c.rewrites);
    ASSERT_TRUE(txsapglb::EngineStart(0, 0, 0, 5, ""));
    txwin::detail::S().engine_active = true;
    txwin::SpeakText("R$ 5", c.reading);
    const std::vector<std::string>& calls = txsapglb::FakeEngine().calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), c.call), calls.end()) << c.call;
  }
}

// A line in another alphabet: an engine that takes Unicode gets its UTF-8 as it
// is; the built-in voice and an engine that takes CP1252 only get the CP1252
// form; an engine that gives up before the end leaves the CP1252 form to the
// built-in voice.
TEST_F(SpeakTest, ALineInAnotherAlphabetReachesAUnicodeEngineInUtf8) {
  const std::string shown = "texto em outro alfabeto \xE9 a capital";
  const struct {
    const char* name;
    bool engine, unicode, fails;
    std::vector<std::string> spoken;
    Lines heard;
  } cases[] = {
      {"unicode engine", true, true, false, {"Москва é a capital"}, {"engine Москва é a capital"}},
      {"cp1252 engine", true, false, false, {shown}, {"engine texto em outro alfabeto é a capital"}},
      {"built-in voice", false, false, false, {}, {"speak texto em outro alfabeto é a capital "}},
      {"engine gives up", true, true, true, {"Москва é a capital"}, {}},
  };
  for (const auto& c : cases) {
    txsapglb::InstallFakeEngine(txsapglb::EngineKind::Sapi5, c.unicode);
    ASSERT_TRUE(txsapglb::EngineStart(0, 0, 0, 5, ""));
    txwin::detail::S().engine_active = c.engine;
    Heard();
    txwin::SpeakUnicode(shown, "Москва é a capital");
    if (c.fails) {
      txsapglb::FakeEngine().busy_answers = 1000;
      txsapglb::FakeEngine().failed = true;
      txwin::WaitWhileSpeechBusy();
    }
    EXPECT_EQ(txsapglb::FakeEngine().spoken, c.spoken) << c.name;
    const Lines heard = Heard();
    if (c.fails) {
      ASSERT_FALSE(heard.empty());
      EXPECT_EQ(heard.front(), "engine Москва é a capital");
      EXPECT_EQ(heard.back(), "speak texto em outro alfabeto é a capital ") << c.name;
    } else {
      EXPECT_EQ(heard, c.heard) << c.name;
    }
  }
}

TEST_F(SpeakTest, AnEngineThatGivesUpHandsOverToTheBuiltInVoiceWithOneNotice) {
  const struct {
    const char* name;
    bool fails_on_the_text;  // true: while the text is handed over; false: before it ends
  } cases[] = {{"on the text", true}, {"before its end", false}};
  for (const auto& c : cases) {
    txsapglb::InstallFakeEngine(txsapglb::EngineKind::Sapi5);
    ASSERT_TRUE(txsapglb::EngineStart(0, 0, 0, 5, ""));
    txwin::detail::S().engine_active = true;
    Heard();
    if (c.fails_on_the_text) {
      txsapglb::FakeEngine().failed = true;
      txwin::SpeakText("sala");
    } else {
      // Still speaking when it gives up (busy before the text is handed over
      // would hold SpeakText's own wait: the fake posts no wake-up).
      txwin::SpeakText("sala");
      txsapglb::FakeEngine().busy_answers = 1000;
      txsapglb::FakeEngine().failed = true;
      txwin::WaitWhileSpeechBusy();
    }
    EXPECT_FALSE(txwin::EngineActive()) << c.name;
    EXPECT_EQ(txsapglb::FakeEngine().calls.back(), "close") << c.name;
    const Lines heard = Heard();
    // The notice, then the text the engine did not finish, with the built-in voice.
    EXPECT_EQ(Notices(heard), Lines{"speak O sintetizador externo parou de responder"}) << c.name;
    ASSERT_FALSE(heard.empty()) << c.name;
    EXPECT_EQ(heard.back(), "speak sala ") << c.name;
    // Once: later texts go to the built-in voice without a word about it.
    txwin::SpeakText("casa");
    EXPECT_EQ(Heard(), Lines{"speak casa "}) << c.name;
    EXPECT_EQ(std::count(txsapglb::FakeEngine().calls.begin(), txsapglb::FakeEngine().calls.end(), "close"), 1);
  }
}

TEST_F(SpeakTest, SoundsAndPromptFiles) {
  uint8_t header[44];
  txwin::BuildWaveHeader(header, 512, 11025, 8, 1);
  auto le32 = [&](int at) { return header[at] | (header[at + 1] << 8) | (header[at + 2] << 16) | (header[at + 3] << 24); };
  EXPECT_EQ(le32(4), 548);
  EXPECT_EQ(header[22], 1);
  EXPECT_EQ(le32(28), 11025);
  EXPECT_EQ(header[34], 8);
  EXPECT_EQ(le32(40), 512);

  txwin::detail::S().shared_prompt_dir = "/s/";
  txwin::detail::S().prompt_dir = "/p/";
  EXPECT_EQ(txwin::PromptFile("_DEL"), "/s/_DEL.wav");
  EXPECT_EQ(txwin::PromptFile("PPNOVO"), "/p/PPNOVO.wav");
  txwin::detail::S().prompt_dir = "";
  EXPECT_EQ(txwin::PromptFile("PPNOVO"), "PPNOVO.wav");  // the current directory

  txwav::SetCutSpeech(true);
  txwin::Click();
  EXPECT_TRUE(txwav::CutSpeech());  // back on after the tick
  txwav::SetCutSpeech(false);
  TxCrt::PushKey('z');
  txwin::Beep();
  EXPECT_EQ(TxCrt::KeyQueueCount(), 0);  // discarded before the tone
  EXPECT_EQ(Heard(), (Lines{"click", "beep"}));
  EXPECT_EQ(txwin::UpperText("a\xe7\xe3o\xdf"), "A\xc7\xc3O\xdf");
}

using SpeakDeathTest = SpeakTest;

TEST_F(SpeakDeathTest, AFailedStartTellsWhyAndEndsWithStatusOne) {
  // No voice is installed in the test's directories.
  setenv("TALIXA_DATA", dir_.c_str(), 1);
  platform::ResetPathsForTests();
  EXPECT_EXIT(txwin::InitSpeech(0, ""), testing::ExitedWithCode(1), "");
  unsetenv("TALIXA_DATA");
}

}  // namespace

namespace {

// One index record: name length, 8 name bytes, 16-bit length, 32-bit offset.
std::string IndexRecord(const std::string& name, std::uint16_t length, std::uint32_t offset) {
  std::string r(1, static_cast<char>(name.size()));
  r += name + std::string(8 - name.size(), '?');
  r += static_cast<char>(length & 255);
  r += static_cast<char>(length >> 8);
  for (int i = 0; i < 4; ++i) r += static_cast<char>((offset >> (8 * i)) & 255);
  return r;
}

// A one-unit voice in dir/voz and a TALIXA.INI using it, with `tradutor` added to
// its section [TRADUTOR] and `more` appended.
void WriteVoiceAndSettings(const std::string& dir, const std::string& tradutor, const std::string& more) {
  const std::string voice = dir + "/voz/";
  std::filesystem::create_directories(voice);
  std::filesystem::create_directories(dir + "/letras");
  std::ofstream(voice + "TESTE.IND", std::ios::binary) << IndexRecord("$A", 3, 0);
  std::ofstream(voice + "TESTE.DIF", std::ios::binary) << "abc";
  const std::string data = std::string(KELBRIS_BUILD_DIR) + "/share/talixa/som/difones/";
  std::filesystem::copy_file(data + "regras.rgr", voice + "regras.rgr", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(data + "portug.exc", voice + "portug.exc", std::filesystem::copy_options::overwrite_existing);
  std::ofstream(dir + "/TALIXA.INI") << "[TRADUTOR]\n" << tradutor << "DIRDIFONES=" << voice << "\nDIRLETRAS=" << dir
                                     << "/letras\n[SINTETIZADOR]\nDIFONES3=TESTE\n" << more;
  platform::ClearProfileCache();
}

TEST_F(SpeakTest, InitSpeechStartsTheVoiceAndTheEngineFromTheSettings) {
  const std::string voice = dir_ + "/voz/";
  std::filesystem::create_directories(voice);
  std::filesystem::create_directories(dir_ + "/letras");
  std::ofstream(voice + "TESTE.IND", std::ios::binary) << IndexRecord("$A", 3, 0);
  std::ofstream(voice + "TESTE.DIF", std::ios::binary) << "abc";
  const std::string data = std::string(KELBRIS_BUILD_DIR) + "/share/talixa/som/difones/";
  std::filesystem::copy_file(data + "regras.rgr", voice + "regras.rgr");
  std::filesystem::copy_file(data + "portug.exc", voice + "portug.exc");
  std::ofstream(dir_ + "/TALIXA.INI") << "[TRADUTOR]\nVELOCIDADE=7\nSAPI=sim\nDIRDIFONES=" << voice
                                      << "\nDIRLETRAS=" << dir_ << "/letras\n[SINTETIZADOR]\nDIFONES3=TESTE\nPAUSAVIRG3=abc\n"
                                      << "[SERVFALA]\nVOZ=2\nVELOCIDADE=15\nTOM=1\nTIPOSAPI=5\n";
  platform::ClearProfileCache();
  txsapglb::InstallFakeEngine(txsapglb::EngineKind::Sapi5);
  txwin::InitSpeech(0, "/prompts");
  EXPECT_EQ(txwin::SpeechSpeed(), 3);  // 7 is out of range
  EXPECT_EQ(txwin::CommaPause(), 150);
  EXPECT_EQ(txwin::PromptDir(), "/prompts/");
  EXPECT_EQ(txwin::SharedPromptDir(), dir_ + "/letras/");
  EXPECT_TRUE(txwin::EngineActive());
  ASSERT_FALSE(txsapglb::FakeEngine().calls.empty());
  EXPECT_EQ(txsapglb::FakeEngine().calls[0], "start 2,0,1,");  // rate 15 becomes 0 for type 5
  txwin::EndSpeech();
  EXPECT_FALSE(txwin::EngineActive());
  EXPECT_EQ(txsapglb::FakeEngine().calls.back(), "close");

  // An engine that cannot start leaves speech on the built-in voice. Only a
  // service that did not answer in time is said so, once; an engine that is not
  // there or has no voice falls back without a word.
  const struct {
    const char* name;
    bool timed_out;  // what the engine's failed hook answers after the start
  } failed_starts[] = {{"absent", false}, {"timed out", true}};
  for (const auto& c : failed_starts) {
    platform::ClearProfileCache();
    txsapglb::InstallFakeEngine(txsapglb::EngineKind::Sapi5);
    txsapglb::FakeEngine().start_result = false;
    txsapglb::FakeEngine().failed = c.timed_out;
    Heard();
    txwin::InitSpeech(0, "/prompts");
    EXPECT_FALSE(txwin::EngineActive()) << c.name;
    const Lines heard = Heard();
    if (c.timed_out) {
      ASSERT_GE(heard.size(), 3u) << c.name;  // the start, the failure, the notice in pieces
      EXPECT_EQ(heard[1], "engine-failed 5");
      EXPECT_EQ(Notices(heard), Lines{"speak O sintetizador externo não pôde começar"});
    } else {
      EXPECT_EQ(heard, Lines{"engine-start 5"}) << c.name;
    }
    txwin::SpeakText("casa");  // the built-in voice, without a word about the engine
    EXPECT_EQ(Heard(), Lines{"speak casa "}) << c.name;
    txwin::EndSpeech();
    EXPECT_EQ(std::count(txsapglb::FakeEngine().calls.begin(), txsapglb::FakeEngine().calls.end(), "close"), 0)
        << c.name;
  }
}

TEST_F(SpeakTest, AMarelaVoiceThatCannotStartSaysWhyAndTheBuiltInVoiceSpeaks) {
  WriteVoiceAndSettings(dir_, "SAPI=SIM\n",
                        "[SERVFALA]\nTIPOSAPI=3\n[MARELATTS]\nBIBLIOTECA=" + dir_ + "/nao-existe.so\n");
  txfonaro::StartMarelaUnit(txwin::ReadSuiteSetting);  // the settings written above
  Heard();
  txwin::InitSpeech(0, "");
  EXPECT_FALSE(txwin::EngineActive());
  const Lines heard = Heard();
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard[0], "engine-start 3");
  EXPECT_EQ(heard[1], "engine-failed 3");
  // The reason is spoken by the built-in voice.
  EXPECT_EQ(heard[2].rfind("speak A voz Marela não pôde começar", 0), 0u) << heard[2];
  EXPECT_NE(txfonaro::MarelaError().find("nao-existe.so"), std::string::npos) << txfonaro::MarelaError();
  txwin::EndSpeech();
}

TEST_F(SpeakTest, AnEspeakEngineWithoutItsLibrarySaysWhyAndTheBuiltInVoiceSpeaks) {
  WriteVoiceAndSettings(dir_, "SAPI=SIM\n", "[SERVFALA]\nTIPOSAPI=4\n");
  txsapglb::RegisterEngine(txsapglb::EngineKind::Sapi4, &txsapglb::kSapi4Engine);
  txsapi4::UsePlatformForTests(nullptr);  // the espeak-ng platform
  engines::espeak::UseLibraryForTests(dir_ + "/nao-existe/libespeak-ng.so.1");
  Heard();
  txwin::InitSpeech(0, "");
  EXPECT_FALSE(txwin::EngineActive());
  const Lines heard = Heard();
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard[0], "engine-start 4");
  EXPECT_EQ(heard[1], "engine-failed 4");
  // The reason is spoken by the built-in voice.
  EXPECT_EQ(heard[2].rfind("speak O sintetizador externo não pôde começar", 0), 0u) << heard[2];
  std::string told;
  for (std::size_t i = 2; i < heard.size(); ++i) told += heard[i] + "\n";
  EXPECT_NE(told.find("biblioteca do espeak"), std::string::npos) << told;
  EXPECT_NE(told.find("instalada"), std::string::npos) << told;
  txwin::SpeakText("casa");
  EXPECT_EQ(Heard(), Lines{"speak casa "});
  txwin::EndSpeech();
  engines::espeak::UseLibraryForTests("");
}

}  // namespace
