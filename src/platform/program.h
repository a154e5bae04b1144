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
// Only the program's own standard streams are flushed: another thread (a speech
// client library) may hold the lock of a stream of its own for as long as it likes.
[[noreturn]] void ExitProgram();
[[noreturn]] void ExitProgramWithCode(int code);

// True once ExitProgram has begun.
bool Exiting();

// Ends the program at once, from any thread or a signal handler, when the orderly
// end cannot finish (the main thread is stuck in a call that does not return):
// restores the terminal and exits without running the end routines. The exit code
// is the program's own once ExitProgram has begun (it is final then), else `code`;
// a negative `code` means the exit code as it stands. Async-signal-safe.
[[noreturn]] void EndProgramNow(int code);

// The units whose end routines are registered, in start order (tests).
int RegisteredUnitCount();
const char* RegisteredUnit(int index);

// Tests: forget every registration (does not run them).
void ResetProgramForTests();

}  // namespace platform
