// The window's font: the face named in the settings found through fontconfig
// (a monospaced fallback when it is missing or not monospaced), the cell size
// checked against sane limits, and the glyph masks rasterized with SDL_ttf and
// scaled to the cell.
#pragma once

#include <cstdint>
#include <string>

#include "console/window_render.h"

namespace window_font {

// The face used when the named one is missing or not monospaced.
inline constexpr char kFallbackFace[] = "DejaVu Sans Mono";

struct FontChoice {
  std::string path;    // the font file; empty: no usable font at all
  std::string family;  // the family found
  std::string notice;  // for the user (UTF-8, Portuguese) when the named face was not used; empty otherwise
};

// Finds `face` (weight as in the settings: 400 normal, 700 bold). A missing face
// or one that is not monospaced gives the fallback, with a notice unless the face
// is the settings' default (which Linux does not have) or empty.
FontChoice FindFont(const std::string& face, int weight);

struct CellSize {
  int width = 0, height = 0;
  std::string notice;  // for the user when the configured size was refused
};

// The cell size from the configured character size, or from the work area when
// that is absurd (too small to read, too big for the screen).
CellSize CheckCellSize(int char_width, int char_height, int work_width, int work_height);
// The character size the settings give for a work area when none is configured.
CellSize SizeFromWorkArea(int work_width, int work_height);

// Rasterizes the 256 CP1252 characters of the font file at `scale` times the cell
// size; false (with `error` for the user) when the file cannot be used.
bool BuildGlyphs(const std::string& path, int cell_width, int cell_height, int scale,
                 window_render::Glyphs& out, std::string& error);

}  // namespace window_font
