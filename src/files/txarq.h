// txarq: the talking file picker. The user types a name or a pattern on a talking
// input line; a plain name ends the choice at once, while a pattern (or a line
// left with another key) opens a coloured list of the matching files that is read
// aloud as the user moves through it. Names are the file system's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace txarq {

// The whole dialogue: the input line, then the list when asked for. Returns the
// chosen file name, or empty when the user gives up.
std::string ChooseFile(std::int32_t rows, std::string_view default_mask);

}  // namespace txarq
