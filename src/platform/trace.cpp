// The audible-event trace file.
#include "platform/trace.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/cp1252.h"

namespace platform {
namespace {

// Appends one line per event to a file taken from TALIXA_TRACE the first time anyone asks whether
// tracing is on, unless a test has named one before. Both writers ask that first, so with no file
// they return before building a line.
struct TraceState {
  bool decided = false;
  std::FILE* file = nullptr;
};

TraceState& S() {
  static TraceState s;
  return s;
}

void Open(const char* path) {
  TraceState& s = S();
  if (s.file) std::fclose(s.file);
  // A null or empty path and a failed fopen both leave the file null, which means off; the choice
  // still counts as made, so the environment is not read again.
  s.file = (path && *path) ? std::fopen(path, "a") : nullptr;
  s.decided = true;
}

}  // namespace

bool TraceOn() {
  if (!S().decided) Open(std::getenv("TALIXA_TRACE"));
  return S().file != nullptr;
}

void Trace(std::string_view kind, std::string_view cp1252_detail) {
  if (!TraceOn()) return;
  TraceUtf8(kind, Cp1252ToUtf8(cp1252_detail));
}

void TraceUtf8(std::string_view kind, std::string_view utf8_detail) {
  if (!TraceOn()) return;
  std::string line(kind);
  if (!utf8_detail.empty()) {
    line += ' ';
    for (char c : utf8_detail) {
      if (c == '\n')
        line += "\\n";
      else if (c == '\r')
        line += "\\r";
      else
        line += c;
    }
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), S().file);
  std::fflush(S().file);  // a test reads the file while the program runs
}

void SetTraceFileForTests(std::string_view path) { Open(std::string(path).c_str()); }

}  // namespace platform
