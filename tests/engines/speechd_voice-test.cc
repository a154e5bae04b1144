// The Speech Dispatcher voice platform against a fake client: the cached voice
// list with Brazilian Portuguese first, the rate scale, and the speak-complete
// event: ends reported before Speak returns, purges with late ends, lost
// connections.
#include "engines/speechd_voice.h"

#include <gtest/gtest.h>

#include "console/txcrt.h"
#include "engine_fakes.h"
#include "platform/clock.h"
#include "support/headless_console.h"

namespace {
using engine_fakes::FakeSpeechd;
using txsapi5::MessageEnd;
using txsapi5::SpeechdVoice;
using txsapi5::VoiceToken;

class SpeechdVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::StartHeadlessConsole();
    ASSERT_TRUE(voice_.CreateVoice());
  }
  void TearDown() override {
    voice_.FreeVoice();
    TxCrt::ResetConsoleForTests();
  }
  // The event as a busy poll sees it, pumping what has arrived.
  bool Complete() { return voice_.WaitSpeakComplete(0); }

  FakeSpeechd client_;
  SpeechdVoice voice_{client_};
};

TEST_F(SpeechdVoiceTest, VoicesAreListedOnceWithBrazilianPortugueseFirst) {
  std::vector<VoiceToken> voices;
  ASSERT_TRUE(voice_.GetVoices(voices));
  std::vector<std::string> ids;
  for (const VoiceToken& v : voices) ids.push_back(v.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"br-1", "br-2", "pt-1", "en-1"}));
  voice_.FreeVoice();
  ASSERT_TRUE(voice_.CreateVoice());
  ASSERT_TRUE(voice_.GetVoices(voices));
  EXPECT_EQ(voices.size(), 4u);
  EXPECT_EQ(client_.list_calls, 1);
}

TEST_F(SpeechdVoiceTest, RateMapsOntoTheServiceScale) {
  const struct {
    std::int32_t rate;
    int sent;
  } cases[] = {{0, 0}, {10, 100}, {-10, -100}, {3, 30}, {25, 100}, {-40, -100}};
  for (const auto& c : cases) {
    client_.calls.clear();
    EXPECT_TRUE(voice_.SetRate(c.rate));
    EXPECT_EQ(client_.calls, std::vector<std::string>{"rate " + std::to_string(c.sent)});
  }
}

TEST_F(SpeechdVoiceTest, CompleteOnceEveryMessageEnded) {
  EXPECT_TRUE(Complete());
  ASSERT_TRUE(voice_.Speak("um", 17));
  ASSERT_TRUE(voice_.Speak("dois", 17));
  EXPECT_FALSE(Complete());
  client_.Report(1, MessageEnd::kBegun);
  client_.Report(1, MessageEnd::kEnded);
  EXPECT_FALSE(Complete());
  client_.Report(2, MessageEnd::kCancelled);
  EXPECT_TRUE(Complete());
  EXPECT_EQ(voice_.begun(), 1u);
  EXPECT_EQ(voice_.ended(), 2u);
}

// The service takes UTF-8: a CP1252 text is converted, a UTF-8 one sent as it
// is; blanks alone are not sent.
TEST_F(SpeechdVoiceTest, TextsGoToTheServiceInUtf8) {
  ASSERT_TRUE(voice_.Speak("ol\xe1", 17));
  ASSERT_TRUE(voice_.SpeakUtf8("Москва é", 17));
  ASSERT_TRUE(voice_.SpeakUtf8(" \r\n", 17));
  EXPECT_EQ(client_.calls, (std::vector<std::string>{"open", "say olá", "say Москва é"}));
  client_.Report(1, MessageEnd::kEnded);
  client_.Report(2, MessageEnd::kEnded);
  EXPECT_TRUE(Complete());
}

TEST_F(SpeechdVoiceTest, AnEndReportedBeforeSpeakReturnsCompletesIt) {
  client_.end_before_return = true;
  ASSERT_TRUE(voice_.Speak("curto", 17));
  EXPECT_TRUE(Complete());
}

