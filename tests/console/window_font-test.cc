// The window's font: the named face through fontconfig with a monospaced
// fallback, absurd cell sizes refused with a message, glyphs scaled to the cell.
#include "console/window_font.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the three steps between a face name with a cell size and drawable glyphs. FindFont turns
// a name and weight into a font path, CheckCellSize keeps or replaces a width and height, and
// BuildGlyphs renders a font path into one coverage mask per character. Problems come back as
// notice or error texts, so the tests compare those along with the results. Tests that need DejaVu
// Sans Mono skip when its path is empty; the cell-size test needs no font.
TEST(WindowFontTest, AMonospacedFaceIsFound) {
  const window_font::FontChoice f = window_font::FindFont("DejaVu Sans Mono", 400);
  if (f.path.empty()) GTEST_SKIP() << "DejaVu Sans Mono is not installed (fonts-dejavu-core)";
  EXPECT_EQ(f.family, "DejaVu Sans Mono");
  EXPECT_TRUE(f.notice.empty());
}

TEST(WindowFontTest, MissingOrProportionalFacesFallBackWithANotice) {
  if (window_font::FindFont("DejaVu Sans Mono", 400).path.empty()) GTEST_SKIP() << "no DejaVu fonts";
  const struct {
    const char* face;
    const char* notice_part;  // nullptr: no notice
  } cases[] = {
      {"Face That Does Not Exist 123", "não foi encontrada"},
      {"DejaVu Sans", "não tem espaçamento fixo"},
      {"Lucida Console", nullptr},  // the Windows default: silently replaced
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const window_font::FontChoice f = window_font::FindFont(c.face, 700);
    EXPECT_FALSE(f.path.empty()) << c.face;
    // A notice alone is not enough: the proportional face must really be replaced.
    EXPECT_NE(f.family, "DejaVu Sans") << c.face;
    if (c.notice_part)
      EXPECT_NE(f.notice.find(c.notice_part), std::string::npos) << c.face << ": " << f.notice;
    else
      EXPECT_TRUE(f.notice.empty()) << c.face << ": " << f.notice;
  }
}

TEST(WindowFontTest, AbsurdCellSizesGiveTheWorkAreasSize) {
  const struct {
    int w, h;
    int want_w, want_h;
    bool notice;
  } cases[] = {
      {13, 28, 13, 28, false},
      {0, 0, 13, 28, true},
      {255, 255, 13, 28, true},  // 500 is read as 255, still too big
      {13, 0, 13, 28, true},
      {3, 28, 13, 28, true},
      {25, 58, 25, 58, false},   // twice the work area at most
  };
  for (const auto& c : cases) {
    // The window holds 80 x 25 cells, so 25 x 58 needs 2000 x 1450 pixels and fits in 2048 x 1468,
    // twice this work area.
    const window_font::CellSize s = window_font::CheckCellSize(c.w, c.h, 1024, 734);
    EXPECT_EQ(s.width, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.want_h) << c.w << "x" << c.h;
    EXPECT_EQ(!s.notice.empty(), c.notice) << c.w << "x" << c.h;
  }
  // A tiny work area still gives readable cells.
  const window_font::CellSize tiny = window_font::CheckCellSize(0, 0, 100, 100);
  // Dividing 100 x 100 pixels among 80 x 25 cells would leave about 1 x 4 each, so a lower limit
  // has to take over.
  EXPECT_GE(tiny.width, 8);
  EXPECT_GE(tiny.height, 16);
}

TEST(WindowFontTest, GlyphsAreScaledToTheCell) {
  const window_font::FontChoice f = window_font::FindFont("DejaVu Sans Mono", 400);
  if (f.path.empty()) GTEST_SKIP() << "no DejaVu fonts";
  for (const auto& [w, h] : {std::pair{10, 20}, std::pair{20, 20}, std::pair{6, 30}}) {
    window_render::Glyphs g;
    std::string error;
    ASSERT_TRUE(window_font::BuildGlyphs(f.path, w, h, 1, g, error)) << error;
    EXPECT_EQ(g.cell_w, w);
    EXPECT_EQ(g.cell_h, h);
    const std::size_t n = static_cast<std::size_t>(w * h);
    const std::uint8_t* blank = g.Mask(' ');
    EXPECT_TRUE(std::all_of(blank, blank + n, [](std::uint8_t a) { return a == 0; }));
    for (const std::uint8_t ch : {std::uint8_t('M'), std::uint8_t(0xE9), std::uint8_t(0x81)}) {
      const std::uint8_t* m = g.Mask(ch);
      EXPECT_TRUE(std::any_of(m, m + n, [](std::uint8_t a) { return a > 160; })) << int(ch) << " " << w << "x" << h;
    }
    // "M" spans most of the cell, however wide: it was stretched to the cell.
    const std::uint8_t* m = g.Mask('M');
    // These starting values make a mask with no pixel above 128 fail: the span becomes -1 - w + 1,
    // which is -w.
    int first = w, last = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (m[y * w + x] > 128) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    // Integer division asks for 13 columns in the 20 x 20 cell and 4 in the 6 x 30 one.
    EXPECT_GE(last - first + 1, w * 2 / 3) << w << "x" << h;
  }
  window_render::Glyphs g;
  std::string error;
  EXPECT_FALSE(window_font::BuildGlyphs("/nonexistent.ttf", 10, 20, 1, g, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
