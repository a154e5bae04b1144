// Tests of the CP1252 conversions: best fit from Unicode, CP1252 -> UTF-8 checked
// against glibc's iconv, case folding checked against towlower, and the
// compile-time literal.
#include "platform/cp1252.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <string>
#include <string_view>

#include "platform/cp1252_literal.h"

namespace platform {
namespace {

using namespace literals;

// Text is pushed through the conversions between UTF-8 and CP1252 and compared with hand-written
// tables, with the C library's iconv and towlower, and with a second encoder kept here. Two kinds
// of conversion are kept apart: the best fit used at run time, which never yields bytes 80-9F, and
// the exact one behind the compile-time literal, which does. Results are mostly compared as hex,
// so that a failure shows the bytes even when they are not printable UTF-8.
std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xE7 would be negative and the shift would give a
    // negative index. As unsigned it splits into 14 and 7, printed as "E7".
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// UTF-8 of one code point, encoded here apart from the code under test.
std::string Utf8Of(char32_t cp) {
  // For U+20AC the three-byte branch gives 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, that is E2 82 AC.
  // Surrogates and values past U+10FFFF are not refused here, so the caller has to leave them out.
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// One row of input and expected bytes. Some tests reuse it for other results, so the last field is
// not always CP1252. The views point at string literals, which live as long as the program.
struct FitCase {
  const char* what;
  std::string_view utf8;
  std::string_view cp1252;
};

TEST(Utf8ToCp1252, BestFit) {
  // Some literals are cut in two, as in "\xAB" "cita", because a hex escape swallows every hex
  // digit after it and would take the "c" as well. Where a letter carries two marks, the one
  // CP1252 can show is kept: U+1EBF, an e with circumflex and acute, becomes EA.
  const FitCase cases[] = {
      {"plain Portuguese", "Ação é três", "A\xE7\xE3o \xE9 tr\xEAs"},
      {"curly double quotes", "\u201COl\u00E1\u201D \u201E\u201F \u2033", "\"Ol\xE1\" \"\" \""},
      {"curly single quotes", "\u2018a\u2019 \u201Ab\u201B \u2032 \u2039\u203A", "'a' 'b' ' ''"},
      {"guillemets stay", "\u00ABcita\u00E7\u00E3o\u00BB", "\xAB" "cita\xE7\xE3o\xBB"},
      {"dashes and minus", "a\u2010b\u2011c\u2012d\u2013e\u2014f\u2015g\u2212h", "a-b-c-d-e-f-g-h"},
      {"ellipsis", "Fim\u2026", "Fim..."},
      {"bullets", "\u2022a\u2023b\u25CFc\u25AAd\u25E6e\u2043f\u2219g", " a b c d e f g"},
      {"euro", "10 \u20AC", "10 euro"},
      {"trade mark, daggers, per mille", "X\u2122 \u2020\u2021\u2030", "XTM    "},
      {"modifier circumflex and tilde", "\u02C6\u02DC", "^~"},
      {"letters CP1252 keeps at 80-9F", "\u0160\u0161\u017D\u017E\u0152\u0153\u0178\u0192",
       "SsZzOEoeYf"},
      {"Vietnamese keeps the mark CP1252 has", "Ti\u1EBFng Vi\u1EC7t \u1EA5 \u1EC5 \u1EF1 \u1EAF",
       "Ti\xEAng Vi\xEAt \xE2 \xEA u \xE1"},
      {"Latin Extended-A", "\u0141\u00F3d\u017A \u0105\u0119\u0107\u0144\u015B\u017C \u011F\u015F\u0163\u016F",
       "L\xF3" "dz aecnsz gstu"},
      {"double acute reads as diaeresis", "\u0150\u0151\u0170\u0171", "\xD6\xF6\xDC\xFC"},
      {"Latin Extended-B", "\u01CE\u01D8\u01FC\u01FF\u0219\u021B\u01C6", "a\xFC\xC6\xF8stdz"},
      {"non-breaking space stays", "a\u00A0b", "a\xA0" "b"},
      {"C1 controls", "\u0080\u0085\u009F", "   "},
      {"fullwidth ASCII", "\uFF21\uFF22\uFF11\uFF01\uFF5E", "AB1!~"},
      {"CJK and emoji, one blank each", "\u65E5\u672C \U0001F600\U0001F44D\U0001F3FD",
       "      "},
      {"decomposed text composes", "a\u0303o c\u0327 E\u0301 u\u0308 A\u030A", "\xE3o \xE7 \xC9 \xFC \xC5"},
      {"mark CP1252 lacks is dropped", "x\u0301 e\u0323\u0302 \u0301", "x \xEA "},
      {"zero-width characters vanish", "\uFEFFa\u200Bb\u200Dc\u2060d", "abcd"},
      {"ASCII controls pass", "\t\r\n\x7F", "\t\r\n\x7F"},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(Hex(Utf8ToCp1252(c.utf8)), Hex(c.cp1252)) << c.what;
  }
}

TEST(Utf8ToCp1252, EachMaximalBadSubpartIsOneBlank) {
  // A bad subpart is the longest start of a sequence that could still have become valid. E2 82
  // before "x" is such a start, so both bytes give one blank. After ED a second byte of A0 is not
  // allowed, so in ED A0 80 each byte fails alone and gives three blanks. The byte that breaks a
  // sequence is read afresh: in C3 C3 A7 the second C3 still begins a valid letter.
  const FitCase cases[] = {
      {"lone continuation", "a\x80" "b", "a b"},
      {"bytes never valid", "\xC0\xC1\xF5\xFF", "    "},
      {"overlong two-byte", "\xC0\xAF", "  "},
      {"overlong three-byte", "\xE0\x80\xAF", "   "},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF", "    "},
      {"surrogate", "\xED\xA0\x80", "   "},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "    "},
      {"truncated three-byte in text", "\xE2\x82" "x", " x"},
      {"truncated four-byte at end", "x\xF0\x9F\x98", "x "},
      {"truncated then valid", "\xE2\x82\xE2\x82\xAC", " euro"},
      {"lead followed by lead", "\xC3\xC3\xA7", " \xE7"},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(Hex(Utf8ToCp1252(c.utf8)), Hex(c.cp1252)) << c.what;
  }
}

// Each bad subpart becomes one U+FFFD; valid text is left as it is, and the
// CP1252 form of the result is that of the input.
TEST(ValidUtf8, ReplacesEachBadSubpartAndKeepsTheCp1252Form) {
  // Here the last field holds the expected UTF-8, not CP1252.
  const FitCase cases[] = {
      {"valid", "Москва é\r\tx", "Москва é\r\tx"},
      {"lone continuation", "a\x80" "b", "a\xEF\xBF\xBD" "b"},
      {"overlong two-byte", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"truncated four-byte at end", "x\xF0\x9F\x98", "x\xEF\xBF\xBD"},
      {"lead followed by lead", "\xC3\xC3\xA7", "\xEF\xBF\xBD\xC3\xA7"},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(Hex(ValidUtf8(c.utf8)), Hex(c.cp1252)) << c.what;
    // Holds only if U+FFFD converts to one blank, just as the bad subpart it replaced does.
    EXPECT_EQ(Hex(Utf8ToCp1252(ValidUtf8(c.utf8))), Hex(Utf8ToCp1252(c.utf8))) << c.what;
  }
}

TEST(AppendCodePointAsCp1252, NeverProducesBytes80To9F) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // Surrogates have no valid UTF-8 form, so the decoder could not agree with the direct call on
    // them.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    // Starting from "a" gives combining marks a letter to act on: U+0303 turns it into E3 rather
    // than adding a byte. The decoder check below therefore starts from the same letter.
    std::string out = "a";
    AppendCodePointAsCp1252(cp, out);
    for (const char c : out) {
      const auto b = static_cast<unsigned char>(c);
      // A fatal check, so that a broken rule stops at the first code point instead of reporting up
      // to a million of them.
      ASSERT_FALSE(b >= 0x80 && b <= 0x9F) << "U+" << std::hex << static_cast<unsigned>(cp);
    }
    // In these two ranges the CP1252 byte has the same number as the code point, so the character
    // must come through unchanged.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      ASSERT_EQ(out, std::string("a") + static_cast<char>(cp));
    }
    // The decoder reads every valid sequence as its code point.
    ASSERT_EQ(Utf8ToCp1252("a" + Utf8Of(cp)), out) << "U+" << std::hex << static_cast<unsigned>(cp);
  }
}

