// Parsing one phoneme line.
#include "mbrola/pho_line.h"

#include "mbrola/talixa_mbrola.h"

namespace mbrola_pho {

namespace {

// Reads one line of text in a single pass and reports trouble as a Line of kind kError. ParseLine
// strips the line end, checks length and bytes, splits the rest into fields, and lets the first
// field choose between flush mark and phoneme; ParseNumber then reads the other fields. Each
// refusal builds a fresh Line, so a half-filled name or pitch list never comes out with an error.
// Nothing is kept between calls.
Line Fail(int code, std::string reason) {
  Line l;
  l.kind = Kind::kError;
  l.error = code;
  l.reason = std::move(reason);
  return l;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

// A decimal number without exponent: [+-]digits[.digits]. Independent of the
// locale, and bounded (at most 12 integer digits).
bool ParseNumber(std::string_view s, double& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  double v = 0;
  int digits = 0, int_digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    // Leading zeros count too; twelve digits still fit a double exactly.
    if (++int_digits > 12) return false;
    v = v * 10 + (s[i++] - '0');
    ++digits;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      v += (s[i++] - '0') * scale;
      scale /= 10;
      ++digits;
    }
  }
  // Refuses "", "-", "." and "1e3", but takes "5." and ".5"; value is untouched on failure.
  if (digits == 0 || i != s.size()) return false;
  value = negative ? -v : v;
  return true;
}

}  // namespace

Line ParseLine(std::string_view text) {
  // LF goes first, or the CR before it would not be last. Only one of each is taken; a further one
  // fails as a control byte.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (text.size() > TALIXA_MBR_MAX_LINE) return Fail(TALIXA_MBR_ERR_BINARY, "the line is too long");
  for (const char c : text) {
    // Where char is signed, a byte from 0x80 up would be negative and look like a control byte.
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7F)
      return Fail(TALIXA_MBR_ERR_BINARY, "the line holds control bytes");
  }
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && Blank(text[i])) ++i;
    // Only at the start of a field: "a;b" stays one name.
    if (i < text.size() && text[i] == ';') break;  // a comment runs to the end
    const std::size_t begin = i;
    while (i < text.size() && !Blank(text[i])) ++i;
    if (i > begin) fields.push_back(text.substr(begin, i - begin));
  }
  Line l;
  if (fields.empty()) {
    // Only the break at ";" leaves i short of the end.
    l.kind = i < text.size() ? Kind::kComment : Kind::kBlank;
    return l;
  }
  if (fields[0] == "#") {
    l.kind = Kind::kFlush;
    return l;
  }
  l.name = std::string(fields[0]);
  for (const char c : l.name)
    if (static_cast<unsigned char>(c) >= 0x80) return Fail(TALIXA_MBR_ERR_UNKNOWN_PHONEME, "unknown phoneme: " + l.name);
  if (fields.size() < 2) return Fail(TALIXA_MBR_ERR_SYNTAX, "no duration after " + l.name);
  if (!ParseNumber(fields[1], l.duration_ms)) return Fail(TALIXA_MBR_ERR_SYNTAX, "the duration is not a number");
  if (l.duration_ms < 0 || l.duration_ms > TALIXA_MBR_MAX_DURATION_MS)
    return Fail(TALIXA_MBR_ERR_RANGE, "the duration is out of range");
  const std::size_t values = fields.size() - 2;
  // Whole pairs are counted before the odd check: 65 values give 32 pairs and a syntax error, 66
  // give 33 and too many.
  if (values / 2 > TALIXA_MBR_MAX_PITCH_PAIRS) return Fail(TALIXA_MBR_ERR_TOO_MANY_PITCH, "too many pitch pairs");
  if (values % 2 != 0) return Fail(TALIXA_MBR_ERR_SYNTAX, "a position without a pitch");
  for (std::size_t k = 2; k < fields.size(); k += 2) {
    double position = 0, hz = 0;
    if (!ParseNumber(fields[k], position) || !ParseNumber(fields[k + 1], hz))
      return Fail(TALIXA_MBR_ERR_SYNTAX, "a pitch pair is not a number");
    if (position < 0 || position > 100 || hz <= 0 || hz > TALIXA_MBR_MAX_PITCH_HZ)
      return Fail(TALIXA_MBR_ERR_RANGE, "a pitch pair is out of range");
    l.pitch.emplace_back(position, hz);
  }
  l.kind = Kind::kPhoneme;
  return l;
}

}  // namespace mbrola_pho
