// A speech engine for tests: records every call the selector makes and answers
// busy as scripted. Plug it in with Install(kind).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engines/txsapglb.h"

namespace txsapglb {

struct FakeEngineLog {
  // "start 1,2,3,file", "speak TEXT", "speak-unicode UTF8", "speak-as-written TEXT",
  // "busy 0", "silence", "close"
  std::vector<std::string> calls;
  std::vector<std::string> spoken;
  bool start_result = true;
  int busy_answers = 0;  // the next busy calls that answer true
  int busy_calls = 0;
  bool failed = false;  // what EngineFailed answers
  void (*after_busy)() = nullptr;  // called after each busy answer (a notice the engine posts then)
};

// The fake's log (one fake for the whole program).
FakeEngineLog& FakeEngine();
// Plugs the fake in for a kind and clears its log; `unicode`: it takes UTF-8
// text too (as the SAPI engines do), else CP1252 only and with its own
// as-written operation (as Marela).
void InstallFakeEngine(EngineKind kind, bool unicode = true);

}  // namespace txsapglb