TEST_F(SpeechdVoiceTest, APurgeCancelsAndLateEndsOfPurgedMessagesAreDropped) {
  ASSERT_TRUE(voice_.Speak("um", 17));  // id 1
  ASSERT_TRUE(voice_.Speak(" ", 2));    // purge: a blank is not sent
  EXPECT_EQ(client_.calls, (std::vector<std::string>{"open", "say um", "cancel"}));
  EXPECT_TRUE(Complete());
  ASSERT_TRUE(voice_.Speak("dois", 17));  // id 2
  client_.Report(1, MessageEnd::kCancelled);
  EXPECT_FALSE(Complete());
  client_.Report(2, MessageEnd::kEnded);
  EXPECT_TRUE(Complete());
}

TEST_F(SpeechdVoiceTest, ALostConnectionEndsWhatWasOutstandingAndFailsSpeaking) {
  ASSERT_TRUE(voice_.Speak("um", 17));
  EXPECT_FALSE(Complete());
  client_.connected = false;
  EXPECT_TRUE(Complete());
  EXPECT_FALSE(voice_.Speak("dois", 17));
  EXPECT_TRUE(Complete());
}

TEST_F(SpeechdVoiceTest, AMessageWhoseEndNeverComesFailsTheVoice) {
  platform::UseManualMonotonicClock(1000);
  // Ten characters: 5 s and 1 s more from when it could begin.
  ASSERT_TRUE(voice_.Speak("dez letras", 17));  // id 1
  ASSERT_TRUE(voice_.Speak("outra", 17));       // id 2, queued behind it
  platform::AdvanceMs(txsapi5::kMessageEndBaseMs + 10 * txsapi5::kMessageEndPerCharMs);
  EXPECT_FALSE(Complete());
  EXPECT_FALSE(voice_.Failed());
  // The first ends in time; the second's limit runs from then, not from its Speak.
  client_.Report(1, MessageEnd::kEnded);
  EXPECT_FALSE(Complete());
  platform::AdvanceMs(txsapi5::kMessageEndBaseMs + 5 * txsapi5::kMessageEndPerCharMs);
  EXPECT_FALSE(Complete());
  platform::AdvanceMs(1);
  EXPECT_TRUE(Complete());
  EXPECT_TRUE(voice_.Failed());
  EXPECT_EQ(client_.calls.back(), "close");  // nothing more waits on the service
  EXPECT_FALSE(voice_.Speak("mais", 17));
  platform::UseRealMonotonicClock();
}

TEST_F(SpeechdVoiceTest, ALostConnectionFailsTheVoice) {
  EXPECT_FALSE(voice_.Failed());
  client_.connected = false;
  EXPECT_TRUE(voice_.Failed());
}

TEST_F(SpeechdVoiceTest, PitchMapsOntoTheServiceScale) {
  client_.calls.clear();
  EXPECT_TRUE(voice_.SetPitch(4));
  EXPECT_TRUE(voice_.SetPitch(-25));
  EXPECT_EQ(client_.calls, (std::vector<std::string>{"pitch 40", "pitch -100"}));
}

TEST_F(SpeechdVoiceTest, AFailedConnectionFailsTheVoice) {
  voice_.FreeVoice();
  client_.fail_open = true;
  EXPECT_FALSE(voice_.CreateVoice());
  EXPECT_FALSE(voice_.Speak("um", 17));
  EXPECT_FALSE(voice_.OpenFileStream("/tmp/x.wav"));  // never a file: espeak-ng writes those
}

TEST_F(SpeechdVoiceTest, TellsAServiceThatDidNotAnswerInTimeFromOneThatIsNotThere) {
  for (const bool timed_out : {false, true}) {
    voice_.FreeVoice();
    client_.fail_open = true;
    client_.timed_out = timed_out;
    EXPECT_FALSE(voice_.CreateVoice());
    EXPECT_EQ(voice_.TimedOut(), timed_out);
    voice_.FreeVoice();  // kept after the voice is gone
    EXPECT_EQ(voice_.TimedOut(), timed_out);
  }
}

}  // namespace
