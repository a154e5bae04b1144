// The SAPI 4 engine's logic against a fake platform: voice numbering, start
// failures, trimming and the single-digit rule, long texts, the sinks' counters,
// the busy test's modes, silence (with late notifications) and close.
#include "engines/txsapi4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/txcrt.h"
#include "engine_fakes.h"
#include "engines/linux_engines.h"
#include "engines/txsapglb.h"
#include "sound/txwav.h"
#include "support/headless_console.h"

namespace {
using engine_fakes::FakeTts;
using namespace txsapi4;

// A fixture that starts the engine's real logic over a fake platform, whose `calls` list logs each
// request in order. Most tests compare that whole list, so an extra call or a changed order fails
// them as surely as a missing one.
class Sapi4Test : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::StartHeadlessConsole();
    // The setting lives outside the fixture and one test turns it off, so it is set again before
    // each test.
    txwav::SetStopOnKey(true);
    UsePlatformForTests(&fake_);
    txsapglb::ResetSelectorForTests();
    // Most tests call the engine's functions directly, but the busy checks go through the
    // selector, which needs the real engine registered. After a reset it stands at type 4, so no
    // EngineStart is needed here.
    txsapglb::RegisterEngine(txsapglb::EngineKind::Sapi4, &txsapglb::kSapi4Engine);
  }
  void TearDown() override {
    // Close comes while the fake is still installed, because it makes its releases through the
    // platform. Tests that closed already, or never started, are fine: a repeated close does
    // nothing.
    Sapi4Close();
    UsePlatformForTests(nullptr);
    txsapglb::ResetSelectorForTests();
    TxCrt::ResetConsoleForTests();
  }
  // Clears the log after the start, so a test sees only the calls it causes itself.
  void Started() {
    ASSERT_TRUE(Sapi4Start(1, 0, 0, ""));
    fake_.calls.clear();
  }

  FakeTts fake_;
};

// Numbers count from 1, and anything lower falls back to the first mode: -3, 0 and 1 all select
// m1, while 2 selects m2. The selection is the third call, after "dest" and "enum", hence index 2.
TEST_F(Sapi4Test, VoiceNumberCountsModes) {
  const struct {
    std::int32_t voice;
    const char* selected;
  } cases[] = {{0, "m1"}, {-3, "m1"}, {1, "m1"}, {2, "m2"}, {3, "m3"}};
  for (const auto& c : cases) {
    fake_.calls.clear();
    ASSERT_TRUE(Sapi4Start(c.voice, 0, 0, "")) << c.voice;
    EXPECT_EQ(fake_.calls[2], std::string("select ") + c.selected) << c.voice;
    Sapi4Close();
  }
}

// Each fault stops the start one stage later, and exactly what had been obtained by then is
// dropped, in reverse order. A failed destination leaves nothing to drop; a failed registration
// drops central, enumerator and destination.
TEST_F(Sapi4Test, FailedStartsDropWhatTheyObtained) {
  // One mode more than there are.
  EXPECT_FALSE(Sapi4Start(4, 0, 0, ""));
  EXPECT_EQ(fake_.calls, (std::vector<std::string>{"dest ", "enum", "drop enum", "drop dest"}));

  fake_.calls.clear();
  fake_.fail_dest = true;
  EXPECT_FALSE(Sapi4Start(1, 0, 0, "out.wav"));
  EXPECT_EQ(fake_.calls, std::vector<std::string>{"dest out.wav"});

  fake_.calls.clear();
  fake_.fail_dest = false;
  fake_.fail_enum = true;
  EXPECT_FALSE(Sapi4Start(1, 0, 0, ""));
  EXPECT_EQ(fake_.calls, (std::vector<std::string>{"dest ", "enum", "drop dest"}));

  fake_.calls.clear();
  fake_.fail_enum = false;
  fake_.fail_register = true;
  EXPECT_FALSE(Sapi4Start(1, 0, 0, ""));
  EXPECT_EQ(fake_.calls, (std::vector<std::string>{"dest ", "enum", "select m1", "register", "drop central",
                                                   "drop enum", "drop dest"}));
  // Nothing is left to speak with.
  fake_.calls.clear();
  Sapi4Speak("texto");
  EXPECT_TRUE(fake_.calls.empty());
}

