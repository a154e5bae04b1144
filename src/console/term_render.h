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

// How colour numbers are drawn: the palette's own colours (24-bit), the nearest
// entry of the 256-colour table, or the 16 ANSI colours by role.
enum class ColourMode : std::uint8_t { Ansi16, Table256, Direct };

// What one terminal was last sent, and how to draw on it.
struct Renderer {
  Frame last{};        // the frame last sent
  bool valid = false;  // false: the next Render repaints everything

  bool configured = false;
  ColourMode colours = ColourMode::Ansi16;
  std::uint8_t colour_map[16] = {};
  int term_cols = kColumns;
  int term_rows = kRows;
  // What the terminal understands besides the plain ANSI sequences.
  bool sync_updates = true;  // synchronized updates (CSI ? 2026 h/l)
  bool hide_cursor = true;   // cursor visibility (CSI ? 25 h/l)
  // The first of the console's rows shown, when the terminal has fewer than 25:
  // the shown rows follow the console's cursor.
  int view_top = 0;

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
  std::uint8_t fg_of[256] = {};  // attribute byte -> pen of its foreground (palette index)
  std::uint8_t bg_of[256] = {};  // attribute byte -> pen of its background
  Param fg_param[16] = {};       // SGR parameters per palette index
  Param bg_param[16] = {};
  bool force_row[kRows] = {};  // rows to draw whatever the last frame held
  std::vector<char> scratch;   // output buffer, sized once for the worst frame
};

// Chooses the colour mode and the colour map (colour number -> palette index;
// entries above 15 draw black). With the 16 ANSI colours a foreground of the same
// colour as its background, bright or not (bright yellow on yellow), is drawn in
// black or bright white instead, whichever stands out on that background.
// Invalidates when anything changed.
void Configure(Renderer& r, ColourMode colours, const std::uint8_t colour_map[16]);

// The 256-colour table entry (16-255) nearest to a palette entry (0-15).
int NearestTableEntry(int palette_index);

// What the terminal understands: synchronized updates, cursor visibility.
// Invalidates.
void SetFeatures(Renderer& r, bool sync_updates, bool hide_cursor);

// The terminal's size in cells; sizes below 1 mean unknown and count as 80x25.
// Invalidates.
void SetTerminalSize(Renderer& r, int cols, int rows);

// The next Render repaints every cell.
void Invalidate(Renderer& r);

// Appends the bytes that bring the terminal from the frame last sent to `frame`:
// nothing when no cell, the cursor position or its visibility changed, else one
// synchronized update drawing only the changed cells (all of them after
// Invalidate) and placing the cursor at the end. Cells outside a smaller terminal
// are not drawn; a terminal with fewer than 25 rows shows the rows around the
// cursor (view_top). A repaint of a terminal larger than 80x25 also clears the
// area outside the cells, in the terminal's default colours.
void Render(Renderer& r, const Frame& frame, std::string& out);

// True when the terminal is smaller than 80x25, so some cells cannot be shown.
bool TooSmall(const Renderer& r);

// Draws a one-line message outside the 80x25 cells, in the terminal's default
// colours: on row 26 when the terminal has more than 25 rows, else right of the
// cells on row 1 when it has more than 80 columns; cut to the room there. An empty
// text clears that line. Returns false and appends nothing when there is no room
// outside the cells. Draw it after Render: a repaint clears it.
bool RenderNotice(Renderer& r, std::string_view utf8_text, std::string& out);

// Draws a message over the cells, from the terminal's top row, in the terminal's
// default colours, wrapped to its width (as many rows as it takes, at most all);
// the cursor is hidden. The next Render repaints everything: keep it from running
// while the message is to stay.
void RenderOverlay(Renderer& r, std::string_view utf8_text, std::string& out);

}  // namespace term_render
