// libFuzzer harness for the text normalisation for speech: the input is split at
// its first NUL byte into an abbreviations file and a text. The text is
// normalised and then preprocessed as the Marela voice does. Checks that the
// output stays within its bound (kMaxGrowth per byte, plus an expansion per dot).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "engines/marela/uttsNormaliza.h"
#include "engines/marela/uttsPreproc.h"

namespace {

std::string TempName() {
  char tmpl[] = "/tmp/kelbris-normaliza-fuzz-XXXXXX";
  const int fd = mkstemp(tmpl);
  close(fd);
  return tmpl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file = TempName();
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = in.find('\0');
  const std::string_view abbreviations = nul == std::string_view::npos ? std::string_view() : in.substr(0, nul);
  const std::string_view text = nul == std::string_view::npos ? in : in.substr(nul + 1);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << abbreviations;
  uttsPreproc::AbbreviationTable table;
  if (!uttsPreproc::ReadAbbreviations(file, table)) __builtin_trap();
  const std::string out = uttsNormaliza::NormalizeForSpeech(text, table);
  const auto dots = static_cast<std::size_t>(std::count(text.begin(), text.end(), '.'));
  if (out.size() > text.size() * uttsNormaliza::kMaxGrowth + dots * uttsPreproc::kMaxExpansion) __builtin_trap();
  const std::string preprocessed = uttsPreproc::PreprocessText(out);
  (void)preprocessed;
  return 0;
}
