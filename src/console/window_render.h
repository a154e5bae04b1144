// The window's picture of the screen: an 80x25-cell canvas of 32-bit pixels
// painted from the cells with glyph masks and the colour map on the fixed palette,
// repainted only where cells changed. Pure: no display, so tests and benchmarks
// run anywhere. The window back-end shows the canvas.
#pragma once

#include <cstdint>
#include <vector>

namespace window_render {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCells = kColumns * kRows;

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Coverage masks of the 256 CP1252 characters, each cell_w x cell_h bytes
// (0 background, 255 foreground), drawn from the top of the cell.
struct Glyphs {
  int cell_w = 0, cell_h = 0;
  int ascent = 0;  // pixels from the cell's top to the baseline (the caret's top)
  std::vector<std::uint8_t> masks;
  const std::uint8_t* Mask(std::uint8_t ch) const {
    return masks.data() + static_cast<std::size_t>(ch) * static_cast<std::size_t>(cell_w * cell_h);
  }
};

struct Canvas {
  int cell_w = 0, cell_h = 0;
  int width = 0, height = 0;        // pixels: kColumns x cell_w, kRows x cell_h
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row-major
  std::uint8_t colour_map[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // The cells the pixels show; `valid` false: every cell is painted next time.
  std::uint8_t chars[kCells] = {};
  std::uint8_t attrs[kCells] = {};
  bool valid = false;
  Rect damage;  // pixels changed since the damage was last taken
};

// The pixel colour of a palette entry (black above 15).
std::uint32_t PaletteRGB(std::uint8_t entry);
// The pixel colour of a colour number (0-15) through the colour map.
std::uint32_t ColourRGB(const Canvas& canvas, std::uint8_t colour_number);

// Sizes the canvas for the glyphs' cells; everything is painted next time.
void Configure(Canvas& canvas, const Glyphs& glyphs);
void SetColourMap(Canvas& canvas, const std::uint8_t map[16]);
void Invalidate(Canvas& canvas);

// Paints the cells that differ from what the canvas shows; returns how many.
int Update(Canvas& canvas, const Glyphs& glyphs, const std::uint8_t* chars, const std::uint8_t* attrs);

// Scrolling that moves the picture: every pixel row moves up one cell row and the
// last cell row is filled with the background colour of `fill_attr`; what the
// canvas shows moves with it, so the next Update paints only what differs.
void ScrollUp(Canvas& canvas, std::uint8_t fill_attr);

// The changed pixels since the last call, and none from then on.
Rect TakeDamage(Canvas& canvas);

// The caret: a bar one cell wide and 2 pixels high whose top is at the cell's
// ascent.
Rect CaretRect(const Glyphs& glyphs, int column, int row);

// The magnifier's source: the part of a snapshot of size (w, h) that, stretched
// by `factor` over the whole snapshot, shows client point (x, y) where it was:
// top-left (max(0, x - x / f), max(0, y - y / f)), size (w / f, h / f).
Rect MagnifierSource(int x, int y, int factor, int w, int h);

}  // namespace window_render
