// Program exit: unit end routines in reverse order, terminal restore, exit code.
#include "platform/program.h"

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
  void (*restore)() = nullptr;
  std::vector<std::string> held;
  int exit_code = 0;
  bool exiting = false;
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

void SetTerminalRestorer(void (*restore)()) { State().restore = restore; }

void RestoreTerminalNow() {
  if (State().restore) State().restore();
}

void HoldForStandardError(std::string_view utf8_line) { State().held.emplace_back(utf8_line); }

void SetExitCode(int code) { State().exit_code = code; }
int ExitCode() { return State().exit_code; }

void ExitProgram() {
  ProgramState& s = State();
  if (!s.exiting) {
    s.exiting = true;
    // An end routine may itself end the program (a nested close); the guard above
    // keeps the routines from running twice.
    while (!s.ends.empty()) {
      UnitEnd e = s.ends.back();
      s.ends.pop_back();
      if (e.routine) e.routine();
    }
    RestoreTerminalNow();
    for (const std::string& line : s.held) std::fprintf(stderr, "%s\n", line.c_str());
    s.held.clear();
  }
  std::fflush(nullptr);
  std::_Exit(s.exit_code);
}

void ExitProgramWithCode(int code) {
  SetExitCode(code);
  ExitProgram();
}

void ResetProgramForTests() {
  State().ends.clear();
  State().restore = nullptr;
  State().held.clear();
  State().exit_code = 0;
  State().exiting = false;
}

}  // namespace platform