// CP1252 -> UTF-8 agrees with glibc's iconv for every defined byte, and UTF-8 ->
// CP1252 gives each byte outside 80-9F back.
TEST(Cp1252ToUtf8, AgreesWithIconvAndRoundTrips) {
  // The target encoding comes first and the source second. Failure is reported as -1 cast to the
  // handle type, not as null.
  iconv_t cd = iconv_open("UTF-8", "CP1252");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no CP1252";
  // Byte 0 is left for the end, because the loop takes a code point of 0 to mean an undefined
  // byte.
  for (int b = 1; b < 256; ++b) {
    const char in[1] = {static_cast<char>(b)};
    char* in_ptr = const_cast<char*>(in);
    std::size_t in_left = 1;
    char out[8];
    char* out_ptr = out;
    std::size_t out_left = sizeof out;
    // Puts the converter back in its initial state, so that a failed byte cannot affect the next.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const bool defined = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != static_cast<std::size_t>(-1);
    const std::string ours = Cp1252ToUtf8(std::string_view(in, 1));
    if (defined) {
      // iconv lowers out_left by what it writes, so the difference is the length of its output.
      EXPECT_EQ(Hex(ours), Hex(std::string_view(out, sizeof out - out_left))) << "byte " << b;
      EXPECT_NE(Cp1252ToCodePoint(static_cast<std::uint8_t>(b)), 0u) << "byte " << b;
      EXPECT_TRUE(cp1252_detail::HoldsOnlyCp1252(ours)) << "byte " << b;
    } else {
      EXPECT_EQ(ours, "\uFFFD") << "byte " << b;
      EXPECT_EQ(Cp1252ToCodePoint(static_cast<std::uint8_t>(b)), 0u) << "byte " << b;
    }
    // Bytes 80-9F do not come back, since the best fit rewrites them: 80 becomes the euro sign in
    // UTF-8 and then the word "euro".
    if (b < 0x80 || b >= 0xA0) {
      EXPECT_EQ(Utf8ToCp1252(ours), std::string(in, 1)) << "byte " << b;
    }
  }
  iconv_close(cd);
  // The explicit length matters, as a view made from the bare literal would stop at the NUL and be
  // empty.
  EXPECT_EQ(Cp1252ToUtf8(std::string_view("\0", 1)), std::string_view("\0", 1));
}

