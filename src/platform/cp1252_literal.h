// Compile-time CP1252 text: "Fim da apresentação"_cp1252 turns a UTF-8 source
// literal into CP1252 bytes while compiling. A character CP1252 cannot hold, or
// invalid UTF-8, stops the build. The result is a std::string_view over bytes with
// static storage (followed by a NUL, so .data() also serves C-style callers).
#pragma once

#include <cstddef>
#include <string_view>

// Ordinary string literals must be UTF-8 (the default of g++ and clang++).
static_assert(sizeof("\u00E3") == 3, "compile with a UTF-8 execution character set");

namespace platform {
namespace cp1252_detail {

// Unicode code points of the CP1252 bytes 0x80-0x9F; 0 where CP1252 leaves the
// byte undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
inline constexpr char32_t kHighBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The CP1252 byte that holds exactly this code point, or -1 when none does.
// The C1 controls U+0080-U+009F have no CP1252 character.
constexpr int ExactCp1252Byte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  if (cp < 0x100) return -1;
  for (int i = 0; i < 32; ++i) {
    if (kHighBlock[i] == cp) return 0x80 + i;
  }
  return -1;
}

// One step of UTF-8 decoding: a code point and its length, or, for invalid input,
// the length of the maximal ill-formed subpart (never 0), so that each bad subpart
// is skipped as one unit. Overlong forms, surrogates and values past U+10FFFF are
// invalid.
struct Utf8Step {
  char32_t cp;
  std::size_t length;
  bool valid;
};

constexpr Utf8Step DecodeUtf8(std::string_view text, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) return {b0, 1, true};
  if (b0 < 0xC2 || b0 > 0xF4) return {0, 1, false};
  std::size_t need = 0;
  char32_t cp = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 < 0xE0) {
    need = 1;
    cp = b0 & 0x1Fu;
  } else if (b0 < 0xF0) {
    need = 2;
    cp = b0 & 0x0Fu;
    if (b0 == 0xE0) lo = 0xA0;  // overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else {
    need = 3;
    cp = b0 & 0x07u;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // past U+10FFFF
  }
  std::size_t n = 1;
  for (std::size_t k = 0; k < need; ++k) {
    if (i + n >= text.size()) return {0, n, false};
    const auto b = static_cast<unsigned char>(text[i + n]);
    if (b < lo || b > hi) return {0, n, false};
    cp = (cp << 6) | (b & 0x3Fu);
    ++n;
    lo = 0x80;
    hi = 0xBF;
  }
  return {cp, n, true};
}

// True when the text is valid UTF-8 and every character has a CP1252 byte.
constexpr bool HoldsOnlyCp1252(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Step step = DecodeUtf8(utf8, i);
    if (!step.valid || ExactCp1252Byte(step.cp) < 0) return false;
    i += step.length;
  }
  return true;
}

// Not constexpr on purpose: reaching it during constant evaluation stops the
// build, and its name is what the compiler reports.
inline void LiteralHoldsInvalidUtf8OrACharacterOutsideCp1252() {}

consteval std::size_t Cp1252Length(std::string_view utf8) {
  if (!HoldsOnlyCp1252(utf8)) LiteralHoldsInvalidUtf8OrACharacterOutsideCp1252();
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size(); i += DecodeUtf8(utf8, i).length) ++n;
  return n;
}

// The source literal as a structural type, so it can be a template argument.
template <std::size_t N>
struct Utf8Literal {
  char text[N] = {};
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

template <std::size_t M>
struct Cp1252Bytes {
  char bytes[M + 1] = {};
};

template <std::size_t M>
consteval Cp1252Bytes<M> EncodeCp1252(std::string_view utf8) {
  Cp1252Bytes<M> out;
  std::size_t n = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Step step = DecodeUtf8(utf8, i);
    out.bytes[n++] = static_cast<char>(ExactCp1252Byte(step.cp));
    i += step.length;
  }
  return out;
}

// One object per distinct literal, with static storage: views never dangle.
template <Utf8Literal S>
inline constexpr auto kConverted = EncodeCp1252<Cp1252Length(S.view())>(S.view());

}  // namespace cp1252_detail

namespace literals {

template <cp1252_detail::Utf8Literal S>
consteval std::string_view operator""_cp1252() {
  constexpr const auto& converted = cp1252_detail::kConverted<S>;
  return {converted.bytes, sizeof(converted.bytes) - 1};
}

}  // namespace literals
}  // namespace platform
