// Phoneme lines: what is taken from a good line, and the refusal of bad ones.
#include "mbrola/pho_line.h"

#include <gtest/gtest.h>

#include <string>

#include "mbrola/talixa_mbrola.h"

namespace {

using mbrola_pho::Kind;
using mbrola_pho::ParseLine;

// The numbers after the duration come in pairs, a position in percent and a frequency. The second
// line adds a leading tab, repeated blanks, a digit in the name, fractions and a trailing comment,
// none of which may end up in a field.
TEST(PhoLine, TakesNameDurationAndPitchPairs) {
  const mbrola_pho::Line l = ParseLine("a 87 50 230\r\n");
  ASSERT_EQ(l.kind, Kind::kPhoneme) << l.reason;
  EXPECT_EQ(l.name, "a");
  EXPECT_DOUBLE_EQ(l.duration_ms, 87);
  ASSERT_EQ(l.pitch.size(), 1u);
  EXPECT_DOUBLE_EQ(l.pitch[0].first, 50);
  EXPECT_DOUBLE_EQ(l.pitch[0].second, 230);

  const mbrola_pho::Line m = ParseLine("\tr2  62.5 0 120.5\t100 110 ; trailing comment\n");
  ASSERT_EQ(m.kind, Kind::kPhoneme) << m.reason;
  EXPECT_EQ(m.name, "r2");
  EXPECT_DOUBLE_EQ(m.duration_ms, 62.5);
  ASSERT_EQ(m.pitch.size(), 2u);
  EXPECT_DOUBLE_EQ(m.pitch[1].second, 110);
}

// Anything after the flush mark is ignored, and a duration of zero is still a phoneme.
TEST(PhoLine, CommentsBlanksAndTheFlushMark) {
  struct Case {
    const char* line;
    Kind kind;
  } cases[] = {
      {";casa", Kind::kComment},  {"  ; indented", Kind::kComment}, {"", Kind::kBlank},
      {"\r\n", Kind::kBlank},      {" \t ", Kind::kBlank},           {"#", Kind::kFlush},
      {"# 10\r\n", Kind::kFlush},  {"_ 50", Kind::kPhoneme},         {"a 0", Kind::kPhoneme},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLine(c.line).kind, c.kind) << c.line;
}

// Control characters, DEL and a line break inside the line count as binary. A byte above 0x7f does
// not: "\xe7" passes as a name and fails only as an unknown phoneme.
TEST(PhoLine, RefusesBadLinesWithTheirReason) {
  std::string thousand_pairs = "a 100";
  for (int i = 0; i < 1000; ++i) thousand_pairs += " 50 100";
  // These 236 characters stay short enough to be parsed, so the refusal is for the number of
  // pairs; the 7005 characters of the other line are refused for length first.
  std::string thirty_three_pairs = "a 100";
  for (int i = 0; i < 33; ++i) thirty_three_pairs += " 50 100";
  struct Case {
    std::string line;
    int error;
  } cases[] = {
      {"a -5", TALIXA_MBR_ERR_RANGE},
      {"a 99999999", TALIXA_MBR_ERR_RANGE},
      {"a 1e3", TALIXA_MBR_ERR_SYNTAX},
      {"a", TALIXA_MBR_ERR_SYNTAX},
      {"a x", TALIXA_MBR_ERR_SYNTAX},
      {"a 50 50", TALIXA_MBR_ERR_SYNTAX},
      {"a 50 50 -3", TALIXA_MBR_ERR_RANGE},
      {"a 50 150 200", TALIXA_MBR_ERR_RANGE},
      {"a 50 50 0", TALIXA_MBR_ERR_RANGE},
      {"a 50 50 99999", TALIXA_MBR_ERR_RANGE},
      {"a 50 5x 100", TALIXA_MBR_ERR_SYNTAX},
      {"a 1234567890123", TALIXA_MBR_ERR_SYNTAX},
      {thousand_pairs, TALIXA_MBR_ERR_BINARY},  // over-long before anything else
      {thirty_three_pairs, TALIXA_MBR_ERR_TOO_MANY_PITCH},
      {std::string("a\x01 50"), TALIXA_MBR_ERR_BINARY},
      {std::string("a 50\rb 50"), TALIXA_MBR_ERR_BINARY},
      {std::string("a 50\nb 50"), TALIXA_MBR_ERR_BINARY},
      {std::string("\x7f 50"), TALIXA_MBR_ERR_BINARY},
      {std::string("\xe7 50"), TALIXA_MBR_ERR_UNKNOWN_PHONEME},
      {"\t100", TALIXA_MBR_ERR_SYNTAX},  // a duration without a name
  };
  for (const Case& c : cases) {
    const mbrola_pho::Line l = ParseLine(c.line);
    EXPECT_EQ(l.kind, Kind::kError) << c.line.substr(0, 40);
    // The exact code is compared, since a line may break several rules and the order of the checks
    // decides which one is reported.
    EXPECT_EQ(l.error, c.error) << c.line.substr(0, 40);
    EXPECT_FALSE(l.reason.empty());
  }
}

}  // namespace
