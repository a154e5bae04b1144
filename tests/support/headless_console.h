// Test support: a fresh headless console (no terminal, no keys but those a test
// pushes) with the default settings, as the units that speak and play need.
#pragma once

#include <stdlib.h>

#include "console/txcrt.h"
#include "platform/paths.h"
#include "platform/program.h"

namespace test_support {

// `windir`: where TALIXA.INI is looked for ("/nonexistent": the defaults).
inline void StartHeadlessConsole(const char* windir = "/nonexistent") {
  setenv("TALIXA_WINDIR", windir, 1);
  platform::ResetPathsForTests();
  platform::ResetProgramForTests();
  TxCrt::ResetConsoleForTests();
  TxCrt::StartConsoleUnit("headless");
  TxCrt::EnsureConsole();
}

// The same on a back-end the test owns (scripted keys, key releases).
inline void StartConsoleOn(console::Backend* backend, const char* windir) {
  setenv("TALIXA_WINDIR", windir, 1);
  platform::ResetPathsForTests();
  platform::ResetProgramForTests();
  TxCrt::ResetConsoleForTests();
  TxCrt::StartConsoleUnitWith(backend);
  TxCrt::EnsureConsole();
}

}  // namespace test_support
