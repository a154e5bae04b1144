// The engine selector: which engine each type code reaches, the start wait, and
// kinds with nothing plugged in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "support/headless_console.h"
#include "console/txcrt.h"
#include "engines/fake_engine.h"
#include "engines/linux_engines.h"
#include "engines/txsapglb.h"
#include "platform/message_queue.h"
#include "platform/paths.h"
#include "platform/program.h"

namespace {
using namespace txsapglb;

class SelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::StartHeadlessConsole();
    ResetSelectorForTests();
  }
  void TearDown() override {
    ResetSelectorForTests();
    TxCrt::ResetConsoleForTests();
  }
};

TEST_F(SelectorTest, TypeCodesChooseTheirEngine) {
  const struct {
    std::int32_t type;
    EngineKind kind;
  } cases[] = {{3, EngineKind::Marela}, {5, EngineKind::Sapi5}, {54, EngineKind::Sapi54},
               {4, EngineKind::Sapi4},  {0, EngineKind::Sapi4}, {-1, EngineKind::Sapi4}, {55, EngineKind::Sapi4}};
  for (const auto& c : cases) {
    ResetSelectorForTests();
    InstallFakeEngine(c.kind);
    EXPECT_TRUE(EngineStart(1, 2, 3, c.type, "")) << c.type;
    EngineSpeak("ol\xe1");
    EngineSilence();
    EngineClose();
    EXPECT_EQ(FakeEngine().calls,
              (std::vector<std::string>{"start 1,2,3,", "busy 1", "speak ol\xe1", "silence", "close"}))
        << c.type;
  }
}

// The SAPI engines take UTF-8 (a presentation's other alphabets), Marela CP1252
// only: a UTF-8 text reaches only an engine that takes it.
TEST_F(SelectorTest, UnicodeTextReachesOnlyAnEngineThatTakesIt) {
  EXPECT_NE(kSapi4Engine.speak_unicode, nullptr);
  EXPECT_NE(kSapi5Engine.speak_unicode, nullptr);
  EXPECT_NE(kSapi54Engine.speak_unicode, nullptr);
  const struct {
    bool unicode;
    std::vector<std::string> calls;
  } cases[] = {{true, {"speak-unicode Москва"}}, {false, {}}};
  for (const auto& c : cases) {
    ResetSelectorForTests();
    InstallFakeEngine(EngineKind::Sapi5, c.unicode);
    ASSERT_TRUE(EngineStart(1, 0, 0, 5, ""));
    EXPECT_EQ(EngineTakesUnicode(), c.unicode);
    FakeEngine().calls.clear();
    EngineSpeakUnicode("Москва");
    EXPECT_EQ(FakeEngine().calls, c.calls) << c.unicode;
  }
  ResetSelectorForTests();
  EXPECT_FALSE(EngineTakesUnicode());  // nothing plugged in
}

TEST_F(SelectorTest, AnEngineNotAvailableFailsToStartButKeepsTheType) {
  EXPECT_EQ(EngineType(), 4);
  InstallFakeEngine(EngineKind::Sapi5);
  EXPECT_FALSE(EngineStart(0, 0, 0, 54, ""));  // nothing plugged in for SAPI 5.4
  EXPECT_EQ(EngineType(), 54);
  EXPECT_FALSE(EngineBusy(0));
  EngineSpeak("x");
  EXPECT_TRUE(FakeEngine().calls.empty());

  FakeEngine().start_result = false;
  EXPECT_FALSE(EngineStart(0, 0, 0, 5, "out.wav"));
  EXPECT_EQ(EngineType(), 5);
  EXPECT_EQ(FakeEngine().calls, std::vector<std::string>{"start 0,0,0,out.wav"});  // no wait after a failure
}

TEST_F(SelectorTest, StartWaitsUntilTheEngineHasProcessedItsText) {
  InstallFakeEngine(EngineKind::Sapi4);
  FakeEngine().busy_answers = 2;
  EXPECT_TRUE(EngineStart(0, 0, 0, 4, ""));
  EXPECT_EQ(FakeEngine().busy_calls, 3);  // busy, busy, then free
}

TEST_F(SelectorTest, BusyPumpsTheConsoleFirst) {
  InstallFakeEngine(EngineKind::Sapi4);
  platform::msgq::PostMessage(TxCrt::ConsoleWindow(), platform::WM_CHAR, 'k', 0);
  EXPECT_FALSE(EngineBusy(0));
  EXPECT_EQ(TxCrt::KeyQueueCount(), 1);  // the key arrived while busy was asked
  EXPECT_EQ(FakeEngine().calls, std::vector<std::string>{"busy 0"});
}

}  // namespace
