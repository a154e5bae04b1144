// The bridge's JSON lines: a small reader of one object's top-level scalar
// members and the writing of texts.
#include <cstdlib>

#include "presentation/office_bridge.h"

namespace presentation::office {

namespace {

// Moves `i` past JSON's four blank characters and stops at `s.size()`, so callers must test `i`
// against the size again before they read `s[i]`.
void SkipBlanks(std::string_view s, std::size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
}

// Encodes one code point in one to four bytes: the lead byte carries the length mark and the top
// bits, each later byte six more bits. Code 0xE9 falls in the second case and gives C3 A9.
// Surrogates must be gone by now, which ReadString sees to.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Reads exactly four hex digits and leaves moving the index to the caller. On failure `value` may
// hold a partial result, so it counts only when true is returned.
bool Hex4(std::string_view s, std::size_t at, unsigned& value) {
  if (at + 4 > s.size()) return false;
  value = 0;
  for (std::size_t k = at; k < at + 4; ++k) {
    const char c = s[k];
    value <<= 4;
    if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
    else return false;
  }
  return true;
}

// A string literal at s[i] (the opening quote); false when malformed.
bool ReadString(std::string_view s, std::size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '"') return false;
  ++i;
  while (i < s.size()) {
    const char c = s[i++];
    // The closing quote is consumed, so `i` stands just after the literal; running out of text
    // before it is the failure at the end.
    if (c == '"') return true;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i >= s.size()) return false;
    const char e = s[i++];
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'u': {
        unsigned code = 0;
        if (!Hex4(s, i, code)) return false;
        i += 4;
        // A character above U+FFFF comes as two escapes. D83D then DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. If the second is no low surrogate, `i` stays before it and the
        // loop reads it as an escape of its own.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < s.size() && s[i] == '\\' && s[i + 1] == 'u') {
          unsigned low = 0;
          if (Hex4(s, i + 2, low) && low >= 0xDC00 && low < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
          }
        }
        // A surrogate left without its partner has no UTF-8 form, so the replacement character
        // stands in for it.
        if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;
        AppendUtf8(out, code);
        break;
      }
      // Covers the escaped quote, backslash and slash, which stand for themselves; an unknown
      // escape likewise yields its letter.
      default: out += e;
    }
  }
  return false;
}

// Skips a value (nested objects and arrays counted, with a bound on depth).
bool SkipValue(std::string_view s, std::size_t& i) {
  int depth = 0;
  do {
    SkipBlanks(s, i);
    if (i >= s.size()) return false;
    const char c = s[i];
    if (c == '"') {
      // Strings go through ReadString because a brace or bracket inside one must not change the
      // depth.
      std::string ignored;
      if (!ReadString(s, i, ignored)) return false;
    } else if (c == '{' || c == '[') {
      if (++depth > 64) return false;
      ++i;
    } else if (c == '}' || c == ']') {
      if (--depth < 0) return false;
      ++i;
    } else {
      ++i;  // commas, colons, the letters of numbers and words
    }
  } while (depth > 0);
  return true;
}

}  // namespace

std::string JsonLine::Text(std::string_view name) const {
  const auto found = members.find(std::string(name));
  return found == members.end() ? std::string() : found->second;
}

long long JsonLine::Number(std::string_view name, long long fallback) const {
  const auto found = members.find(std::string(name));
  if (found == members.end() || found->second.empty()) return fallback;
  char* end = nullptr;
  // A fraction is cut off: "12.7" stops at the dot and gives 12. Text that stops at another
  // character, such as "1e3" or "12 ms", gives the fallback.
  const long long value = std::strtoll(found->second.c_str(), &end, 10);
  return end != nullptr && (*end == '\0' || *end == '.') ? value : fallback;
}

bool JsonLine::Truth(std::string_view name) const { return Text(name) == "true"; }

// Walks name, colon and value in turn, and drops members already gathered as soon as the form
// breaks, so a caller gets no half-read line. A repeated name keeps its last value, and text after
// the closing brace is not looked at.
JsonLine ParseJsonLine(std::string_view s) {
  JsonLine line;
  std::size_t i = 0;
  SkipBlanks(s, i);
  if (i >= s.size() || s[i] != '{') return {};
  ++i;
  for (;;) {
    SkipBlanks(s, i);
    if (i < s.size() && s[i] == '}') return line;
    std::string name;
    if (!ReadString(s, i, name)) return {};
    SkipBlanks(s, i);
    if (i >= s.size() || s[i] != ':') return {};
    ++i;
    SkipBlanks(s, i);
    if (i >= s.size()) return {};
    if (s[i] == '"') {
      std::string value;
      if (!ReadString(s, i, value)) return {};
      line.members[name] = std::move(value);
    } else if (s[i] == '{' || s[i] == '[') {
      if (!SkipValue(s, i)) return {};
    } else {
      // A number or word is kept as its raw characters up to a comma, brace or space, without
      // checking that it is valid JSON; Number and Truth interpret it later.
      const std::size_t start = i;
      while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ' ') ++i;
      line.members[name] = std::string(s.substr(start, i - start));
    }
    SkipBlanks(s, i);
    if (i < s.size() && s[i] == ',') {
      ++i;
      continue;
    }
    if (i < s.size() && s[i] == '}') return line;
    return {};
  }
}

std::string JsonText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char c : bytes) {
    // High digit first, two digits a byte: the bytes C3 A9 become "c3a9".
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

}  // namespace presentation::office