TEST(TextFileToCp1252, TakesUtf8OnlyWhenValidAndMultibyte) {
  // The decision is made for the whole text: one stray FF leaves even the valid letters before it
  // unconverted. In the CP1252 row, E7 opens a three-byte sequence that E3 cannot continue, so the
  // bytes are kept.
  const FitCase cases[] = {
      {"ASCII", "[VIDEO]\nA=1\n", "[VIDEO]\nA=1\n"},
      {"UTF-8", "Ação", "A\xE7\xE3o"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFk=v", "k=v"},
      {"CP1252", "A\xE7\xE3o", "A\xE7\xE3o"},
      {"UTF-8 with one bad byte stays as bytes", "Ação\xFF", "Ação\xFF"},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(Hex(TextFileToCp1252(c.utf8)), Hex(c.cp1252)) << c.what;
  }
  // Pure ASCII and empty text count as not multibyte, because they read the same in both
  // encodings.
  EXPECT_FALSE(IsMultibyteUtf8("plain"));
  EXPECT_FALSE(IsMultibyteUtf8(""));
  EXPECT_TRUE(IsMultibyteUtf8("\u00E9"));
  EXPECT_FALSE(IsMultibyteUtf8("\xE9"));
}

// Lower case of every byte agrees with towlower in a UTF-8 locale.
TEST(Cp1252ToLower, AgreesWithTowlower) {
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = Cp1252ToCodePoint(static_cast<std::uint8_t>(b));
    int expected = b;
    if (cp != 0) {
      const auto lower = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8));
      const int byte = cp1252_detail::ExactCp1252Byte(lower);
      // A byte stays as it is when it is undefined or when its lower case has no CP1252 byte.
      // Otherwise the result may lie far away: 9F is U+0178, whose lower case U+00FF is byte FF.
      if (byte >= 0) expected = byte;
    }
    EXPECT_EQ(static_cast<unsigned char>(Cp1252ToLower(static_cast<char>(b))), expected)
        << "byte " << b;
  }
  freelocale(utf8);
  EXPECT_TRUE(EqualsIgnoreCaseCp1252("SE\xC7\xC3O \x8A\x9F", "se\xE7\xE3o \x9A\xFF"));
  // These two lie 0x20 apart, just like real pairs such as C7 and E7, so folding by adding 0x20
  // across the range would wrongly match them.
  EXPECT_FALSE(EqualsIgnoreCaseCp1252("\xD7", "\xF7"));  // × and ÷ are not a pair
  EXPECT_FALSE(EqualsIgnoreCaseCp1252("abc", "ab"));
}

