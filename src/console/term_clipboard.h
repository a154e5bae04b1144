// The system clipboard as a terminal program reaches it: set through the terminal
// (OSC 52, base64), read through the desktop's clipboard tools (wl-paste, xclip)
// when there is a desktop session.
#pragma once

#include <string>
#include <string_view>

namespace term_clipboard {

// Standard base64 of `in`, with padding.
std::string Base64(std::string_view in);

// Reads the desktop's clipboard (UTF-8) into `utf8`; false when there is no
// desktop session, no tool, or the tool failed or took over a second.
bool ReadSystemClipboard(std::string& utf8);

}  // namespace term_clipboard
