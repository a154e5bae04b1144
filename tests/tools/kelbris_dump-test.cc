// kelbris-dump run as a program: what it prints of a deck's text, and the line
// that says part of a deck was left out.
#include <gtest/gtest.h>

#include <string>

#include "presentation/deck_fixture.h"
#include "support/run_program.h"

namespace {

using namespace presentation_test;

test_support::ProgramResult Dump(const std::string& file) {
  return test_support::RunProgram({std::string(KELBRIS_BUILD_DIR) + "/bin/kelbris-dump", file}, {});
}

// Control characters from a slide never reach the terminal as they are: ESC and
// BEL print as \xHH, as does an ESC in the file's name.
TEST(KelbrisDump, ControlCharactersAreShownEscaped) {
  TempDir dir;
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "n&#27;ame", "", "<a:p>" + TextRun("a&#27;[31mb&#7;c&#127;") + "</a:p>")), ""}};
  const auto r = Dump(Write(dir, "deck\x1b[2J.pptx", deck));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find('\x07'), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("text: \"a\\x1B[31mb\\x07c\\x7F\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("name=\"n\\x1Bame\""), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("deck\\x1B[2J.pptx"), std::string::npos) << r.output;
}

TEST(KelbrisDump, ADeckReadInPartSaysSo) {
  TempDir dir;
  std::string deep = Sp(3, "deep");
  for (int i = 0; i < 40; ++i)
    deep = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"9\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
           deep + "</p:grpSp>";
  const std::string line = "truncated: the file is too large, part of it was left out\n";
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "top")), ""}};
  EXPECT_EQ(Dump(Write(dir, "whole.pptx", deck)).output.find(line), std::string::npos);
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "top") + deep), ""}};
  const auto r = Dump(Write(dir, "part.pptx", deck));
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(line), std::string::npos) << r.output;
}

}  // namespace
