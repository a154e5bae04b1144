// Program exit: unit end routines in reverse order, terminal restore, exit code.
#include "platform/program.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform {
namespace {

struct UnitEnd {
  const char* unit;
  void (*routine)();
};

struct ProgramState {
  std::vector<UnitEnd> ends;
  std::atomic<void (*)()> restore{nullptr};
  std::vector<std::string> held;
  // Read by the signal watch thread, which may end the program in the main
  // thread's place.
  std::atomic<int> exit_code{0};
  std::atomic<bool> exiting{false};
};

ProgramState& State() {
  static ProgramState s;
  return s;
}

}  // namespace

void RegisterUnitEnd(const char* unit, void (*end_routine)()) {
  for (const UnitEnd& e : State().ends)
    if (std::strcmp(e.unit, unit) == 0) return;
  State().ends.push_back({unit, end_routine});
}

int RegisteredUnitCount() { return static_cast<int>(State().ends.size()); }

const char* RegisteredUnit(int index) {
  const auto& ends = State().ends;
  return index >= 0 && index < static_cast<int>(ends.size()) ? ends[index].unit : nullptr;
}

void SetTerminalRestorer(void (*restore)()) { State().restore.store(restore); }

void RestoreTerminalNow() {
  if (void (*restore)() = State().restore.load()) restore();
}

void HoldForStandardError(std::string_view utf8_line) { State().held.emplace_back(utf8_line); }

void SetExitCode(int code) { State().exit_code.store(code); }
int ExitCode() { return State().exit_code.load(); }
bool Exiting() { return State().exiting.load(); }

void ExitProgram() {
  ProgramState& s = State();
  // An end routine may itself end the program (a nested close); the flag keeps the
  // routines from running twice.
  if (!s.exiting.exchange(true)) {
    while (!s.ends.empty()) {
      UnitEnd e = s.ends.back();
      s.ends.pop_back();
      if (e.routine) e.routine();
    }
    RestoreTerminalNow();
    for (const std::string& line : s.held) std::fprintf(stderr, "%s\n", line.c_str());
    s.held.clear();
  }
  // Not fflush(nullptr): that takes the lock of every open stream, and a library's
  // thread may be holding the lock of its own socket stream in a blocking read.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(s.exit_code.load());
}

void ExitProgramWithCode(int code) {
  SetExitCode(code);
  ExitProgram();
}

void EndProgramNow(int code) {
  ProgramState& s = State();
  if (s.exiting.load() || code < 0) code = s.exit_code.load();
  RestoreTerminalNow();
  _exit(code);
}

void ResetProgramForTests() {
  State().ends.clear();
  State().restore.store(nullptr);
  State().held.clear();
  State().exit_code.store(0);
  State().exiting.store(false);
}

}  // namespace platform