// Both starts ask for 150 and 120. The second voice offers no attributes, so the two settings are
// skipped and the start still succeeds.
TEST_F(Sapi4Test, RateAndPitchAreSetOnlyWhenGivenAndOffered) {
  ASSERT_TRUE(Sapi4Start(1, 150, 120, "arquivo.wav"));
  EXPECT_EQ(fake_.calls, (std::vector<std::string>{"dest arquivo.wav", "enum", "select m1", "register",
                                                   "speed 150", "pitch 120"}));
  Sapi4Close();
  fake_.calls.clear();
  fake_.has_attributes = false;
  ASSERT_TRUE(Sapi4Start(1, 150, 120, ""));
  EXPECT_EQ(fake_.calls, (std::vector<std::string>{"dest ", "enum", "select m1", "register"}));
}

// Trimming comes before the digit test, so "  7\t" also becomes "7.", while "77" and "x 7" stay as
// they are. Control characters are trimmed like blanks.
TEST_F(Sapi4Test, SpeakTrimsAndReadsALoneDigitAsANumber) {
  Started();
  const struct {
    const char* given;
    const char* handed;  // nullptr: nothing handed over
  } cases[] = {{"7", "7."},        {"  7\t", "7."},   {"77", "77"},         {"a", "a"},
               {"   ", nullptr},   {"", nullptr},     {"\x01 ol\xe1 \r\n", "ol\xe1"},
               {" 0 ", "0."},      {"7.", "7."},      {"x 7", "x 7"}};
  for (const auto& c : cases) {
    fake_.texts.clear();
    fake_.calls.clear();
    Sapi4Speak(c.given);
    if (c.handed) {
      EXPECT_EQ(fake_.texts, std::vector<std::string>{c.handed}) << c.given;
      // The size handed over is one more than the text's length: "7." has two characters and is
      // logged as "text 3".
      EXPECT_EQ(fake_.calls, std::vector<std::string>{"text " + std::to_string(std::string(c.handed).size() + 1)});
    } else {
      EXPECT_TRUE(fake_.texts.empty()) << c.given;
    }
  }
}

// Speaking does not consume the key: it still waits at the second call, so only the changed
// setting lets that text through.
TEST_F(Sapi4Test, AWaitingKeySuppressesTheTextOnlyWithStopOnKey) {
  Started();
  TxCrt::PushKey('k');
  Sapi4Speak("texto");
  EXPECT_TRUE(fake_.texts.empty());
  txwav::SetStopOnKey(false);
  Sapi4Speak("texto");
  EXPECT_EQ(fake_.texts, std::vector<std::string>{"texto"});
}

TEST_F(Sapi4Test, LongTextsGoInPiecesCutAtBlanks) {
  Started();
  std::string words;
  while (words.size() < 150000) words += "palavra" + std::to_string(words.size() % 97) + " ";
  words += "fim";
  Sapi4Speak(words);
  ASSERT_GE(fake_.texts.size(), 3u);
  std::string joined;
  for (const std::string& t : fake_.texts) {
    EXPECT_LE(t.size(), kTextBufferSize);
    joined += t;
  }
  EXPECT_EQ(joined, words);  // nothing lost
  // Each cut falls after a blank, which stays at the end of its piece; that is why the joined
  // pieces equal the original. The last piece is left out because it ends in "fim".
  for (std::size_t i = 0; i + 1 < fake_.texts.size(); ++i) EXPECT_EQ(fake_.texts[i].back(), ' ');

  fake_.texts.clear();
  Sapi4Speak(std::string(130000, 'a'));  // no blank at all: cut where it must
  ASSERT_EQ(fake_.texts.size(), 3u);
  EXPECT_EQ(fake_.texts[0].size(), kTextBufferSize);
  EXPECT_EQ(fake_.texts[2].size(), 130000 - 2 * kTextBufferSize);
}

// A UTF-8 text is handed over as it is, trimmed like any other; a long one
// without blanks is never cut inside a character.
TEST_F(Sapi4Test, AUnicodeTextIsHandedOverUnchangedInWholeCharacters) {
  Started();
  Sapi4SpeakUnicode("  Москва é a capital\r\n");
  EXPECT_EQ(fake_.texts, std::vector<std::string>{"Москва é a capital"});
  EXPECT_EQ(fake_.calls, std::vector<std::string>{"text " + std::to_string(std::string("Москва é a capital").size() + 1) +
                                                  " utf8"});
  fake_.texts.clear();
  // One single byte in front puts every two-byte character at an odd offset, so a cut at the full
  // buffer size would split one. The first piece therefore gives up a byte. The text is 2 *
  // kTextBufferSize + 1 bytes long, so kTextBufferSize + 2 remain, too many for one piece, which
  // makes three.
  std::string long_text = "a";
  while (long_text.size() < 2 * kTextBufferSize) long_text += "Ж";  // two bytes each, after one
  Sapi4SpeakUnicode(long_text);
  ASSERT_EQ(fake_.texts.size(), 3u);
  std::string joined;
  for (const std::string& t : fake_.texts) {
    EXPECT_LE(t.size(), kTextBufferSize);
    // Bytes whose top two bits are 10 continue a UTF-8 character, so a piece must not begin with
    // one.
    EXPECT_NE(static_cast<unsigned char>(t[0]) & 0xC0, 0x80) << "a piece starts inside a character";
    joined += t;
  }
  EXPECT_EQ(joined, long_text);
  EXPECT_EQ(fake_.texts[0].size(), kTextBufferSize - 1);
}

