// The audible-event trace: when TALIXA_TRACE names a file, every event a user
// would hear is appended to it, one line each, in order ("speak TEXT",
// "prompt NAME", "char 65", "beep", "click", "silence 250", "engine TEXT", ...),
// so that end-to-end tests can check what was heard. Off (and free) otherwise.
#pragma once

#include <string_view>

namespace platform {

// True when the trace is on (TALIXA_TRACE set when first asked, or a test set it).
bool TraceOn();
// Appends "<kind> <detail>" (or "<kind>" alone) as one line; CP1252 details are
// written as UTF-8, line breaks inside them as "\n".
void Trace(std::string_view kind, std::string_view cp1252_detail = {});
// The same for a UTF-8 detail, written as it is.
void TraceUtf8(std::string_view kind, std::string_view utf8_detail);

// Tests: trace into this file from now on (empty: off).
void SetTraceFileForTests(std::string_view path);

}  // namespace platform
