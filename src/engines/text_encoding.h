// How a text handed to an engine's platform is encoded: the suite's CP1252, or
// the UTF-8 of a presentation's own text (other alphabets), which the platforms
// hand on to the synthesizer as it is.
#pragma once

#include <cstdint>

namespace engines {

enum class TextEncoding : std::uint8_t { kCp1252, kUtf8 };

}  // namespace engines
