// The SAPI 5 engines' logic (SAPI 5 and SAPI 5.4 alike) against fake voice
// platforms: the voice-number rule, start failures, speaking and its errors, the
// busy poll with its wake-up message, silence, close and the wave file.
#include "engines/txsapi5.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/txcrt.h"
#include "engine_fakes.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "support/headless_console.h"

namespace {
using engine_fakes::FakeVoice;
using namespace txsapi5;

// The entry points the two engines have in common, so that each test body is written once and runs
// against either. The failed queries are not among them; tests choose those by the parameter.
struct Ops {
  bool (*start)(std::int32_t, std::int32_t, std::int32_t, const std::string&);
  void (*close)();
  void (*speak)(const std::string&);
  bool (*busy)();
  void (*silence)();
  void (*speak_unicode)(const std::string&);
};

// The speaker and file voices are separate fakes with their own logs, so a test can tell which one
// the engine chose. Beeps are counted because they are how a speaking error shows itself.
class Sapi5Test : public ::testing::TestWithParam<bool> {  // true: SAPI 5.4
 protected:
  void SetUp() override {
    test_support::StartHeadlessConsole();
    UsePlatformsForTests(GetParam(), &speaker_, &file_);
    CountDefaultBeepsForTests(&beeps_);
    ops_ = GetParam() ? Ops{Sapi54Start, Sapi54Close, Sapi54Speak, Sapi54Busy, Sapi54Silence, Sapi54SpeakUnicode}
                      : Ops{Sapi5Start, Sapi5Close, Sapi5Speak, Sapi5Busy, Sapi5Silence, Sapi5SpeakUnicode};
  }
  void TearDown() override {
    // Close waits for speech to finish, so a test that left a voice unfinished would hold it here
    // until its limit. Both voices are marked complete first, and the fakes are withdrawn only
    // after the close has used them.
    speaker_.complete = file_.complete = true;
    ops_.close();
    UsePlatformsForTests(GetParam(), nullptr, nullptr);
    CountDefaultBeepsForTests(nullptr);
    platform::UseRealMonotonicClock();
    TxCrt::ResetConsoleForTests();
  }
  void Started() {
    ASSERT_TRUE(ops_.start(1, 0, 0, ""));
    speaker_.calls.clear();
  }
  // Whether a WakeMessage for the console window is waiting; takes every message.
  bool WakeMessageWaiting() {
    bool seen = false;
    platform::Message m;
    while (platform::msgq::PeekMessage(m))
      if (m.message == platform::WakeMessage && m.hwnd == TxCrt::ConsoleWindow()) seen = true;
    return seen;
  }

