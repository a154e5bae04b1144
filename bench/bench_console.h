// A console for benchmarks: a back-end that draws nothing, and the standard
// streams left alone (the benchmark's report goes to standard output).
#pragma once

#include <cstdlib>

#include "console/console_backend.h"
#include "console/txcrt.h"
#include "platform/paths.h"

namespace bench {

class QuietBackend : public console::Backend {
 public:
  const char* Name() const override { return "quiet"; }
};

inline void StartQuietConsole() {
  static QuietBackend backend;
  setenv("TALIXA_WINDIR", "/nonexistent", 1);
  platform::ResetPathsForTests();
  TxCrt::ResetConsoleForTests();
  TxCrt::StartConsoleUnitWith(&backend);
  TxCrt::EnsureConsole();
}

}  // namespace bench
