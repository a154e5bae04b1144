// Names in the picker: folding for the sort, the CP1252 form, wildcard matching
// and packed DOS times.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "files/txarq.h"

namespace {

TEST(FoldName, LettersFoldToTheirPlainCapitalsAndSymbolsTo254) {
  const struct {
    // Both values are int, so those above 127 stay positive and are compared as the numbers
    // written in the table.
    int byte;
    int folded;
  } cases[] = {
      {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'0', '0'}, {'.', '.'}, {'{', '{'},
      {128, 'C'}, {135, 'C'}, {142, 'A'}, {145, 254}, {152, 'Y'}, {155, 254}, {164, 'N'}, {165, 'N'},
      {166, 254}, {191, 254}, {192, 'A'}, {193, 'A'}, {197, 'A'}, {198, 145}, {199, 'C'}, {201, 'E'},
      {205, 'I'}, {208, 254}, {209, 'N'}, {211, 'O'}, {215, 'X'}, {216, 254}, {218, 'U'}, {221, 'Y'},
      {222, 254}, {223, 254}, {224, 'A'}, {225, 'A'}, {227, 'A'}, {230, 145}, {231, 'C'}, {233, 'E'},
      {234, 'E'}, {237, 'I'}, {240, 254}, {241, 'N'}, {243, 'O'}, {245, 'O'}, {247, 'X'}, {248, 254},
      {250, 'U'}, {252, 'U'}, {253, 'Y'}, {254, 254}, {255, 254},
  };
  for (const auto& c : cases)
    EXPECT_EQ(txarq::FoldChar(static_cast<std::uint8_t>(c.byte)), c.folded) << "byte " << c.byte;
  // Folding goes byte by byte and works on CP1252 names: C1 becomes A here, and E7 and E3 become C
  // and A below.
  EXPECT_EQ(txarq::FoldName("\xC1" "baco.ppt"), "ABACO.PPT");
  EXPECT_EQ(txarq::FoldName("a\xE7\xE3o"), "ACAO");
}

TEST(ShownName, IsTheCp1252FormWithControlCharactersAsQuestionMarks) {
  EXPECT_EQ(txarq::ShownName("plain.ppt"), "plain.ppt");
  EXPECT_EQ(txarq::ShownName("\xC3\x81" "baco.ppt"), "\xC1" "baco.ppt");  // UTF-8 "Ábaco"
  EXPECT_EQ(txarq::ShownName("\xC1" "baco.ppt"), "\xC1" "baco.ppt");      // not UTF-8: bytes kept
  EXPECT_EQ(txarq::ShownName("a\tb\nc\x7F" "d"), "a?b?c?d");
  // FF cannot occur in UTF-8, so the bytes are kept, yet the control character among them is still
  // replaced.
  EXPECT_EQ(txarq::ShownName("\xFF\x01z"), "\xFF?z");
}

TEST(MatchesPattern, WildcardsIgnoreCaseAndATrailingDotStarFindsNamesWithoutADot) {
  const struct {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"b.ppt", "*.pp**", true},
      {"A.PPS", "*.pp**", true},
      {"x.pp", "*.pp**", true},
      {"c.doc", "*.pp**", false},
      {"pp", "*.pp**", false},
      {"relatorio", "relat*.*", true},  // no dot: ".*" may match nothing
      {"Relat.2024.txt", "relat*.*", true},
      {"orelat", "relat*.*", false},
      {"anything", "*.*", true},
      {"", "*.*", true},
      {"a.b", "?.b", true},
      {"ab.b", "?.b", false},
      {"\xC9" "gua.ppt", "\xE9" "g*", true},  // É and é: one letter in either case
      {"x*y", "x*", true},
      {"abcabd", "*abd", true},
  };
  // In "abcabd" the star must be able to try again: "abd" fails at the first "abc", and matches
  // only once the star has taken those three letters. Two stars in a row act as one, and both may
  // be empty, as with "x.pp".
  for (const auto& c : cases)
    EXPECT_EQ(txarq::MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(DosDateTime, PacksLocalTimeAndClampsToTheRangeItCanHold) {
  // The expected values are UTC, and tzset makes the C library take up the changed zone.
  setenv("TZ", "UTC0", 1);
  tzset();
  const struct {
    std::int64_t seconds;
    std::uint32_t packed;
  } cases[] = {
      {0, (1u << 21) | (1u << 16)},                  // 1970: before 1980
      {315532800, (1u << 21) | (1u << 16)},          // 1980-01-01 00:00:00
      {1700000000, (43u << 25) | (11u << 21) | (14u << 16) | (22u << 11) | (13u << 5) | 10u},  // 2023-11-14 22:13:20
      {5000000000, (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u},  // 2128: past 2107
  };
  // Times outside the range give its nearest end. 1970 becomes 1980-01-01, with year 0, month 1
  // and day 1; 2128 becomes the last moment of 2107, with year 127 and 29 two-second steps, or 58
  // seconds.
  for (const auto& c : cases) EXPECT_EQ(txarq::DosDateTime(c.seconds), c.packed) << c.seconds;
  // The variable is taken away again so that later tests in this process do not run with the fixed
  // zone.
  unsetenv("TZ");
  tzset();
}

}  // namespace
