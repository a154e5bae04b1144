// Legacy presentation files (.ppt, .pps, .sxi) converted to Office Open XML by
// LibreOffice, run as `soffice` with an argument vector (never a shell), in a
// process group of its own, with a private profile directory and a temporary
// output directory, both removed afterwards, and a time-out after which the
// converter is killed. A close request (SIGTERM, SIGHUP) that arrives during the
// conversion stops it at once; so does any end of the program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace presentation {

struct OfficeConverter {
  // The program; empty: "soffice" searched in PATH.
  std::string program;
  std::uint64_t timeout_ms = 120000;
};

// The converter used by OpenPresentation (tests point it at a missing program).
void SetOfficeConverter(OfficeConverter converter);
const OfficeConverter& CurrentOfficeConverter();

// Called while LibreOffice converts a file: with 0 when it has started, then with
// the whole seconds waited, once a second, until it ends. It runs inside the wait
// (which goes on handling messages); empty: nothing is called.
using ConversionProgress = std::function<void(int seconds)>;
void SetConversionProgress(ConversionProgress progress);

}  // namespace presentation
