// Names in the picker: the CP1252 form of a file-system name, the folding used
// for sorting, wildcard matching the Windows way, and packed DOS times.
#include <time.h>

#include "files/txarq.h"
#include "files/txarq_internal.h"
#include "platform/cp1252.h"

namespace txarq {

namespace {

constexpr std::uint8_t A = 'A', C = 'C', E = 'E', I = 'I', N = 'N', O = 'O', U = 'U', X = 'X', Y = 'Y';
constexpr std::uint8_t Z = 254;  // symbols fold to this

// Lower case of both sides, so that matching ignores letter case.
std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = platform::Cp1252ToLower(c);
  return out;
}

// "*" and "?" over lowered texts, backtracking to the last "*" on a mismatch.
bool GlobMatch(std::string_view name, std::string_view pattern) {
  std::size_t n = 0, p = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

// Bytes 128-143, 144-159, ... 240-255. The DOS code pages' accented letters sit
// in 128-165, the Windows code page's in 192-255.
const std::uint8_t kFoldTable[128] = {
    C, U, E, A, A, A, A, C, E, E, E, I, I, I, A, A,        // 128-143
    E, Z, Z, O, O, O, U, U, Y, O, U, Z, Z, Z, Z, Z,        // 144-159
    A, I, O, U, N, N, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z,        // 160-175
    Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z,        // 176-191
    A, A, A, A, A, A, 145, C, E, E, E, E, I, I, I, I,      // 192-207
    Z, N, O, O, O, O, O, X, Z, U, U, U, U, Y, Z, Z,        // 208-223
    A, A, A, A, A, A, 145, C, E, E, E, E, I, I, I, I,      // 224-239
    Z, N, O, O, O, O, O, X, Z, U, U, U, U, Y, Z, Z,        // 240-255
};

std::string ShownName(std::string_view fs_name) {
  // Plain ASCII names (most of them) need no conversion.
  bool ascii = true;
  for (char c : fs_name) ascii &= static_cast<std::uint8_t>(c) < 128;
  std::string shown = ascii ? std::string(fs_name) : platform::TextFileToCp1252(fs_name);
  for (char& ch : shown) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c < 32 || c == 127) ch = '?';
  }
  return shown;
}

std::uint8_t FoldChar(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 32);
  if (c >= 128) return kFoldTable[c - 128];
  return c;
}

std::string FoldName(std::string_view cp1252_name) {
  std::string out(cp1252_name);
  for (char& c : out) c = static_cast<char>(FoldChar(static_cast<std::uint8_t>(c)));
  return out;
}

bool MatchesPattern(std::string_view cp1252_name, std::string_view cp1252_pattern) {
  return detail::MatchesLoweredPattern(Lowered(cp1252_name), Lowered(cp1252_pattern));
}

namespace detail {

std::string LoweredName(std::string_view cp1252_text) { return Lowered(cp1252_text); }

bool MatchesLoweredPattern(std::string_view name, std::string_view pattern) {
  if (GlobMatch(name, pattern)) return true;
  // "name.*" also finds "name" with no extension at all, as the Windows search does.
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
         GlobMatch(name, pattern.substr(0, pattern.size() - 2));
}

}  // namespace detail

std::uint32_t DosDateTime(std::int64_t unix_seconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm tm {};
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) return (1u << 21) | (1u << 16);  // 1980-01-01 00:00
  if (tm.tm_year > 207) return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  return (static_cast<std::uint32_t>(tm.tm_year - 80) << 25) | (static_cast<std::uint32_t>(tm.tm_mon + 1) << 21) |
         (static_cast<std::uint32_t>(tm.tm_mday) << 16) | (static_cast<std::uint32_t>(tm.tm_hour) << 11) |
         (static_cast<std::uint32_t>(tm.tm_min) << 5) | static_cast<std::uint32_t>(tm.tm_sec / 2);
}

}  // namespace txarq
