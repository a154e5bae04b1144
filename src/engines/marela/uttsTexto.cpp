// Helpers shared by the Marela text side's units.
#include "engines/marela/uttsTexto.h"

#include <algorithm>

#include "platform/cp1252.h"
#include "platform/fileops.h"

namespace uttsTexto {

// An empty file gives true with no lines, and a final line end adds no empty line: "a\r\n\nb\n"
// gives "a", "" and "b".
bool ReadDataLines(const std::string& path, Lines& lines, std::size_t max_line, std::size_t max_lines,
                   std::size_t max_bytes) {
  lines.clear();
  std::string raw;
  // The list is already cleared here, so a failed read leaves no lines from an earlier call.
  if (!platform::IsRegularFile(path) || !platform::ReadWholeFile(path, raw, max_bytes)) return false;
  const std::string text = platform::TextFileToCp1252(raw);
  std::size_t start = 0;
  while (start < text.size() && lines.size() < max_lines) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t stop = end;
    // The guard keeps an empty line from looking at the byte before its own start.
    if (stop > start && text[stop - 1] == '\r') --stop;
    // A CP1252 character is one byte, so the cut never splits one. The next start follows `end`,
    // so the excess is dropped and doesn't become a line.
    lines.emplace_back(text, start, std::min(stop - start, max_line));
    start = end + 1;
  }
  return true;
}

std::string Trim(std::string_view text) {
  // Codes are compared unsigned; as signed chars, accented letters would be negative and trimmed
  // away.
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return std::string(text.substr(begin, end - begin));
}

char ToUpper(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 32);
  switch (b) {
    case 0x9A: return static_cast<char>(0x8A);  // š
    case 0x9C: return static_cast<char>(0x8C);  // œ
    case 0x9E: return static_cast<char>(0x8E);  // ž
    // Subtracting 32 would turn ÿ into ß (0xDF), hence its own case.
    case 0xFF: return static_cast<char>(0x9F);  // ÿ
    default: return c;
  }
}

std::string ToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToUpper(c);
  return out;
}

char ToLower(char c) { return platform::Cp1252ToLower(c); }

std::string ToLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToLower(c);
  return out;
}

bool IsLetter(char c) {
  const auto b = static_cast<unsigned char>(c);
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
  // Setting bit 0x20 folds both cases together: É (0xC9) becomes 0xE9, which é already is.
  switch (b | 0x20) {  // the lower-case form of À-Þ
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE7: case 0xE9: case 0xEA: case 0xEC:
    case 0xED: case 0xF1: case 0xF3: case 0xF4: case 0xF5: case 0xF9: case 0xFA: case 0xFC:
      return b >= 0xC0;
    default:
      return false;
  }
}

}  // namespace uttsTexto
