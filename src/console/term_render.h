// Terminal drawing of the 80x25 console: turns the console's cells into the bytes
// that bring a terminal from the frame last sent to the current one. It owns no
// terminal I/O; the terminal back-end writes the bytes it produces.
//
// Errors: none; every operation succeeds. Bytes written to the terminal by anyone
// else must leave the colours and the cursor as they were, or be followed by
// Invalidate.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace term_render {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kCells = kColumns * kRows;

// One console picture. Each cell is a CP1252 byte and an attribute byte (low four
// bits the foreground colour number, high four bits the background).
struct Frame {
  std::uint8_t chars[kCells];
  std::uint8_t attrs[kCells];
  int cursor_col;  // 0-based; 80 right after the last column was written (shown at 79)
  int cursor_row;  // 0-based
  bool cursor_visible;
};

// What one terminal was last sent, and how to draw on it.
struct Renderer {
  Frame last{};        // the frame last sent
  bool valid = false;  // false: the next Render repaints everything

  bool configured = false;
  bool truecolor = false;
  std::uint8_t colour_map[16] = {};
  int term_cols = kColumns;
  int term_rows = kRows;

  // The terminal's state as our bytes left it; -1 when unknown.
  int pen_fg = -1;  // palette index of the current foreground
  int pen_bg = -1;
  int cur_row = -1;
  int cur_col = -1;
  int cursor_shown = -1;  // 0 hidden, 1 shown

  // Tables built by Configure.
  struct Glyph {
    char bytes[4];
    std::uint8_t len;
  };
  struct Param {
    char text[20];
    std::uint8_t len;
  };
  Glyph glyphs[256] = {};
  std::uint8_t palette_of[16] = {};  // colour number -> palette index (0-15)
  Param fg_param[16] = {};           // SGR parameters per palette index
  Param bg_param[16] = {};
  bool force_row[kRows] = {};  // rows to draw whatever the last frame held
  std::vector<char> scratch;   // output buffer, sized once for the worst frame
};

// Chooses 24-bit colour or the 16 ANSI colours and the colour map (colour number ->
// palette index; entries above 15 draw black). Invalidates when anything changed.
void Configure(Renderer& r, bool truecolor, const std::uint8_t colour_map[16]);

// The terminal's size in cells; sizes below 1 mean unknown and count as 80x25.
// Invalidates.
void SetTerminalSize(Renderer& r, int cols, int rows);

// The next Render repaints every cell.
void Invalidate(Renderer& r);

// Appends the bytes that bring the terminal from the frame last sent to `frame`:
// nothing when no cell, the cursor position or its visibility changed, else one
// synchronized update drawing only the changed cells (all of them after
// Invalidate) and placing the cursor at the end. Cells outside a smaller terminal
// are not drawn. A repaint of a terminal larger than 80x25 also clears the area
// outside the cells, in the terminal's default colours.
void Render(Renderer& r, const Frame& frame, std::string& out);

// True when the terminal is smaller than 80x25, so some cells cannot be shown.
bool TooSmall(const Renderer& r);

// Draws a one-line message outside the 80x25 cells, in the terminal's default
// colours: on row 26 when the terminal has more than 25 rows, else right of the
// cells on row 1 when it has more than 80 columns; cut to the room there. An empty
// text clears that line. Returns false and appends nothing when there is no room
// outside the cells. Draw it after Render: a repaint clears it.
bool RenderNotice(Renderer& r, std::string_view utf8_text, std::string& out);

}  // namespace term_render