// The literal converts while compiling; these hold or the build fails.
static_assert("ção"_cp1252 == std::string_view("\xE7\xE3o"));
// The literal is exact, so the euro sign becomes its own byte here and not the word that the best
// fit writes.
static_assert("€"_cp1252 == std::string_view("\x80"));
// Adjacent literals are joined before the suffix applies, so it converts both halves.
static_assert("Fim da " "apresentação"_cp1252 == std::string_view("Fim da apresenta\xE7\xE3o"));
static_assert(""_cp1252.empty());
// The size comes from the literal's length, so a NUL inside does not end it.
static_assert("a\0b"_cp1252.size() == 3);
// What the literal rejects: characters outside CP1252 and invalid UTF-8.
static_assert(cp1252_detail::HoldsOnlyCp1252("Šœ€™…«»"));
static_assert(!cp1252_detail::HoldsOnlyCp1252("\u65E5"));
// U+0085 is a control character; the CP1252 byte with that number stands for the ellipsis, U+2026.
static_assert(!cp1252_detail::HoldsOnlyCp1252("\u0085"));
static_assert(!cp1252_detail::HoldsOnlyCp1252("\u0103"));
static_assert(!cp1252_detail::HoldsOnlyCp1252("\xE7"));
static_assert(!cp1252_detail::HoldsOnlyCp1252("\xC3\xA7\xED\xA0\x80"));

TEST(Cp1252Literal, BytesAreStaticAndNulTerminated) {
  const std::string_view a = "Fim da apresentação"_cp1252;
  EXPECT_EQ(Hex(a), Hex("Fim da apresenta\xE7\xE3o"));
  // Reading one past the view is allowed only because the literal's storage ends with a NUL, which
  // the size does not count.
  EXPECT_EQ(a.data()[a.size()], '\0');
  EXPECT_EQ(a.data(), ("Fim da apresentação"_cp1252).data());  // one object per literal
  EXPECT_EQ(Hex("‘’“”•–—˜™š›œžŸ"_cp1252),
            Hex("\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"));
  EXPECT_EQ(Cp1252ToUtf8("Atenção: 5 €"_cp1252), "Atenção: 5 €");
  for (char32_t cp = 0; cp < 0x10000; ++cp) {
    // A negative result means the character has no CP1252 byte. For all others the two mappings
    // must be inverses of each other.
    const int byte = cp1252_detail::ExactCp1252Byte(cp);
    if (byte >= 0) {
      EXPECT_EQ(Cp1252ToCodePoint(static_cast<std::uint8_t>(byte)), cp);
    }
  }
}

}  // namespace
}  // namespace platform
