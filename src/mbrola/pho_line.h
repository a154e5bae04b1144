// Parsing one line of the synthesizer's phoneme input: a phoneme name, its
// duration in milliseconds and pairs of position (percent of the duration) and
// pitch (Hz); ";" begins a comment, "#" is the flush mark, blank lines say
// nothing. Bounds make a hostile line fail, never allocate without end.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mbrola_pho {

enum class Kind { kBlank, kComment, kFlush, kPhoneme, kError };

struct Line {
  Kind kind = Kind::kBlank;
  std::string name;
  double duration_ms = 0;
  std::vector<std::pair<double, double>> pitch;  // (position %, Hz), as written
  int error = 0;          // one of the TALIXA_MBR_ERR_ codes when kind is kError
  std::string reason;     // English, for lastErrorStr_MBR
};

// Parses one line; a final LF or CR LF is not part of it.
Line ParseLine(std::string_view text);

}  // namespace mbrola_pho
