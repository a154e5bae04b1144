// Terminal drawing of the console by difference: only changed cells are written,
// in runs per row, with the shortest cursor moves and colour changes, inside one
// synchronized update; a scroll of the whole grid becomes a line deletion.
#include "console/term_render.h"

#include <algorithm>
#include <cstring>

#include "platform/cp1252.h"

namespace term_render {
namespace {

struct Rgb {
  int r, g, b;
};

// The console's fixed palette.
constexpr Rgb kPalette[16] = {{0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
                              {255, 0, 0},     {142, 0, 142},   {68, 34, 34},    {192, 192, 192},
                              {128, 128, 128}, {128, 128, 255}, {128, 255, 128}, {128, 255, 255},
                              {255, 128, 128}, {255, 128, 255}, {255, 255, 0},   {255, 255, 255}};

// ANSI foreground of the same role as each palette index (DOS order -> ANSI order);
// backgrounds are these plus 10.
constexpr int kAnsiForeground[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                     90, 94, 92, 96, 91, 95, 93, 97};

// The ANSI colour of a palette index regardless of brightness (0 black ... 7 white).
int Hue(int p) { return kAnsiForeground[p] % 10; }

// The foreground that stands out on each background when the colour of the same
// role would not (16 ANSI colours): bright white on black, dark grey, red, blue,
// magenta and bright blue; black on the lighter others. Never of the background's
// own colour.
constexpr std::uint8_t kContrastOn[16] = {15, 15, 0, 0, 15, 15, 0, 0, 15, 15, 0, 0, 0, 0, 0, 0};

// The 256-colour table's cube levels.
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

constexpr char32_t kPlaceholder = 0x25AF;  // WHITE VERTICAL RECTANGLE
constexpr int kMaxBridge = 6;              // longest gap of unchanged cells worth redrawing
// Worst case per cell: a cursor move, a full colour change and a 3-byte glyph.
constexpr std::size_t kScratchSize = kCells * 64 + 1024;
constexpr std::size_t kPrefixRoom = 32;  // room before the body for the update's prefix

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

// Appends into a buffer sized in advance for the worst case.
struct Writer {
  char* p;
  void Put(std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  }
  void Put(const char* s, std::size_t n) {
    std::memcpy(p, s, n);
    p += n;
  }
  void Ch(char c) { *p++ = c; }
  void Num(int n) {
    char tmp[12];
    int i = 0;
    do {
      tmp[i++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    while (i > 0) *p++ = tmp[--i];
  }
};

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

int EncodeUtf8(char32_t cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (cp >> 12));
  out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (cp & 0x3F));
  return 3;
}

bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

void SetParam(Renderer::Param& p, std::string_view text) {
  std::size_t n = std::min(text.size(), sizeof p.text);
  std::memcpy(p.text, text.data(), n);
  p.len = static_cast<std::uint8_t>(n);
}

void ForgetTerminalState(Renderer& r) {
  r.pen_fg = r.pen_bg = -1;
  r.cur_row = r.cur_col = -1;
  r.cursor_shown = -1;
}

void EnsureConfigured(Renderer& r) {
  if (!r.configured) {
    constexpr std::uint8_t kIdentity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    Configure(r, ColourMode::Ansi16, kIdentity);
  }
}

int Distance(const Rgb& a, int r, int g, int b) {
  return (a.r - r) * (a.r - r) + (a.g - g) * (a.g - g) + (a.b - b) * (a.b - b);
}

// The text's characters, one column each, as the bytes to send; controls and
// invalid UTF-8 become the placeholder.
std::vector<std::string> Glyphs(std::string_view text) {
  char placeholder[4];
  const int placeholder_len = EncodeUtf8(kPlaceholder, placeholder);
  constexpr char32_t kMinForLength[5] = {0, 0, 0x80, 0x800, 0x10000};
  std::vector<std::string> glyphs;
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    std::size_t len = b < 0x80             ? 1
                      : (b & 0xE0) == 0xC0 ? 2
                      : (b & 0xF0) == 0xE0 ? 3
                      : (b & 0xF8) == 0xF0 ? 4
                                           : 0;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = len > 0 && i + len <= text.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      auto c = static_cast<unsigned char>(text[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    ok = ok && cp >= kMinForLength[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!ok || IsControl(cp))
      glyphs.emplace_back(placeholder, placeholder_len);
    else
      glyphs.emplace_back(text.substr(i, len));
    i += ok ? len : 1;
  }
  return glyphs;
}

// Bytes of the SGR that takes the pen (pf, pb) to (fg, bg).
int SgrLen(const Renderer& r, int pf, int pb, int fg, int bg) {
  if (pf == fg && pb == bg) return 0;
  if (pf < 0 || pb < 0) return 4 + r.fg_param[fg].len + 1 + r.bg_param[bg].len + 1;
  if (pf != fg && pb != bg) return 2 + r.fg_param[fg].len + 1 + r.bg_param[bg].len + 1;
  return 2 + (pf != fg ? r.fg_param[fg].len : r.bg_param[bg].len) + 1;
}

// Sets both colours explicitly when the pen is unknown, after a reset of any other
// attribute someone may have left; else only the colours that change.
void SetPen(Renderer& r, Writer& w, int fg, int bg) {
  w.Put("\x1b[", 2);
  if (r.pen_fg < 0 || r.pen_bg < 0) w.Put("0;", 2);
  bool fg_changes = fg != r.pen_fg || r.pen_bg < 0;
  bool bg_changes = bg != r.pen_bg || r.pen_fg < 0;
  if (fg_changes) w.Put(r.fg_param[fg].text, r.fg_param[fg].len);
  if (fg_changes && bg_changes) w.Ch(';');
  if (bg_changes) w.Put(r.bg_param[bg].text, r.bg_param[bg].len);
  w.Ch('m');
  r.pen_fg = fg;
  r.pen_bg = bg;
}

// Moves the terminal cursor to (row, col) with the shortest sequence that the
// known cursor position allows.
void MoveTo(Renderer& r, Writer& w, int row, int col) {
  if (r.cur_row == row && r.cur_col == col) return;
  char kind = 'H';
  int n = 0;
  int best = (row == 0 && col == 0) ? 3 : 3 + Digits(row + 1) + (col > 0 ? 1 + Digits(col + 1) : 0);
  auto consider = [&](int len, char k, int count) {
    if (len < best) {
      best = len;
      kind = k;
      n = count;
    }
  };
  if (r.cur_row == row) {
    if (col == 0) consider(1, '\r', 0);
    consider(3 + (col > 0 ? Digits(col + 1) : 0), 'G', col + 1);
    if (r.cur_col >= 0) {
      int d = col > r.cur_col ? col - r.cur_col : r.cur_col - col;
      consider(3 + (d > 1 ? Digits(d) : 0), col > r.cur_col ? 'C' : 'D', d);
    }
  } else if (r.cur_row >= 0) {
    // The current row is never the terminal's last here, so the line feed cannot scroll.
    if (row == r.cur_row + 1 && col == 0) consider(2, '\n', 0);
    if (r.cur_col == col) {
      int d = row > r.cur_row ? row - r.cur_row : r.cur_row - row;
      consider(3 + (d > 1 ? Digits(d) : 0), row > r.cur_row ? 'B' : 'A', d);
    }
  }
  switch (kind) {
    case '\r':
      w.Ch('\r');
      break;
    case '\n':
      w.Put("\r\n", 2);
      break;
    case 'H':
      w.Put("\x1b[", 2);
      if (row > 0 || col > 0) w.Num(row + 1);
      if (col > 0) {
        w.Ch(';');
        w.Num(col + 1);
      }
      w.Ch('H');
      break;
    default:
      w.Put("\x1b[", 2);
      if (n > 1) w.Num(n);
      w.Ch(kind);
      break;
  }
  r.cur_row = row;
  r.cur_col = col;
}

// Writes one cell at the cursor, which stands at column `col`. After the
// terminal's last column the cursor column is unknown (it may wait to wrap).
inline void DrawCell(Renderer& r, Writer& w, std::uint8_t ch, std::uint8_t attr, int col) {
  int fg = r.fg_of[attr];
  int bg = r.bg_of[attr];
  if (fg != r.pen_fg || bg != r.pen_bg) SetPen(r, w, fg, bg);
  const Renderer::Glyph& g = r.glyphs[ch];
  std::memcpy(w.p, g.bytes, 4);
  w.p += g.len;
  r.cur_col = col + 1 < r.term_cols ? col + 1 : -1;
}

// Draws the changed cells of one row in runs, bridging a short gap of unchanged
// cells when redrawing it costs fewer bytes than moving over it.
void DrawRow(Renderer& r, Writer& w, const Frame& f, int row, int vis_cols) {
  const std::uint8_t* nc = f.chars + row * kColumns;
  const std::uint8_t* na = f.attrs + row * kColumns;
  const std::uint8_t* oc = r.last.chars + row * kColumns;
  const std::uint8_t* oa = r.last.attrs + row * kColumns;
  const bool force = r.force_row[row];
  auto changed = [&](int c) { return force || nc[c] != oc[c] || na[c] != oa[c]; };

  int c = 0;
  while (c < vis_cols) {
    if (!changed(c)) {
      ++c;
      continue;
    }
    MoveTo(r, w, row - r.view_top, c);
    for (;;) {
      DrawCell(r, w, nc[c], na[c], c);
      ++c;
      if (c >= vis_cols) break;
      if (changed(c)) continue;
      int g = c;
      while (g < vis_cols && g - c < kMaxBridge && !changed(g)) ++g;
      if (g >= vis_cols || !changed(g)) break;
      // Cost of moving over the gap against redrawing it, both up to cell g's colours.
      int gfg = r.fg_of[na[g]], gbg = r.bg_of[na[g]];
      int gap = g - c;
      int move = 3 + (gap > 1 ? Digits(gap) : 0) + SgrLen(r, r.pen_fg, r.pen_bg, gfg, gbg);
      int bridge = 0, pf = r.pen_fg, pb = r.pen_bg;
      for (int k = c; k <= g && bridge < move; ++k) {
        int fg = r.fg_of[na[k]], bg = r.bg_of[na[k]];
        bridge += SgrLen(r, pf, pb, fg, bg) + (k < g ? r.glyphs[nc[k]].len : 0);
        pf = fg;
        pb = bg;
      }
      if (bridge >= move) break;
      for (; c < g; ++c) DrawCell(r, w, nc[c], na[c], c);
    }
  }
}

// Compares one row of cells eight bytes at a time; cheaper than two memcmp calls.
bool RowSame(const Frame& a, int ra, const Frame& b, int rb) {
  std::uint64_t diff = 0;
  for (int i = 0; i < kColumns; i += 8) {
    std::uint64_t x, y, u, v;
    std::memcpy(&x, a.chars + ra * kColumns + i, 8);
    std::memcpy(&y, b.chars + rb * kColumns + i, 8);
    std::memcpy(&u, a.attrs + ra * kColumns + i, 8);
    std::memcpy(&v, b.attrs + rb * kColumns + i, 8);
    diff |= (x ^ y) | (u ^ v);
  }
  return diff == 0;
}

// How many rows the grid scrolled up since the last frame, when deleting that many
// lines and drawing the rest saves at least a few rows over drawing in place; else 0.
int FindScroll(const Frame& last, const Frame& f, int in_place) {
  int best = in_place - 2, best_k = 0;
  for (int k = 1; k < best && k < kRows; ++k) {
    int rows = k;
    for (int row = 0; row + k < kRows && rows < best; ++row)
      rows += RowSame(f, row, last, row + k) ? 0 : 1;
    if (rows < best) {
      best = rows;
      best_k = k;
    }
  }
  return best_k;
}

// Deletes k lines at the top of the grid's rows, so the terminal holds the last
// frame moved up by k; the k rows that enter at the bottom are drawn in full.
void ScrollUp(Renderer& r, Writer& w, int k) {
  if (r.term_cols > kColumns) {
    // Lines entering take the current background right across the terminal: keep
    // the area outside the cells in the default colours.
    w.Put("\x1b[0m");
    r.pen_fg = r.pen_bg = -1;
  }
  bool region = r.term_rows > kRows;
  if (region) {
    w.Put("\x1b[1;25r");  // also homes the cursor
    r.cur_row = r.cur_col = 0;
  } else {
    MoveTo(r, w, 0, 0);
  }
  w.Put("\x1b[", 2);
  if (k > 1) w.Num(k);
  w.Ch('M');
  if (region) w.Put("\x1b[r");  // whole screen again; homes the cursor
  r.cur_row = r.cur_col = 0;

  std::size_t moved = static_cast<std::size_t>(kRows - k) * kColumns;
  std::memmove(r.last.chars, r.last.chars + k * kColumns, moved);
  std::memmove(r.last.attrs, r.last.attrs + k * kColumns, moved);
  for (int row = kRows - k; row < kRows; ++row) r.force_row[row] = true;
}

// A repaint of a larger terminal clears what lies outside the cells.
void ClearOutside(Renderer& r, Writer& w) {
  if (r.term_cols <= kColumns && r.term_rows <= kRows) return;
  w.Put("\x1b[0m");
  r.pen_fg = r.pen_bg = -1;
  if (r.term_cols > kColumns) {
    for (int row = 0; row < std::min(kRows, r.term_rows); ++row) {
      MoveTo(r, w, row, kColumns);
      w.Put("\x1b[K");
    }
  }
  if (r.term_rows > kRows) {
    MoveTo(r, w, kRows, 0);
    w.Put("\x1b[J");
  }
}

// Where the cursor of `f` shows on this terminal.
void CursorCell(const Renderer& r, const Frame& f, int& row, int& col) {
  row = std::clamp(f.cursor_row - r.view_top, 0, std::min(kRows, r.term_rows) - 1);
  col = std::clamp(f.cursor_col, 0, std::min(kColumns, r.term_cols) - 1);
}

// Places and shows the cursor, or hides it, as `f` asks.
void FinishCursor(Renderer& r, Writer& w, const Frame& f) {
  if (f.cursor_visible || !r.hide_cursor) {  // a cursor that cannot hide stays at the cursor
    int row, col;
    CursorCell(r, f, row, col);
    MoveTo(r, w, row, col);
    if (r.hide_cursor && r.cursor_shown != 1) {
      w.Put(kShowCursor);
      r.cursor_shown = 1;
    }
  } else if (r.cursor_shown != 0) {
    w.Put(kHideCursor);
    r.cursor_shown = 0;
  }
}

}  // namespace

int NearestTableEntry(int palette_index) {
  // Only the cube (16-231) and the grey ramp (232-255) have fixed colours; the
  // first 16 entries are whatever the terminal's theme makes them.
  const Rgb& c = kPalette[palette_index & 15];
  int best = 16, best_distance = 1 << 30;
  for (int i = 0; i < 216; ++i) {
    int d = Distance(c, kCubeLevels[i / 36], kCubeLevels[i / 6 % 6], kCubeLevels[i % 6]);
    if (d < best_distance) {
      best_distance = d;
      best = 16 + i;
    }
  }
  for (int i = 0; i < 24; ++i) {
    int v = 8 + 10 * i;
    int d = Distance(c, v, v, v);
    if (d < best_distance) {
      best_distance = d;
      best = 232 + i;
    }
  }
  return best;
}

void SetFeatures(Renderer& r, bool sync_updates, bool hide_cursor) {
  r.sync_updates = sync_updates;
  r.hide_cursor = hide_cursor;
  Invalidate(r);
}

void Configure(Renderer& r, ColourMode colours, const std::uint8_t colour_map[16]) {
  bool same =
      r.configured && r.colours == colours && std::memcmp(r.colour_map, colour_map, 16) == 0;
  r.configured = true;
  r.colours = colours;
  std::memcpy(r.colour_map, colour_map, 16);

  for (int b = 0; b < 256; ++b) {
    char32_t cp = platform::Cp1252ToCodePoint(static_cast<std::uint8_t>(b));
    if (cp == 0 || IsControl(cp)) cp = kPlaceholder;
    Renderer::Glyph& g = r.glyphs[b];
    std::memset(g.bytes, 0, sizeof g.bytes);
    g.len = static_cast<std::uint8_t>(EncodeUtf8(cp, g.bytes));
  }
  std::uint8_t palette_of[16];
  for (int n = 0; n < 16; ++n) palette_of[n] = colour_map[n] > 15 ? 0 : colour_map[n];
  for (int a = 0; a < 256; ++a) {
    const std::uint8_t fg = palette_of[a & 15], bg = palette_of[a >> 4];
    r.fg_of[a] = colours == ColourMode::Ansi16 && Hue(fg) == Hue(bg) ? kContrastOn[bg] : fg;
    r.bg_of[a] = bg;
  }
  for (int p = 0; p < 16; ++p) {
    if (colours == ColourMode::Direct) {
      const Rgb& c = kPalette[p];
      std::string rgb = std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
      SetParam(r.fg_param[p], "38;2;" + rgb);
      SetParam(r.bg_param[p], "48;2;" + rgb);
    } else if (colours == ColourMode::Table256) {
      const std::string entry = std::to_string(NearestTableEntry(p));
      SetParam(r.fg_param[p], "38;5;" + entry);
      SetParam(r.bg_param[p], "48;5;" + entry);
    } else {
      SetParam(r.fg_param[p], std::to_string(kAnsiForeground[p]));
      SetParam(r.bg_param[p], std::to_string(kAnsiForeground[p] + 10));
    }
  }
  if (r.scratch.size() < kScratchSize) r.scratch.resize(kScratchSize);
  if (!same) Invalidate(r);
}

void SetTerminalSize(Renderer& r, int cols, int rows) {
  if (cols < 1 || rows < 1) {
    cols = kColumns;
    rows = kRows;
  }
  r.term_cols = cols;
  r.term_rows = rows;
  Invalidate(r);
}

void Invalidate(Renderer& r) {
  r.valid = false;
  ForgetTerminalState(r);
}

bool TooSmall(const Renderer& r) { return r.term_cols < kColumns || r.term_rows < kRows; }

// The first row shown when the terminal has fewer rows than the console: the rows
// shown move only as far as it takes to keep the cursor's row among them.
int ViewTop(const Renderer& r, const Frame& f) {
  const int vis_rows = std::min(kRows, r.term_rows);
  int top = std::clamp(r.view_top, 0, kRows - vis_rows);
  const int cursor = std::clamp(f.cursor_row, 0, kRows - 1);
  if (cursor < top) top = cursor;
  if (cursor >= top + vis_rows) top = cursor - vis_rows + 1;
  return top;
}

void Render(Renderer& r, const Frame& frame, std::string& out) {
  EnsureConfigured(r);
  if (const int top = ViewTop(r, frame); top != r.view_top) {
    r.view_top = top;
    Invalidate(r);
  }
  const bool full = !r.valid;
  // Rows to draw: all after Invalidate, else those that differ from the last frame.
  bool draw[kRows];
  int rows_changed = 0;
  for (int row = 0; row < kRows; ++row) {
    draw[row] = full || !RowSame(frame, row, r.last, row);
    rows_changed += draw[row];
  }
  if (!full && rows_changed == 0 && frame.cursor_visible == r.last.cursor_visible) {
    int row0, col0, row1, col1;
    CursorCell(r, r.last, row0, col0);
    CursorCell(r, frame, row1, col1);
    if ((!frame.cursor_visible && r.hide_cursor) || (row0 == row1 && col0 == col1)) {
      r.last.cursor_row = frame.cursor_row;
      r.last.cursor_col = frame.cursor_col;
      return;
    }
  }

  const int vis_cols = std::min(kColumns, r.term_cols);
  const int vis_rows = std::min(kRows, r.term_rows);
  if (full) {
    ForgetTerminalState(r);
    std::fill(std::begin(r.force_row), std::end(r.force_row), true);
  }

  // The body is written first; the prefix, which depends on whether anything was
  // drawn, goes into the room left before it.
  char* body = r.scratch.data() + kPrefixRoom;
  Writer w{body};
  if (!full && !TooSmall(r)) {
    if (int k = FindScroll(r.last, frame, rows_changed)) {
      ScrollUp(r, w, k);
      for (int row = 0; row < kRows; ++row)
        draw[row] = r.force_row[row] || !RowSame(frame, row, r.last, row);
    }
  }
  for (int row = r.view_top; row < r.view_top + vis_rows; ++row)
    if (draw[row]) DrawRow(r, w, frame, row, vis_cols);
  if (full) ClearOutside(r, w);
  std::fill(std::begin(r.force_row), std::end(r.force_row), false);

  const bool drew = w.p != body;
  const bool hide = r.hide_cursor && r.cursor_shown != 0 && (drew || !frame.cursor_visible);
  if (hide) r.cursor_shown = 0;
  FinishCursor(r, w, frame);

  r.last = frame;
  r.valid = true;
  if (w.p == body && !hide) return;  // nothing the terminal shows changed

  char* start = body - (r.sync_updates ? kSyncBegin.size() : 0) - (hide ? kHideCursor.size() : 0);
  Writer pre{start};
  if (r.sync_updates) pre.Put(kSyncBegin);
  if (hide) pre.Put(kHideCursor);
  if (r.sync_updates) w.Put(kSyncEnd);
  out.append(start, static_cast<std::size_t>(w.p - start));
}

bool RenderNotice(Renderer& r, std::string_view text, std::string& out) {
  EnsureConfigured(r);
  int row, col, width;
  if (r.term_rows > kRows) {
    row = kRows;
    col = 0;
    width = r.term_cols;
  } else if (r.term_cols > kColumns) {
    row = 0;
    col = kColumns;
    width = r.term_cols - kColumns;
  } else {
    return false;
  }

  Writer w{r.scratch.data()};
  if (r.sync_updates) w.Put(kSyncBegin);
  if (r.hide_cursor && r.cursor_shown != 0) {
    w.Put(kHideCursor);
    r.cursor_shown = 0;
  }
  MoveTo(r, w, row, col);
  w.Put("\x1b[0m\x1b[K");  // default colours, and clear what an older notice left
  r.pen_fg = r.pen_bg = -1;
  out.append(r.scratch.data(), static_cast<std::size_t>(w.p - r.scratch.data()));

  const std::vector<std::string> glyphs = Glyphs(text);
  const int used = std::min(width, static_cast<int>(glyphs.size()));
  for (int k = 0; k < used; ++k) out += glyphs[k];
  r.cur_row = row;
  r.cur_col = col + used < r.term_cols ? col + used : -1;

  w.p = r.scratch.data();
  char* start = w.p;
  if (r.valid && (r.last.cursor_visible || !r.hide_cursor)) FinishCursor(r, w, r.last);
  if (r.sync_updates) w.Put(kSyncEnd);
  out.append(start, static_cast<std::size_t>(w.p - start));
  return true;
}

void RenderOverlay(Renderer& r, std::string_view text, std::string& out) {
  EnsureConfigured(r);
  const std::vector<std::string> glyphs = Glyphs(text);
  const int width = r.term_cols;
  std::string body;
  if (r.sync_updates) body += kSyncBegin;
  if (r.hide_cursor) body += kHideCursor;
  body += "\x1b[0m";
  // Wrapped at the last space that fits, else cut at the width.
  std::size_t k = 0;
  for (int row = 0; row < r.term_rows && k < glyphs.size(); ++row) {
    std::size_t end = std::min(glyphs.size(), k + static_cast<std::size_t>(width));
    if (end < glyphs.size()) {
      std::size_t space = end;
      while (space > k && glyphs[space] != " ") --space;
      if (space > k) end = space;
    }
    body += "\x1b[" + std::to_string(row + 1) + "H";
    for (std::size_t g = k; g < end; ++g) body += glyphs[g];
    if (static_cast<int>(end - k) < width) body += "\x1b[K";
    k = end;
    while (k < glyphs.size() && glyphs[k] == " ") ++k;
  }
  if (r.sync_updates) body += kSyncEnd;
  out += body;
  Invalidate(r);
}

}  // namespace term_render
