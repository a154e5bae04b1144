// The translator's fixed tables: the character classes and the accent table that
// turns codes 128-255 (Windows ANSI and DOS code page letters alike) into plain
// letters followed by accent marks.
#include <array>

#include "synth/txtradut_internal.h"

namespace txTradut {
namespace {

// Sorts characters into the classes that word cutting, stress marking and the rules test, and
// spells codes from 128 up in plain characters. The classes are searches in short literal strings,
// so they need no set-up and hold no state. The accent table is worked out at compile time, and
// its views point at string literals, which stay valid for the whole run.
constexpr bool In(unsigned char c, std::string_view set) { return set.find(static_cast<char>(c)) != set.npos; }

// The accent marks: ' acute, ` grave, ^ circumflex, ~ tilde, " diaeresis.
constexpr std::array<std::string_view, 128> BuildAccentTable() {
  // Codes not set below keep an empty view; NormaliseText takes that as unreadable.
  std::array<std::string_view, 128> t{};
  auto set = [&t](std::initializer_list<int> codes, std::string_view r) {
    // Codes are stored less 0x80: 0xE1 goes to place 0x61.
    for (int c : codes) t[c - 0x80] = r;
  };
  set({0x86, 0x8F, 0xA0, 0xC1, 0xE1}, "a'");
  set({0x85, 0xC0, 0xE0}, "a`");
  set({0x83, 0xC2, 0xE2}, "a^");
  set({0x84, 0x8E, 0xC3, 0xC4, 0xE3, 0xE4}, "a~");
  set({0xC5, 0xE5}, "a");
  set({0x91, 0xC6, 0xE6}, "ae");
  set({0x82, 0x90, 0xC9, 0xE9}, "e'");
  set({0x8A, 0xC8, 0xE8}, "e`");
  set({0x88, 0xCA, 0xEA}, "e^");
  set({0x89, 0xCB, 0xEB}, "e\"");
  set({0xA1, 0xCD, 0xED}, "i'");
  set({0x8D, 0xCC, 0xEC}, "i`");
  set({0x8C, 0xCE, 0xEE}, "i^");
  set({0x8B, 0xCF, 0xEF}, "i\"");
  set({0xA2, 0xD3, 0xF3}, "o'");
  set({0x95, 0xD2, 0xD6, 0xF2, 0xF6}, "o`");
  set({0x93, 0xD4, 0xF4}, "o^");
  set({0x94, 0x99, 0xD5, 0xF5}, "o~");
  set({0xA3, 0xDA, 0xFA}, "u'");
  set({0x97, 0xD9, 0xF9}, "u`");
  set({0x96, 0xDB, 0xFB}, "u^");
  set({0x81, 0x9A}, "u\"");
  set({0xDC, 0xFC}, "u");
  set({0x98}, "y-");
  set({0xA4, 0xA5, 0xD1, 0xF1}, "nh");
  set({0x80, 0x87, 0xC7, 0xE7}, "ss");
  set({0x92}, "-");
  set({0xD7, 0xF7}, "x");
  set({0xD8, 0xF8}, "0");
  set({0xA7}, "\xA7");
  set({0xAB}, "\xAA");
  set({0xBB}, "\xBA");
  set({0xA8, 0xBF}, "?");
  set({0xAD}, "!");
  set({0xAE, 0xAF}, "\"");
  return t;
}

constexpr std::array<std::string_view, 128> kAccentTable = BuildAccentTable();

}  // namespace

// Codes below 0x80 also give an empty view, so a caller has to test the range first to tell them
// from unreadable ones.
std::string_view AccentTable(unsigned char code) { return code >= 0x80 ? kAccentTable[code - 0x80] : std::string_view(); }

bool IsVowel(unsigned char c) { return In(c, "AEIOUaeiou"); }
// w and y count as consonants here, so a lone w or y that NormaliseText leaves alone is spelled.
bool IsConsonant(unsigned char c) { return In(c, "BCDFGHJKLMNPQRSTVWXYZbcdfghjklmnpqrstvwxyz"); }
bool IsLetter(unsigned char c) { return IsVowel(c) || IsConsonant(c); }
bool IsAccentMark(unsigned char c) { return In(c, "\"'^`~"); }
bool IsWordChar(unsigned char c) { return IsLetter(c) || IsAccentMark(c); }
bool IsPauseChar(unsigned char c) { return In(c, " !,.:;?"); }
bool IsGOrQ(unsigned char c) { return c == 'g' || c == 'q'; }
// The letter u is in neither this class nor IsBackVowel, so a rule symbol built on either does not
// accept it.
bool IsFrontVowel(unsigned char c) { return In(c, "EIei"); }
bool IsBackVowel(unsigned char c) { return In(c, "AOao"); }

}  // namespace txTradut
