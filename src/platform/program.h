// The one way out of the program. Units register their end routines in start-up
// order; ExitProgram runs them in reverse, restores the terminal, prints what was
// held for standard error, and exits with the program's exit code.
#pragma once

#include <string_view>

namespace platform {

// Registers a unit's end routine; routines run in reverse registration order.
// A unit registering twice keeps its first place.
void RegisterUnitEnd(const char* unit, void (*end_routine)());

// The routine that gives the terminal back (set by the console back-end). It runs
// after every unit's end routine, and also from fatal-signal handlers, so it must be
// async-signal-safe.
void SetTerminalRestorer(void (*restore)());
void RestoreTerminalNow();

// A message for a person, printed on standard error once the terminal is restored.
void HoldForStandardError(std::string_view utf8_line);

void SetExitCode(int code);
int ExitCode();

// Ends the program: unit end routines, terminal restore, held messages, exit.
[[noreturn]] void ExitProgram();
[[noreturn]] void ExitProgramWithCode(int code);

// Tests: forget every registration (does not run them).
void ResetProgramForTests();

}  // namespace platform
