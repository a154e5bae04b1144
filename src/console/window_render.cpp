// Painting the cells onto the window's canvas.
#include "console/window_render.h"

#include <algorithm>
#include <cstring>

namespace window_render {
namespace {

constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0x8E008E, 0x442222, 0xC0C0C0,
    0x808080, 0x8080FF, 0x80FF80, 0x80FFFF, 0xFF8080, 0xFF80FF, 0xFFFF00, 0xFFFFFF,
};

void AddDamage(Rect& d, const Rect& r) {
  if (r.w <= 0 || r.h <= 0) return;
  if (d.w <= 0 || d.h <= 0) {
    d = r;
    return;
  }
  const int x0 = std::min(d.x, r.x), y0 = std::min(d.y, r.y);
  const int x1 = std::max(d.x + d.w, r.x + r.w), y1 = std::max(d.y + d.h, r.y + r.h);
  d = {x0, y0, x1 - x0, y1 - y0};
}

// Blends two colours by coverage a (0-255), channel by channel.
std::uint32_t Blend(std::uint32_t bg, std::uint32_t fg, std::uint32_t a) {
  std::uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t b = (bg >> shift) & 0xFF, f = (fg >> shift) & 0xFF;
    out |= ((b * (255 - a) + f * a + 127) / 255) << shift;
  }
  return out;
}

void PaintCell(Canvas& c, const Glyphs& g, int column, int row, std::uint8_t ch, std::uint8_t attr) {
  const std::uint32_t fg = ColourRGB(c, attr & 15), bg = ColourRGB(c, attr >> 4);
  const std::uint8_t* mask = g.Mask(ch);
  std::uint32_t* line = c.pixels.data() + static_cast<std::size_t>(row * c.cell_h) * c.width + column * c.cell_w;
  if (ch == ' ' || ch == 0xA0) {  // the blanks: background only
    for (int y = 0; y < c.cell_h; ++y, line += c.width) std::fill(line, line + c.cell_w, bg);
    return;
  }
  for (int y = 0; y < c.cell_h; ++y, line += c.width, mask += c.cell_w) {
    for (int x = 0; x < c.cell_w; ++x) {
      const std::uint8_t a = mask[x];
      line[x] = a == 0 ? bg : a == 255 ? fg : Blend(bg, fg, a);
    }
  }
}

}  // namespace

std::uint32_t PaletteRGB(std::uint8_t entry) { return entry > 15 ? 0 : kPalette[entry]; }

std::uint32_t ColourRGB(const Canvas& canvas, std::uint8_t colour_number) {
  return PaletteRGB(canvas.colour_map[colour_number & 15]);
}

void Configure(Canvas& canvas, const Glyphs& glyphs) {
  canvas.cell_w = glyphs.cell_w;
  canvas.cell_h = glyphs.cell_h;
  canvas.width = kColumns * glyphs.cell_w;
  canvas.height = kRows * glyphs.cell_h;
  canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height, 0);
  Invalidate(canvas);
}

void SetColourMap(Canvas& canvas, const std::uint8_t map[16]) {
  if (std::memcmp(canvas.colour_map, map, sizeof canvas.colour_map) == 0) return;
  std::memcpy(canvas.colour_map, map, sizeof canvas.colour_map);
  Invalidate(canvas);
}

void Invalidate(Canvas& canvas) { canvas.valid = false; }

int Update(Canvas& canvas, const Glyphs& glyphs, const std::uint8_t* chars, const std::uint8_t* attrs) {
  if (canvas.pixels.empty() || glyphs.cell_w != canvas.cell_w || glyphs.cell_h != canvas.cell_h) return 0;
  int painted = 0;
  for (int row = 0; row < kRows; ++row) {
    int first = kColumns, last = -1;
    for (int col = 0; col < kColumns; ++col) {
      const int i = row * kColumns + col;
      if (canvas.valid && canvas.chars[i] == chars[i] && canvas.attrs[i] == attrs[i]) continue;
      PaintCell(canvas, glyphs, col, row, chars[i], attrs[i]);
      canvas.chars[i] = chars[i];
      canvas.attrs[i] = attrs[i];
      first = std::min(first, col);
      last = col;
      ++painted;
    }
    if (last >= 0)
      AddDamage(canvas.damage, {first * canvas.cell_w, row * canvas.cell_h, (last - first + 1) * canvas.cell_w,
                                canvas.cell_h});
  }
  canvas.valid = true;
  return painted;
}

void ScrollUp(Canvas& canvas, std::uint8_t fill_attr) {
  if (canvas.pixels.empty()) return;
  const std::size_t row_pixels = static_cast<std::size_t>(canvas.width) * canvas.cell_h;
  std::memmove(canvas.pixels.data(), canvas.pixels.data() + row_pixels,
               (canvas.pixels.size() - row_pixels) * sizeof(std::uint32_t));
  std::fill(canvas.pixels.end() - static_cast<std::ptrdiff_t>(row_pixels), canvas.pixels.end(),
            ColourRGB(canvas, fill_attr >> 4));
  std::memmove(canvas.chars, canvas.chars + kColumns, kCells - kColumns);
  std::memmove(canvas.attrs, canvas.attrs + kColumns, kCells - kColumns);
  std::memset(canvas.chars + kCells - kColumns, ' ', kColumns);
  // The filled row shows blanks of the fill colour only where the mask of a blank
  // is empty, which it is; its attribute is the fill's.
  std::memset(canvas.attrs + kCells - kColumns, fill_attr, kColumns);
  AddDamage(canvas.damage, {0, 0, canvas.width, canvas.height});
}

Rect TakeDamage(Canvas& canvas) {
  const Rect d = canvas.damage;
  canvas.damage = Rect{};
  return d;
}

Rect CaretRect(const Glyphs& glyphs, int column, int row) {
  const int y = std::min(row * glyphs.cell_h + glyphs.ascent, (row + 1) * glyphs.cell_h - 2);
  return {column * glyphs.cell_w, y, glyphs.cell_w, 2};
}

Rect MagnifierSource(int x, int y, int factor, int w, int h) {
  const int f = factor > 0 ? factor : 1;
  return {std::max(0, x - x / f), std::max(0, y - y / f), w / f, h / f};
}

}  // namespace window_render