TEST_F(Sapi4Test, SinksCountTextsAndAudio) {
  Started();
  fake_.Notify(FakeTts::kDone);  // a done with nothing pending stays at 0
  TxCrt::PumpMessages();
  EXPECT_EQ(SpeakerPending(), 0);

  Sapi4Speak("um");
  fake_.NotifyFromThread(FakeTts::kStarted);
  fake_.NotifyFromThread(FakeTts::kAudioStart);
  EXPECT_EQ(SpeakerPending(), 0);  // nothing counted before the program pumps
  // Asking for busy pumps the messages first, so the two notifications from the thread are counted
  // here and not when they were sent.
  EXPECT_TRUE(txsapglb::EngineBusy(1));
  EXPECT_EQ(SpeakerPending(), 1);
  EXPECT_TRUE(AudioPlaying());

  // Mode 1 asks only whether text is still to be processed; mode 0 also waits for the audio to
  // end. Between these two notifications the answers differ.
  fake_.Notify(FakeTts::kDone);  // the text is processed, its audio still plays
  EXPECT_FALSE(txsapglb::EngineBusy(1));
  EXPECT_TRUE(txsapglb::EngineBusy(0));
  fake_.Notify(FakeTts::kAudioStop);
  EXPECT_FALSE(txsapglb::EngineBusy(0));
}

TEST_F(Sapi4Test, SilenceResetsTextNotYetAudibleAndDropsLateNotifications) {
  Started();
  Sapi4Speak("um texto");
  fake_.Notify(FakeTts::kStarted);
  TxCrt::PumpMessages();
  ASSERT_EQ(SpeakerPending(), 1);
  ASSERT_FALSE(AudioPlaying());

  // Pending text is enough for a reset, even with no audio playing. The count drops to 0 at once,
  // without waiting for the engine to report.
  Sapi4Silence();  // not audible yet, but handed over: stopped too
  EXPECT_EQ(fake_.calls, (std::vector<std::string>{"text 9", "audioreset"}));
  EXPECT_EQ(SpeakerPending(), 0);

  // The engine's thread reports on the text that was reset, after the reset.
  fake_.NotifyFromThread(FakeTts::kAudioStart);
  fake_.NotifyFromThread(FakeTts::kStarted);
  // This call pumps the two late notifications. Had they been counted, the engine would look busy
  // with a text that will never report its end.
  EXPECT_FALSE(txsapglb::EngineBusy(0));
  EXPECT_FALSE(AudioPlaying());

  // Silence with nothing going leaves the engine alone.
  fake_.calls.clear();
  Sapi4Silence();
  EXPECT_TRUE(fake_.calls.empty());
}

// The first text is audible when the second fails to be handed over. The reset stops both, so the
// engine is not left busy.
TEST_F(Sapi4Test, ASpeakErrorSilencesTheEngine) {
  Started();
  Sapi4Speak("um");
  fake_.Notify(FakeTts::kStarted);
  fake_.Notify(FakeTts::kAudioStart);
  TxCrt::PumpMessages();
  fake_.fail_text = true;
  Sapi4Speak("dois");
  EXPECT_EQ(fake_.calls.back(), "audioreset");
  EXPECT_FALSE(Sapi4Busy(0));
}

TEST_F(Sapi4Test, WithoutAStartNothingIsSpokenAndNothingIsBusy) {
  Sapi4Speak("texto");
  Sapi4Silence();
  EXPECT_FALSE(Sapi4Busy(0));
  EXPECT_TRUE(fake_.calls.empty());
}

// The sink is unregistered before the central object it was registered with is dropped. The 42 is
// the registration number the fake gave, so the same one must come back.
TEST_F(Sapi4Test, CloseReleasesInOrder) {
  ASSERT_TRUE(Sapi4Start(2, 0, 0, "saida.wav"));
  fake_.calls.clear();
  Sapi4Close();
  EXPECT_EQ(fake_.calls, (std::vector<std::string>{"drop dest", "drop enum", "unregister 42", "drop central"}));
  fake_.calls.clear();
  Sapi4Close();  // a second close has nothing left
  EXPECT_TRUE(fake_.calls.empty());
}

}  // namespace
