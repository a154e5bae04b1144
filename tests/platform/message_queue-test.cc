// The message queue: posting from other threads and from the audio path, waiting,
// deadlines on a clock the test moves, the key hook.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/message_queue.h"

namespace {
using namespace platform;

// Messages posted to the queue are taken out with PeekMessage and handed by DispatchMessage to the
// main window's procedure, here Record, which stores them for the test to inspect. Record is a
// plain function with no context argument, so it reaches the current fixture through this global.
// The queue and the clock are global too, which is why both SetUp and TearDown reset the queue and
// TearDown brings back the real clock.
std::vector<Message>* g_seen = nullptr;
std::intptr_t Record(const Message& m) {
  g_seen->push_back(m);
  return 0;
}

class MessageQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    msgq::Start();
    msgq::ResetForTests();
    g_seen = &seen_;
    // Ties handle 7 to Record, so messages posted to 7 end up in seen_. It follows the reset, so
    // the window is set on a fresh queue.
    msgq::SetMainWindow(7, Record);
  }
  void TearDown() override {
    msgq::ResetForTests();
    UseRealMonotonicClock();
    // seen_ dies with the fixture, so the pointer must not outlast it.
    g_seen = nullptr;
  }
  void PumpAll() {
    Message m;
    while (msgq::PeekMessage(m)) msgq::DispatchMessage(m);
  }
  std::vector<Message> seen_;
};

TEST_F(MessageQueueTest, WaitMessageSleepsUntilAnotherThreadPosts) {
  std::thread poster([] {
    // The pause gives the main thread time to be waiting before the post arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    msgq::PostMessage(7, WakeMessage, 1, 2);
  });
  const std::uint64_t start = MonotonicMs();
  msgq::WaitMessage();
  poster.join();
  EXPECT_GE(MonotonicMs() - start, 40u);
  // Waiting does not take the message out; it is still queued and is collected here.
  PumpAll();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].message, WakeMessage);
  EXPECT_EQ(seen_[0].wParam, 1u);
  EXPECT_EQ(seen_[0].lParam, 2);
}

TEST_F(MessageQueueTest, MessagesKeepTheirOrderAndThreadMessagesAreNotDispatched) {
  msgq::PostMessage(7, WM_USER + 1, 0, 0);
  // Handle 0 names no window. PumpAll takes this message out like the others, but it never reaches
  // Record, so two of the three are seen.
  msgq::PostMessage(0, WM_USER + 2, 0, 0);
  msgq::PostMessage(7, WM_USER + 3, 0, 0);
  PumpAll();
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].message, WM_USER + 1);
  EXPECT_EQ(seen_[1].message, WM_USER + 3);
}

TEST_F(MessageQueueTest, TheAudioRingRefusesWhenFullAndLosesNothing) {
  // The counter also serves as each message's lParam, so the accepted ones are numbered from 0 and
  // a lost or reordered one shows up below. Nothing drains the ring meanwhile, so the loop ends
  // when it is full.
  int accepted = 0;
  while (msgq::PostFromAudio(7, MM_WOM_DONE, 0, accepted)) ++accepted;
  EXPECT_GT(accepted, 0);
  PumpAll();
  ASSERT_EQ(static_cast<int>(seen_.size()), accepted);
  for (int i = 0; i < accepted; ++i) EXPECT_EQ(seen_[static_cast<std::size_t>(i)].lParam, i);
  EXPECT_TRUE(msgq::PostFromAudio(7, MM_WOM_DONE, 0, 0));  // room again
}

TEST_F(MessageQueueTest, DeadlinesFireWhenTheClockReachesThem) {
  // The manual clock goes from 1000 to 1050, 1150 and 1250. The first deadline fires at exactly
  // 1050, so reaching the time is enough; the second, for 1200, is cancelled before the clock
  // passes it.
  UseManualMonotonicClock(1000);
  static int fired;
  // The counter is static so that a lambda without captures can use it, and therefore needs
  // resetting whenever the test is repeated.
  fired = 0;
  const int id = msgq::SetDeadline(1050, [](void*) { ++fired; }, nullptr);
  ASSERT_GE(id, 0);
  // Called for its side effect: looking at the queue is what runs deadlines that are due.
  msgq::MessageWaiting();
  EXPECT_EQ(fired, 0);
  AdvanceMs(50);
  msgq::MessageWaiting();
  EXPECT_EQ(fired, 1);
  AdvanceMs(100);
  msgq::MessageWaiting();
  EXPECT_EQ(fired, 1);  // once only
  const int again = msgq::SetDeadline(1200, [](void*) { ++fired; }, nullptr);
  msgq::CancelDeadline(again);
  AdvanceMs(100);
  msgq::MessageWaiting();
  EXPECT_EQ(fired, 1);  // a cancelled deadline never fires
}

TEST_F(MessageQueueTest, ADeadlineEndsAWaitEvenWhenItPostsNothing) {
  static bool fired;
  fired = false;
  msgq::SetDeadline(MonotonicMs() + 20, [](void*) { fired = true; }, nullptr);
  // The callback posts nothing, so no message can end this wait; a wait that slept again after
  // running the deadline would hang here.
  msgq::WaitMessage();  // must return once the deadline ran
  EXPECT_TRUE(fired);
  // What a deadline posts is seen by the same look at the queue.
  msgq::SetDeadline(MonotonicMs(), [](void*) { msgq::PostMessage(7, WM_USER + 5, 0, 0); }, nullptr);
  Message m;
  // The deadline is already due when set, so PeekMessage has to run it before deciding whether the
  // queue is empty.
  ASSERT_TRUE(msgq::PeekMessage(m));
  EXPECT_EQ(m.message, WM_USER + 5);
}

TEST_F(MessageQueueTest, TheKeyHookSeesKeysBeforeTheWindow) {
  static int hooked;
  hooked = 0;
  auto hook = [](const Message& m, void*) {
    ++hooked;
    // Returning true swallows the key, and false lets it go on to the window.
    return m.wParam == ' ';  // takes the space bar only
  };
  msgq::InstallKeyHook(hook, nullptr);
  msgq::PostMessage(7, WM_KEYDOWN, ' ', 0);
  msgq::PostMessage(7, WM_KEYDOWN, 'A', 0);
  msgq::PostMessage(7, WM_USER, ' ', 0);  // not a key: the hook never sees it
  PumpAll();
  // The hook saw the space and the "A". Record got the "A" and the WM_USER message, whose wParam
  // is a space but which is no key.
  EXPECT_EQ(hooked, 2);
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].wParam, static_cast<std::uintptr_t>('A'));
  msgq::RemoveKeyHook(hook);
  msgq::PostMessage(7, WM_KEYDOWN, ' ', 0);
  PumpAll();
  // With the hook gone, the same space key now reaches the window as the third message.
  EXPECT_EQ(seen_.size(), 3u);
}

}  // namespace
