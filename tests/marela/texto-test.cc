// The helpers the Marela text side's units share.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engines/marela/uttsTexto.h"

namespace {

TEST(UttsTexto, CaseAndLettersFollowTheCodePage) {
  // The sign ÷ (F7) lies 20 hex above × (D7), as a small letter does above its capital, so a plain
  // shift would turn one into the other.
  EXPECT_EQ(uttsTexto::ToUpper("a\xE7\xE3o-\xFC\xF7"), "A\xC7\xC3O-\xDC\xF7");  // ação-ü÷
  EXPECT_EQ(uttsTexto::ToLower("A\xC7\xC3O"), "a\xE7\xE3o");
  for (const char c : std::string("aZ\xC0\xE0\xC7\xE7\xD1\xFC")) EXPECT_TRUE(uttsTexto::IsLetter(c)) << int(c);
  for (const char c : std::string("1-_ \xC4\xE4\xE8\xD7\xF7\xAA\xBA")) EXPECT_FALSE(uttsTexto::IsLetter(c)) << int(c);
  EXPECT_EQ(uttsTexto::Trim("\t  a b \r\n"), "a b");
  // Control characters count as blanks when trimming.
  EXPECT_EQ(uttsTexto::Trim(" \x01 "), "");
}

TEST(UttsTexto, DataLinesAreCp1252AndBounded) {
  const std::string dir = ::testing::TempDir() + "/utts-texto";
  std::filesystem::create_directories(dir);
  // The text is UTF-8, the first line ends in \r\n and the last has no line end, yet four clean
  // CP1252 lines must come out, the empty one included.
  std::ofstream(dir + "/utf8.txt") << "a\xC3\xA7\xC3\xA3o\r\nlinha dois\n\nfim";
  std::ofstream(dir + "/long.txt") << std::string(5000, 'x') << "\nb\nc\n";
  uttsTexto::Lines lines;
  ASSERT_TRUE(uttsTexto::ReadDataLines(dir + "/utf8.txt", lines));
  EXPECT_EQ(lines, (uttsTexto::Lines{"a\xE7\xE3o", "linha dois", "", "fim"}));
  // The limits are 255 characters a line and 2 lines. The rest of the long line is dropped, not
  // carried on as a second line, so b comes next and c is left out.
  ASSERT_TRUE(uttsTexto::ReadDataLines(dir + "/long.txt", lines, 255, 2));
  EXPECT_EQ(lines, (uttsTexto::Lines{std::string(255, 'x'), "b"}));
  EXPECT_FALSE(uttsTexto::ReadDataLines(dir + "/none.txt", lines));
  EXPECT_FALSE(uttsTexto::ReadDataLines(dir, lines)) << "a directory is no file";
}

}  // namespace