  FakeVoice speaker_, file_;
  int beeps_ = 0;
  Ops ops_{};
};

// The fake has three voices, so 0, -1 and 4 are out of range. Such a number discards the rate and
// pitch given with it: voice 4 with rate 5 and pitch 9 gives v1, rate 0 and no pitch call. In
// range, a rate of 0 is still sent but a pitch of 0 is not.
TEST_P(Sapi5Test, VoiceNumberOutOfRangeUsesTheFirstVoiceAtNormalRateAndPitch) {
  const struct {
    std::int32_t voice, rate, pitch;
    const char* chosen;
    std::int32_t rate_set;
    const char* pitch_set;  // nullptr: the voice's own pitch is left alone
  } cases[] = {{0, 5, 9, "v1", 0, nullptr},  {4, 5, 9, "v1", 0, nullptr},  {-1, -3, 9, "v1", 0, nullptr},
               {1, 5, 9, "v1", 5, "pitch 9"}, {3, -7, -4, "v3", -7, "pitch -4"}, {2, 0, 0, "v2", 0, nullptr}};
  for (const auto& c : cases) {
    speaker_.calls.clear();
    ASSERT_TRUE(ops_.start(c.voice, c.rate, c.pitch, "")) << c.voice;
    std::vector<std::string> expected = {"create", "interests 33790", std::string("voice ") + c.chosen,
                                         "rate " + std::to_string(c.rate_set)};
    if (c.pitch_set) expected.emplace_back(c.pitch_set);
    EXPECT_EQ(speaker_.calls, expected) << c.voice;
    ops_.close();
  }
}

TEST_P(Sapi5Test, AVoiceWhoseServiceStopsAnsweringFailsQuietly) {
  // While the voice is set up: the start fails and frees the voice.
  speaker_.failed = true;
  EXPECT_FALSE(ops_.start(1, 0, 0, ""));
  EXPECT_EQ(speaker_.calls.back(), "free");
  // After the start: no beep, not busy, and the engine reports it.
  speaker_.failed = false;
  Started();
  EXPECT_FALSE(GetParam() ? Sapi54Failed() : Sapi5Failed());
  speaker_.failed = true;
  // The same speaking error beeps when the voice itself is still working; with the voice failed,
  // the engine stays quiet and reports the failure through its query.
  speaker_.fail_speak = true;
  speaker_.complete = true;
  ops_.speak("perdido");
  EXPECT_EQ(beeps_, 0);
  EXPECT_TRUE(GetParam() ? Sapi54Failed() : Sapi5Failed());
  EXPECT_FALSE(ops_.busy());
}

TEST_P(Sapi5Test, FailedStartsFreeTheVoice) {
  speaker_.fail_create = true;
  EXPECT_FALSE(ops_.start(1, 0, 0, ""));
  // A voice that was never created is not freed, unlike in the later failures.
  EXPECT_EQ(speaker_.calls, std::vector<std::string>{"create"});

  speaker_.fail_create = false;
  speaker_.voices.clear();
  speaker_.calls.clear();
  EXPECT_FALSE(ops_.start(1, 0, 0, ""));
  EXPECT_EQ(speaker_.calls.back(), "free");

  // A voice is back in the list, so the start gets past the empty-list check and fails at choosing
  // it.
  speaker_.voices = {{"v1", "Voz", "pt-BR"}};
  speaker_.fail_voice = true;
  speaker_.calls.clear();
  EXPECT_FALSE(ops_.start(1, 0, 0, ""));
  EXPECT_EQ(speaker_.calls.back(), "free");

  // Not started: nothing is spoken, nothing is busy.
  speaker_.calls.clear();
  ops_.speak("texto");
  ops_.silence();
  EXPECT_FALSE(ops_.busy());
  EXPECT_TRUE(speaker_.calls.empty());
}

TEST_P(Sapi5Test, OnlyAStartWhoseServiceDidNotAnswerInTimeLeavesTheEngineFailed) {
  auto failed = [&] { return GetParam() ? Sapi54Failed() : Sapi5Failed(); };
  // The faults follow the order of a start's steps. The last one fails the whole voice and not
  // just the rate call, because a plain rate error is ignored.
  const struct {
    const char* name;
    void (*fault)(FakeVoice&);
  } faults[] = {{"connect", [](FakeVoice& v) { v.fail_create = true; }},
                {"voice list", [](FakeVoice& v) { v.fail_voices = true; }},
                {"no voices", [](FakeVoice& v) { v.voices.clear(); }},
                {"voice", [](FakeVoice& v) { v.fail_voice = true; }},
                {"rate", [](FakeVoice& v) { v.failed = true; }}};
  for (const auto& f : faults) {
    // From the second fault on, the round without a timeout follows one that left the engine
    // failed. It must read false again, so a new start clears the old state even when it fails
    // too.
    for (const bool timed_out : {false, true}) {
      FakeVoice voice;
      UsePlatformsForTests(GetParam(), &voice, &file_);
      f.fault(voice);
      voice.timed_out = timed_out;
      EXPECT_FALSE(ops_.start(1, 0, 0, "")) << f.name;
      EXPECT_EQ(failed(), timed_out) << f.name;
      ops_.speak("nada");  // still nothing started
      EXPECT_FALSE(ops_.busy()) << f.name;
      EXPECT_EQ(beeps_, 0) << f.name;
    }
  }
  // A start that succeeds clears it.
  UsePlatformsForTests(GetParam(), &speaker_, &file_);
  Started();
  EXPECT_FALSE(failed());
}

// The rate is the one setting whose error does not fail the start, as long as the voice itself
// still works.
TEST_P(Sapi5Test, ARateErrorIsIgnored) {
  speaker_.fail_rate = true;
  EXPECT_TRUE(ops_.start(2, 4, 0, ""));
}

// An empty text is replaced by one blank and spoken with the same flags. A failed call beeps once
// and is not repeated.
TEST_P(Sapi5Test, SpeaksAsynchronouslyAndABlankForAnEmptyText) {
  Started();
  ops_.speak("ol\xe1");
  ops_.speak("");
  EXPECT_EQ(speaker_.calls, (std::vector<std::string>{"speak 'ol\xe1' 17", "speak ' ' 17"}));
  EXPECT_EQ(beeps_, 0);
  speaker_.fail_speak = true;
  ops_.speak("perdido");
  EXPECT_EQ(beeps_, 1);
}

// A UTF-8 text reaches the voice as it is, through its UTF-8 entry; the CP1252
// entry is left as it was.
TEST_P(Sapi5Test, AUnicodeTextReachesTheVoiceUnchanged) {
  Started();
  ops_.speak_unicode("Москва é a capital");
  ops_.speak_unicode("");
  ops_.speak("ol\xe1");
  EXPECT_EQ(speaker_.calls, (std::vector<std::string>{"speak-utf8 'Москва é a capital' 17", "speak-utf8 ' ' 17",
                                                      "speak 'ol\xe1' 17"}));
  // An error in the UTF-8 entry beeps just as in the CP1252 one.
  speaker_.fail_speak = true;
  ops_.speak_unicode("Москва");
  EXPECT_EQ(beeps_, 1);
}

TEST_P(Sapi5Test, BusyWaitsBrieflyAndWakesTheWaitWhileSpeaking) {
  Started();
  // Clears whatever the start left in the queue, which could otherwise pass for the wake-up
  // checked below.
  WakeMessageWaiting();
  speaker_.complete = false;
  EXPECT_TRUE(ops_.busy());
  // One busy call makes a single short wait. The wake-up it posts while speech goes on lets a
  // program that sleeps until a message arrives come back and ask again.
  EXPECT_EQ(speaker_.calls, std::vector<std::string>{"wait 20"});
  EXPECT_TRUE(WakeMessageWaiting());
  speaker_.complete = true;
  EXPECT_FALSE(ops_.busy());
  EXPECT_FALSE(WakeMessageWaiting());
}

// Silence is a blank spoken with 2 in place of 17. Its errors cause no beep, unlike those of
// speaking.
TEST_P(Sapi5Test, SilencePurges) {
  Started();
  ops_.silence();
  EXPECT_EQ(speaker_.calls, std::vector<std::string>{"speak ' ' 2"});
  speaker_.fail_speak = true;
  ops_.silence();  // errors ignored
  EXPECT_EQ(beeps_, 0);
}

TEST_P(Sapi5Test, CloseWaitsForSpeechThenFrees) {
  ASSERT_TRUE(ops_.start(1, 0, 0, ""));
  speaker_.calls.clear();
  ops_.close();
  EXPECT_EQ(speaker_.calls, (std::vector<std::string>{"wait 20", "free"}));
}

// The manual clock moves only in the fake's wait, by 1000 ms each time, so the limit is reached
// without real delay. The log may hold at most kCloseWaitLimitMs / 1000 waits and the final
// "free".
TEST_P(Sapi5Test, CloseGivesUpOnAServiceThatNeverFinishes) {
  ASSERT_TRUE(ops_.start(1, 0, 0, ""));
  platform::UseManualMonotonicClock(1000);
  speaker_.complete = false;
  speaker_.advance_per_wait = 1000;
  speaker_.calls.clear();
  ops_.close();
  EXPECT_EQ(speaker_.calls.back(), "free");
  EXPECT_LE(speaker_.calls.size(), 1 + kCloseWaitLimitMs / 1000);
  speaker_.calls.clear();
  // The fake still says its speech is unfinished, so this answer comes from the engine being
  // closed.
  EXPECT_FALSE(ops_.busy());  // closed
}

// A file name sends the whole session to the file voice, and the speaker is never touched. The
// file is opened last, after voice and rate, and closed after the wait but before the voice is
// freed.
TEST_P(Sapi5Test, AnOutputFileGoesThroughTheFilePlatform) {
  ASSERT_TRUE(ops_.start(2, 1, 0, "/tmp/saida.wav"));
  EXPECT_TRUE(speaker_.calls.empty());
  EXPECT_EQ(file_.calls, (std::vector<std::string>{"create", "interests 33790", "voice v2", "rate 1",
                                                   "file /tmp/saida.wav"}));
  file_.calls.clear();
  ops_.speak("texto");
  ops_.close();
  EXPECT_EQ(file_.calls, (std::vector<std::string>{"speak 'texto' 17", "wait 20", "close file", "free"}));

  file_.calls.clear();
  file_.fail_file = true;
  EXPECT_FALSE(ops_.start(1, 0, 0, "/tmp/saida.wav"));
  EXPECT_EQ(file_.calls.back(), "free");
}

// The [SERVFALA] values of the settings file as shipped.
std::map<std::string, std::int32_t> ShippedEngineSettings() {
  // A file that cannot be opened gives an empty map, which the caller's check for the voice key
  // then reports.
  std::ifstream in(std::string(KELBRIS_BUILD_DIR) + "/etc/talixa/TALIXA.INI");
  std::map<std::string, std::int32_t> values;
  bool section = false;
  for (std::string line; std::getline(in, line);) {
    // With CRLF line ends getline leaves the carriage return, and the section name would not
    // match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Every header line decides anew, so the next section's header ends the reading of values.
    if (!line.empty() && line[0] == '[') section = line == "[SERVFALA]";
    const std::size_t eq = line.find('=');
    // Lines starting with a semicolon are skipped. The key is all that stands before the first
    // equals sign, blanks included: "VOZ=1" gives "VOZ" and 1.
    if (section && eq != std::string::npos && line[0] != ';')
      values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
  }
  return values;
}

TEST_P(Sapi5Test, TheShippedSettingsKeepTheirRateAndPitch) {
  std::map<std::string, std::int32_t> shipped = ShippedEngineSettings();
  // Checked before the lookup, because operator[] would add a missing key with the value 0.
  ASSERT_EQ(shipped.count("VOZ"), 1u);
  // A voice number out of range would drop the rate and pitch set beside it.
  EXPECT_EQ(shipped["VOZ"], 1);
  ASSERT_TRUE(ops_.start(shipped["VOZ"], 4, 2, ""));  // the user changes only these two
  EXPECT_EQ(speaker_.calls, (std::vector<std::string>{"create", "interests 33790", "voice v1", "rate 4", "pitch 2"}));
}

// Runs every test for both engines and ends each test's name with the engine's, so a failure shows
// which one it was.
INSTANTIATE_TEST_SUITE_P(BothEngines, Sapi5Test, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sapi54" : "Sapi5"; });

}  // namespace
