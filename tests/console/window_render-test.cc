// The window's canvas: exact palette colours through the colour map, only changed
// cells repainted, the slow scroll moving pixels, the caret and the magnifier's
// source rectangle.
#include "console/window_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {
using namespace window_render;

// Cells 4x6 pixels; every glyph but the blank fills its top-left 2x3 pixels.
Glyphs TestGlyphs() {
  Glyphs g;
  g.cell_w = 4;
  g.cell_h = 6;
  g.ascent = 4;
  g.masks.assign(static_cast<std::size_t>(256) * 24, 0);
  for (int ch = 33; ch < 256; ++ch)
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2; ++x) g.masks[static_cast<std::size_t>(ch) * 24 + y * 4 + x] = 255;
  return g;
}

struct Screen {
  std::uint8_t chars[kCells];
  std::uint8_t attrs[kCells];
  explicit Screen(std::uint8_t attr) {
    std::memset(chars, ' ', sizeof chars);
    std::memset(attrs, attr, sizeof attrs);
  }
};

std::uint32_t Pixel(const Canvas& c, int x, int y) { return c.pixels[static_cast<std::size_t>(y) * c.width + x]; }

TEST(WindowRenderTest, PaletteEntriesAreExact) {
  const std::uint32_t expected[16] = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0x8E008E,
                                      0x442222, 0xC0C0C0, 0x808080, 0x8080FF, 0x80FF80, 0x80FFFF,
                                      0xFF8080, 0xFF80FF, 0xFFFF00, 0xFFFFFF};
  for (int p = 0; p < 16; ++p) EXPECT_EQ(PaletteRGB(static_cast<std::uint8_t>(p)), expected[p]) << p;
  EXPECT_EQ(PaletteRGB(16), 0u);  // beyond the palette: black
}

TEST(WindowRenderTest, CellsArePaintedThroughTheColourMap) {
  const Glyphs g = TestGlyphs();
  Canvas c;
  Configure(c, g);
  const std::uint8_t map[16] = {15, 14, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16};
  SetColourMap(c, map);
  Screen s(0x10);  // foreground 0 -> white, background 1 -> yellow
  s.chars[0] = 'M';
  s.attrs[kCells - 1] = 0xF0;  // background 15 -> entry 16: black
  Update(c, g, s.chars, s.attrs);
  EXPECT_EQ(Pixel(c, 0, 0), 0xFFFFFFu);  // glyph pixel
  EXPECT_EQ(Pixel(c, 3, 5), 0xFFFF00u);  // background of the same cell
  EXPECT_EQ(Pixel(c, 40 * 4 + 2, 12 * 6 + 3), 0xFFFF00u);  // a blank cell's centre
  EXPECT_EQ(Pixel(c, c.width - 1, c.height - 1), 0x000000u);
}

TEST(WindowRenderTest, OnlyChangedCellsAreRepainted) {
  const Glyphs g = TestGlyphs();
  Canvas c;
  Configure(c, g);
  Screen s(0x07);
  EXPECT_EQ(Update(c, g, s.chars, s.attrs), kCells);  // the first picture: everything
  TakeDamage(c);
  EXPECT_EQ(Update(c, g, s.chars, s.attrs), 0);
  EXPECT_EQ(TakeDamage(c).w, 0);
  s.chars[3 * kColumns + 10] = 'x';
  EXPECT_EQ(Update(c, g, s.chars, s.attrs), 1);
  const Rect d = TakeDamage(c);
  EXPECT_EQ(d.x, 10 * 4);
  EXPECT_EQ(d.y, 3 * 6);
  EXPECT_EQ(d.w, 4);
  EXPECT_EQ(d.h, 6);
  // A colour change alone repaints the cell too; a new colour map repaints all.
  s.attrs[0] = 0x1E;
  EXPECT_EQ(Update(c, g, s.chars, s.attrs), 1);
  const std::uint8_t map[16] = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  SetColourMap(c, map);
  EXPECT_EQ(Update(c, g, s.chars, s.attrs), kCells);
}

TEST(WindowRenderTest, SlowScrollMovesThePictureAndPaintsOnlyWhatDiffers) {
  const Glyphs g = TestGlyphs();
  Canvas c;
  Configure(c, g);
  Screen s(0x07);
  for (int r = 0; r < kRows; ++r) s.chars[r * kColumns] = static_cast<std::uint8_t>('A' + r);
  Update(c, g, s.chars, s.attrs);
  // The screen scrolls by one row, as the console's buffers do.
  std::memmove(s.chars, s.chars + kColumns, kCells - kColumns);
  std::memset(s.chars + kCells - kColumns, ' ', kColumns);
  ScrollUp(c, 0x40);  // the new row in red
  EXPECT_EQ(Pixel(c, 0, 0), 0xC0C0C0u);  // "B" moved up to the first row
  EXPECT_EQ(Pixel(c, 2, c.height - 1), 0xFF0000u);
  std::memset(s.attrs + kCells - kColumns, 0x40, kColumns);
  EXPECT_EQ(Update(c, g, s.chars, s.attrs), 0);  // nothing left to paint
}

TEST(WindowRenderTest, TheCaretIsABarAtTheAscent) {
  const Glyphs g = TestGlyphs();
  const Rect r = CaretRect(g, 5, 2);
  EXPECT_EQ(r.x, 20);
  EXPECT_EQ(r.y, 2 * 6 + 4);
  EXPECT_EQ(r.w, 4);
  EXPECT_EQ(r.h, 2);
}

TEST(WindowRenderTest, MagnifierSourceKeepsTheMousePointInProportion) {
  const struct {
    int x, y, f, w, h;
    Rect src;
  } cases[] = {
      {0, 0, 2, 800, 500, {0, 0, 400, 250}},
      {400, 250, 2, 800, 500, {200, 125, 400, 250}},
      {799, 499, 2, 800, 500, {400, 250, 400, 250}},
      {300, 100, 3, 800, 500, {200, 67, 266, 166}},
      {123, 77, 1, 800, 500, {0, 0, 800, 500}},  // factor 1: the snapshot as it is
      {7, 5, 7, 1040, 700, {6, 5, 148, 100}},
  };
  for (const auto& c : cases) {
    const Rect r = MagnifierSource(c.x, c.y, c.f, c.w, c.h);
    EXPECT_EQ(r.x, c.src.x) << c.x << "," << c.y << " f" << c.f;
    EXPECT_EQ(r.y, c.src.y) << c.x << "," << c.y << " f" << c.f;
    EXPECT_EQ(r.w, c.src.w) << c.x << "," << c.y << " f" << c.f;
    EXPECT_EQ(r.h, c.src.h) << c.x << "," << c.y << " f" << c.f;
  }
}

}  // namespace
