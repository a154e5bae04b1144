// The program's signals: each becomes its message on the main thread, also when
// the main thread was busy as it came; a terminating signal ends the program even
// when the main thread never pumps again, with the code the orderly end gives.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/message_queue.h"
#include "platform/program.h"
#include "platform/signal_watch.h"

namespace {
using namespace platform;

void Say(const char* text) {
  ssize_t r = write(2, text, std::char_traits<char>::length(text));
  (void)r;
}
void Restore() { Say("[restored]"); }
void UnitEnded() { Say("[unit ended]"); }

// Busy in a call that takes no messages (signals stay blocked: nothing interrupts it).
void BusyFor(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

std::vector<Message>* g_seen = nullptr;
std::intptr_t Record(const Message& m) {
  g_seen->push_back(m);
  return 0;
}

std::intptr_t CloseOnRequest(const Message& m) {
  if (m.message == WM_CLOSE) ExitProgram();
  if (m.message == WM_KEYDOWN && m.wParam == 3) ExitProgramWithCode(255);
  return 0;
}

class SignalWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh process for each death test: the watch thread does not survive a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ResetProgramForTests();
    msgq::Start();
    msgq::ResetForTests();
    g_seen = &seen_;
  }
  void TearDown() override {
    msgq::ResetForTests();
    ResetProgramForTests();
    g_seen = nullptr;
  }
  std::vector<Message> TakeAll() {
    Message m;
    std::vector<Message> got;
    while (msgq::PeekMessage(m)) got.push_back(m);
    return got;
  }
  std::vector<Message> seen_;
};

using SignalWatchDeathTest = SignalWatchTest;

TEST_F(SignalWatchTest, ASignalTakenWhileTheMainThreadWasBusyArrivesWhenItPumps) {
  msgq::SetMainWindow(7, Record);
  kill(getpid(), SIGWINCH);
  // Busy, not pumping, until the watch thread has taken the signal off the fd.
  pollfd p{signal_watch::Fd(), POLLIN, 0};
  for (int i = 0; i < 1000 && poll(&p, 1, 0) != 0; ++i) BusyFor(10);
  ASSERT_EQ(poll(&p, 1, 0), 0) << "the watch thread took the waiting signal";
  const std::vector<Message> got = TakeAll();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, WM_SIZE);
  EXPECT_EQ(got[0].hwnd, 7u);
}

TEST_F(SignalWatchTest, TheDesignedCodes) {
  EXPECT_EQ(signal_watch::ExitCodeFor(SIGINT), 255);
  EXPECT_EQ(signal_watch::ExitCodeFor(SIGTERM), -1);
  EXPECT_EQ(signal_watch::ExitCodeFor(SIGHUP), -1);
}

// The main thread is stuck in a call that never returns to the queue: the watch
// thread ends the program with the code the orderly end would have given.
TEST_F(SignalWatchDeathTest, ATerminatingSignalEndsAStuckProgram) {
  const struct {
    int signo;
    int code_set, expected;
  } cases[] = {
      {SIGTERM, 0, 0}, {SIGTERM, 3, 3}, {SIGHUP, 0, 0}, {SIGHUP, 1, 1}, {SIGINT, 0, 255}, {SIGINT, 1, 255},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          msgq::SetMainWindow(7, CloseOnRequest);
          SetTerminalRestorer(Restore);
          SetExitCode(c.code_set);
          kill(getpid(), c.signo);
          BusyFor(30000);
          std::abort();
        },
        testing::ExitedWithCode(c.expected), "\\[restored\\]")
        << strsignal(c.signo) << " with the exit code at " << c.code_set;
  }
}

// Busy for a moment only: the close request still ends the program the orderly
// way, end routines and all.
TEST_F(SignalWatchDeathTest, ACloseTakenWhileBusyEndsTheOrderlyWay) {
  for (const int signo : {SIGTERM, SIGHUP, SIGINT}) {
    EXPECT_EXIT(
        {
          msgq::SetMainWindow(7, CloseOnRequest);
          RegisterUnitEnd("unit", UnitEnded);
          SetTerminalRestorer(Restore);
          SetExitCode(5);
          kill(getpid(), signo);
          BusyFor(300);
          for (;;) {
            msgq::WaitMessage();
            Message m;
            while (msgq::PeekMessage(m)) msgq::DispatchMessage(m);
          }
        },
        testing::ExitedWithCode(signo == SIGINT ? 255 : 5), "\\[unit ended\\]\\[restored\\]")
        << strsignal(signo);
  }
}

// Before the console's window exists a signal ends the program at once.
TEST_F(SignalWatchDeathTest, WithoutAWindowASignalEndsTheProgramWhenTaken) {
  EXPECT_EXIT(
      {
        SetExitCode(2);
        kill(getpid(), SIGTERM);
        msgq::MessageWaiting();
        std::abort();
      },
      testing::ExitedWithCode(2), "");
  EXPECT_EXIT(
      {
        kill(getpid(), SIGINT);
        msgq::MessageWaiting();
        std::abort();
      },
      testing::ExitedWithCode(255), "");
}

}  // namespace
