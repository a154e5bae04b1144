// A speech engine for tests: records every call the selector makes and answers
// busy as scripted. Plug it in with Install(kind).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engines/txsapglb.h"

namespace txsapglb {

struct FakeEngineLog {
  std::vector<std::string> calls;  // "start 1,2,3,file", "speak TEXT", "busy 0", "silence", "close"
  std::vector<std::string> spoken;
  bool start_result = true;
  int busy_answers = 0;  // the next busy calls that answer true
  int busy_calls = 0;
  bool failed = false;  // what EngineFailed answers
};

// The fake's log (one fake for the whole program).
FakeEngineLog& FakeEngine();
// Plugs the fake in for a kind and clears its log.
void InstallFakeEngine(EngineKind kind);

}  // namespace txsapglb
