// The program's end: the units' end routines in reverse start order, the terminal
// restored after them, held messages last, the exit code; the forced end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/program.h"

namespace {
using namespace platform;

void Say(const char* text) {
  ssize_t r = write(2, text, std::char_traits<char>::length(text));
  (void)r;
}

void EndA() { Say("[end A]"); }
void EndB() { Say("[end B]"); }
void EndC() { Say("[end C]"); }
void EndNested() {
  Say("[end nested]");
  ExitProgramWithCode(9);  // a unit that closes the program again from its end
}
void Restore() { Say("[restored]"); }

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramForTests(); }
  void TearDown() override { ResetProgramForTests(); }
};

using ProgramDeathTest = ProgramTest;

TEST_F(ProgramTest, UnitsAreKeptInStartOrderAndOnceEach) {
  RegisterUnitEnd("A", EndA);
  RegisterUnitEnd("B", EndB);
  RegisterUnitEnd("A", EndC);  // a second start keeps the first place and routine
  ASSERT_EQ(RegisteredUnitCount(), 2);
  EXPECT_STREQ(RegisteredUnit(0), "A");
  EXPECT_STREQ(RegisteredUnit(1), "B");
  EXPECT_EQ(RegisteredUnit(2), nullptr);
}

TEST_F(ProgramDeathTest, UnitsEndInReverseThenTheTerminalThenHeldMessages) {
  EXPECT_EXIT(
      {
        RegisterUnitEnd("A", EndA);
        RegisterUnitEnd("B", EndB);
        RegisterUnitEnd("C", EndC);
        SetTerminalRestorer(Restore);
        HoldForStandardError("held line");
        ExitProgramWithCode(4);
      },
      testing::ExitedWithCode(4), "\\[end C\\]\\[end B\\]\\[end A\\]\\[restored\\]held line");
}

TEST_F(ProgramDeathTest, AnEndRoutineThatEndsTheProgramAgainRunsNothingTwice) {
  EXPECT_EXIT(
      {
        RegisterUnitEnd("A", EndA);
        RegisterUnitEnd("nested", EndNested);
        SetTerminalRestorer(Restore);
        ExitProgram();
      },
      testing::ExitedWithCode(9), "^\\[end nested\\]$");
}

// Another thread (a speech client library reading its socket) holds the lock of a
// stream of its own: the end flushes only the program's streams and does not wait.
TEST_F(ProgramDeathTest, TheEndDoesNotWaitForAStreamAnotherThreadHolds) {
  EXPECT_EXIT(
      {
        alarm(10);  // a hung end dies of SIGALRM instead
        std::FILE* other = std::tmpfile();
        std::fputs("unflushed", other);
        std::atomic<bool> held{false};
        std::thread([other, &held] {
          flockfile(other);
          held = true;
          pause();
        }).detach();
        while (!held) std::this_thread::yield();
        ExitProgramWithCode(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(ProgramDeathTest, TheForcedEndRestoresAndTakesTheCodeAsItStands) {
  const struct {
    const char* name;
    bool exiting;
    int code_set, code_given, expected;
  } cases[] = {
      {"before the orderly end: the code given", false, 3, 255, 255},
      {"a negative code: the code as it stands", false, 3, -1, 3},
      {"once the orderly end began: its code", true, 3, 255, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          SetTerminalRestorer(Restore);
          SetExitCode(c.code_set);
          if (c.exiting) {
            // The orderly end is stuck in an end routine: the forced end comes from
            // another thread.
            RegisterUnitEnd("stuck", [] {
              std::thread([] { EndProgramNow(255); }).join();
            });
            ExitProgram();
          }
          EndProgramNow(c.code_given);
        },
        testing::ExitedWithCode(c.expected), "\\[restored\\]")
        << c.name;
  }
}

}  // namespace
