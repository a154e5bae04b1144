// Terminal drawing: the bytes produced are run through a small virtual terminal,
// which must end up showing exactly the console's frame, and which rejects any
// sequence, control byte or position the renderer must never send.
#include "console/term_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "platform/cp1252_literal.h"

namespace {

using term_render::ColourMode;
using term_render::Frame;
using term_render::kColumns;
using term_render::kRows;
using term_render::Renderer;
using namespace platform::literals;

constexpr int kDefault = -1;  // the terminal's default colour
constexpr int kGarbage = -2;  // content the terminal held before we drew
constexpr char32_t kPlaceholder = 0x25AF;

int TrueColour(int r, int g, int b) { return 0x1000000 | (r << 16) | (g << 8) | b; }
int TableColour(int n) { return 0x2000000 | n; }

struct VtCell {
  char32_t cp = '#';
  int fg = kGarbage;
  int bg = kGarbage;
};

// Interprets what the renderer may send: CUP, CHA, CUU/CUD/CUF/CUB, CR, LF, EL 0,
// ED 0, DL, DECSTBM, SGR, ?25 and ?2026, UTF-8 text. Autowrap is off. Anything
// else, and any move or write past the terminal's size, is recorded as an error.
class VirtualTerminal {
 public:
  VirtualTerminal(int cols, int rows)
      : cols_(cols), rows_(rows), bottom_(rows - 1), grid_(cols * rows) {}

  const VtCell& At(int row, int col) const { return grid_[row * cols_ + col]; }
  int row() const { return row_; }
  int col() const { return col_; }
  bool cursor_visible() const { return visible_; }
  bool in_sync() const { return sync_; }
  const std::vector<std::string>& errors() const { return errors_; }

  void Feed(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
      auto b = static_cast<unsigned char>(s[i]);
      if (b == 0x1B) {
        if (i + 1 >= s.size() || s[i + 1] != '[') return Error("ESC not starting a CSI");
        std::size_t j = i + 2;
        bool priv = j < s.size() && s[j] == '?';
        if (priv) ++j;
        std::vector<int> params{-1};
        for (; j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';');
             ++j) {
          if (s[j] == ';')
            params.push_back(-1);
          else
            params.back() = std::max(params.back(), 0) * 10 + (s[j] - '0');
        }
        if (j >= s.size()) return Error("unfinished CSI");
        Csi(priv, params, s[j]);
        i = j + 1;
      } else if (b == '\r') {
        col_ = 0;
        pending_ = false;
        ++i;
      } else if (b == '\n') {
        LineFeed();
        ++i;
      } else {
        std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (len == 0 || i + len > s.size()) return Error("invalid UTF-8");
        char32_t cp = len == 1 ? b : b & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
          return Error("control character " + std::to_string(cp));
        Put(cp);
        i += len;
      }
    }
  }

 private:
  void Error(const std::string& what) { errors_.push_back(what); }

  int Param(const std::vector<int>& p, std::size_t i, int dflt) const {
    return i < p.size() && p[i] > 0 ? p[i] : dflt;
  }

  void MoveTo(int row, int col) {
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_) {
      Error("cursor moved off the terminal to " + std::to_string(row) + "," + std::to_string(col));
      row = std::clamp(row, 0, rows_ - 1);
      col = std::clamp(col, 0, cols_ - 1);
    }
    row_ = row;
    col_ = col;
    pending_ = false;
  }

  void Blank(int row, int from, int to) {
    for (int c = from; c < to; ++c) grid_[row * cols_ + c] = VtCell{' ', fg_, bg_};
  }

  void DeleteLines(int n) {
    if (row_ < top_ || row_ > bottom_) return;
    for (int r = row_; r <= bottom_; ++r) {
      if (r + n <= bottom_)
        std::copy_n(&grid_[(r + n) * cols_], cols_, &grid_[r * cols_]);
      else
        Blank(r, 0, cols_);
    }
    col_ = 0;
    pending_ = false;
  }

  void LineFeed() {
    pending_ = false;
    if (row_ == bottom_) {
      Error("line feed scrolled");
      int keep = row_;
      row_ = top_;
      DeleteLines(1);
      row_ = keep;
    } else if (row_ < rows_ - 1) {
      ++row_;
    }
  }

  void Put(char32_t cp) {
    if (!sync_) Error("text outside a synchronized update");
    if (visible_) Error("text drawn with the cursor shown");
    if (pending_) return Error("text written past the last column");
    grid_[row_ * cols_ + col_] = VtCell{cp, fg_, bg_};
    if (col_ == cols_ - 1)
      pending_ = true;
    else
      ++col_;
  }

  void Sgr(const std::vector<int>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      int v = p[i] < 0 ? 0 : p[i];
      if (v == 0) {
        fg_ = bg_ = kDefault;
      } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
        (v == 38 ? fg_ : bg_) = TrueColour(p[i + 2], p[i + 3], p[i + 4]);
        i += 4;
      } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5 && p[i + 2] >= 0 &&
                 p[i + 2] < 256) {
        (v == 38 ? fg_ : bg_) = TableColour(p[i + 2]);
        i += 2;
      } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
        fg_ = v;
      } else if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) {
        bg_ = v;
      } else {
        return Error("SGR " + std::to_string(v));
      }
    }
  }

  void Csi(bool priv, const std::vector<int>& p, char final) {
    if (priv) {
      int mode = Param(p, 0, 0);
      bool on = final == 'h';
      if ((final != 'h' && final != 'l') || p.size() != 1) return Error("private mode sequence");
      if (mode == 25) {
        visible_ = on;
      } else if (mode == 2026) {
        if (sync_ == on) Error("synchronized update nested or unopened");
        sync_ = on;
      } else {
        Error("private mode " + std::to_string(mode));
      }
      return;
    }
    switch (final) {
      case 'H':
        MoveTo(Param(p, 0, 1) - 1, Param(p, 1, 1) - 1);
        break;
      case 'G':
        MoveTo(row_, Param(p, 0, 1) - 1);
        break;
      case 'A':
        MoveTo(row_ - Param(p, 0, 1), col_);
        break;
      case 'B':
        MoveTo(row_ + Param(p, 0, 1), col_);
        break;
      case 'C':
        MoveTo(row_, col_ + Param(p, 0, 1));
        break;
      case 'D':
        MoveTo(row_, col_ - Param(p, 0, 1));
        break;
      case 'K':
        if (Param(p, 0, 0) != 0) return Error("EL other than 0");
        Blank(row_, col_, cols_);
        break;
      case 'J':
        if (Param(p, 0, 0) != 0) return Error("ED other than 0");
        Blank(row_, col_, cols_);
        for (int r = row_ + 1; r < rows_; ++r) Blank(r, 0, cols_);
        break;
      case 'M':
        DeleteLines(Param(p, 0, 1));
        break;
      case 'r':
        top_ = Param(p, 0, 1) - 1;
        bottom_ = Param(p, 1, rows_) - 1;
        if (top_ >= bottom_ || bottom_ >= rows_) Error("bad scroll region");
        MoveTo(0, 0);
        break;
      case 'm':
        Sgr(p);
        break;
      default:
        Error(std::string("CSI final ") + final);
    }
  }

  int cols_, rows_;
  int top_ = 0, bottom_;
  std::vector<VtCell> grid_;
  int row_ = 0, col_ = 0;
  bool pending_ = false;
  int fg_ = kDefault, bg_ = kDefault;
  bool visible_ = true;
  bool sync_ = false;
  std::vector<std::string> errors_;
};

constexpr std::uint8_t kIdentity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Entries above 15 draw black; several numbers share a colour.
constexpr std::uint8_t kOddMap[16] = {0, 9, 2, 16, 4, 5, 200, 7, 8, 1, 10, 11, 12, 13, 14, 255};

// The console's palette and the ANSI colour of each entry's role, as the console
// documents them.
constexpr int kRgb[16][3] = {{0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
                             {255, 0, 0},     {142, 0, 142},   {68, 34, 34},    {192, 192, 192},
                             {128, 128, 128}, {128, 128, 255}, {128, 255, 128}, {128, 255, 255},
                             {255, 128, 128}, {255, 128, 255}, {255, 255, 0},   {255, 255, 255}};
constexpr int kAnsi[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};

// The 256-colour table's entry nearest to each palette entry, among those with
// fixed colours (the cube and the greys); 6 (dark brown) is nearest a dark grey.
constexpr int kNearest[16] = {16, 21, 46, 51, 196, 90, 236, 250, 244, 105, 120, 123, 210, 213, 226, 231};
// With 16 colours, the foreground drawn instead of one of the background's own
// colour: black on light backgrounds, bright white on dark ones.
constexpr int kContrastOn[16] = {97, 97, 30, 30, 97, 97, 30, 30, 97, 97, 30, 30, 30, 30, 30, 30};

int ExpectedColour(ColourMode mode, const std::uint8_t* map, int n, bool background) {
  int p = map[n] > 15 ? 0 : map[n];
  if (mode == ColourMode::Direct) return TrueColour(kRgb[p][0], kRgb[p][1], kRgb[p][2]);
  if (mode == ColourMode::Table256) return TableColour(kNearest[p]);
  return kAnsi[p] + (background ? 10 : 0);
}

// The two colours a cell of attribute `attr` shows.
std::pair<int, int> ExpectedPair(ColourMode mode, const std::uint8_t* map, std::uint8_t attr) {
  int fg = ExpectedColour(mode, map, attr & 15, false);
  int bg = ExpectedColour(mode, map, attr >> 4, true);
  if (mode == ColourMode::Ansi16 && fg % 10 == (bg - 10) % 10)
    fg = kContrastOn[map[attr >> 4] > 15 ? 0 : map[attr >> 4]];
  return {fg, bg};
}

char32_t ExpectedGlyph(std::uint8_t byte) {
  char32_t cp = platform::Cp1252ToCodePoint(byte);
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return kPlaceholder;
  return cp;
}

Frame BlankFrame(std::uint8_t attr = 0x07) {
  Frame f{};
  std::memset(f.chars, ' ', sizeof f.chars);
  std::memset(f.attrs, attr, sizeof f.attrs);
  f.cursor_visible = true;
  return f;
}

void Write(Frame& f, int row, int col, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < kColumns; ++i) {
    f.chars[row * kColumns + col + i] = static_cast<std::uint8_t>(text[i]);
    f.attrs[row * kColumns + col + i] = attr;
  }
}

// The terminal shows the frame's cells that fit, the cursor where the frame puts
// it, and nothing but default blanks outside the cells.
testing::AssertionResult Shows(const VirtualTerminal& vt, const Frame& f, ColourMode mode,
                               const std::uint8_t* map, int cols, int rows, int top = 0) {
  // A terminal of fewer rows shows those around the cursor.
  if (top < 0 || top + std::min(rows, kRows) > kRows ||
      (rows < kRows && (f.cursor_row < top || f.cursor_row >= top + rows)))
    return testing::AssertionFailure() << "rows from " << top << " shown, cursor on row " << f.cursor_row;
  if (!vt.errors().empty())
    return testing::AssertionFailure() << "terminal error: " << vt.errors()[0];
  if (vt.in_sync()) return testing::AssertionFailure() << "synchronized update left open";
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const VtCell& got = vt.At(r, c);
      VtCell want{' ', kDefault, kDefault};
      if (r < kRows && c < kColumns) {
        int i = (r + top) * kColumns + c;
        auto [fg, bg] = ExpectedPair(mode, map, f.attrs[i]);
        want = {ExpectedGlyph(f.chars[i]), fg, bg};
      }
      if (got.cp != want.cp || got.fg != want.fg || got.bg != want.bg)
        return testing::AssertionFailure()
               << "cell " << r << "," << c << " shows U+" << std::hex << uint32_t{got.cp} << " "
               << got.fg << "/" << got.bg << ", wants U+" << uint32_t{want.cp} << " " << want.fg
               << "/" << want.bg;
    }
  }
  if (vt.cursor_visible() != f.cursor_visible)
    return testing::AssertionFailure() << "cursor visibility " << vt.cursor_visible();
  int want_row = std::min({f.cursor_row - top, kRows - 1, rows - 1});
  int want_col = std::min({f.cursor_col, kColumns - 1, cols - 1});
  if (f.cursor_visible && (vt.row() != want_row || vt.col() != want_col))
    return testing::AssertionFailure() << "cursor at " << vt.row() << "," << vt.col() << ", wants "
                                       << want_row << "," << want_col;
  return testing::AssertionSuccess();
}

struct Mode {
  ColourMode colours;
  const std::uint8_t* map;
};
const char* ModeName(ColourMode m) {
  return m == ColourMode::Direct ? "Truecolor" : m == ColourMode::Table256 ? "Table256" : "Ansi16";
}
void PrintTo(const Mode& m, std::ostream* os) { *os << ModeName(m.colours); }
constexpr ColourMode kModes[] = {ColourMode::Ansi16, ColourMode::Table256, ColourMode::Direct};

class TermRenderProperty : public testing::TestWithParam<Mode> {};

// Random edits of the kinds a console makes (single cells, text runs, colour
// changes, scrolls, cursor moves, whole new screens), with terminal resizes and a
// colour-map change along the way: after every update the terminal shows the frame.
TEST_P(TermRenderProperty, EveryUpdateLeavesTheTerminalShowingTheFrame) {
  const Mode setup = GetParam();
  struct Size {
    int cols, rows;
  };
  const Size sizes[] = {{80, 25},  {100, 30}, {60, 20}, {80, 40}, {120, 25},
                        {100, 20}, {79, 24},  {1, 1},   {80, 25}};
  constexpr int kStepsPerSize = 60;
  const std::uint8_t attrs[] = {0x07, 0x07, 0x07, 0x1F, 0x70, 0x4E, 0x0A};

  std::mt19937 rng(20240611);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  auto random_char = [&]() -> std::uint8_t {
    static constexpr std::string_view kText = "abcdefghijklmnopqrstuvwxyz  ,.:ÁÉÍÓÚãõçâêô"_cp1252;
    return pick(4) == 0 ? static_cast<std::uint8_t>(pick(256))
                        : static_cast<std::uint8_t>(kText[pick(kText.size())]);
  };
  auto random_attr = [&]() -> std::uint8_t {
    return pick(5) == 0 ? static_cast<std::uint8_t>(pick(256)) : attrs[pick(sizeof attrs)];
  };

  const std::uint8_t* map = setup.map;
  Renderer r;
  Configure(r, setup.colours, map);
  Frame f = BlankFrame();
  for (int i = 0; i < term_render::kCells; ++i)
    if (i % kColumns < 20 + i / kColumns * 2) f.chars[i] = random_char();
  std::string out;
  VirtualTerminal vt(1, 1);
  Size size{};

  for (int step = 0; step < kStepsPerSize * static_cast<int>(std::size(sizes)); ++step) {
    if (step % kStepsPerSize == 0) {
      size = sizes[step / kStepsPerSize];
      SetTerminalSize(r, size.cols, size.rows);
      vt = VirtualTerminal(size.cols, size.rows);
    }
    if (step == 200) {
      map = map == kIdentity ? kOddMap : kIdentity;
      Configure(r, setup.colours, map);
    }
    switch (pick(9)) {
      case 0: {  // one cell
        int i = pick(term_render::kCells);
        f.chars[i] = random_char();
        f.attrs[i] = random_attr();
        break;
      }
      case 1: {  // a run of text in one colour
        int row = pick(kRows), col = pick(kColumns), len = 1 + pick(30);
        std::uint8_t attr = random_attr();
        for (int c = col; c < std::min(kColumns, col + len); ++c) {
          f.chars[row * kColumns + c] = random_char();
          f.attrs[row * kColumns + c] = attr;
        }
        break;
      }
      case 2: {  // scroll up by a few rows; new text at the bottom
        int k = 1 + pick(3);
        std::memmove(f.chars, f.chars + k * kColumns, (kRows - k) * kColumns);
        std::memmove(f.attrs, f.attrs + k * kColumns, (kRows - k) * kColumns);
        for (int i = (kRows - k) * kColumns; i < term_render::kCells; ++i) {
          f.chars[i] = i % kColumns < 50 ? random_char() : ' ';
          f.attrs[i] = 0x07;
        }
        break;
      }
      case 3:  // cursor
        f.cursor_col = pick(kColumns + 1);
        f.cursor_row = pick(kRows);
        if (pick(3) == 0) f.cursor_visible = !f.cursor_visible;
        break;
      case 4:  // scattered cells
        for (int n = 0; n < 12; ++n) {
          int i = pick(term_render::kCells);
          f.chars[i] = random_char();
          f.attrs[i] = random_attr();
        }
        break;
      case 5:  // a new screen
        if (pick(4) == 0) {
          for (int i = 0; i < term_render::kCells; ++i) {
            f.chars[i] = random_char();
            f.attrs[i] = random_attr();
          }
        }
        break;
      case 6:  // a rectangle changes colour
        for (int row = pick(kRows), h = 1 + pick(6); h > 0 && row < kRows; --h, ++row)
          std::memset(f.attrs + row * kColumns + 10, random_attr(), 30);
        break;
      case 7:
        if (pick(4) == 0) Invalidate(r);
        break;
      default:  // nothing
        break;
    }
    out.clear();
    Render(r, f, out);
    vt.Feed(out);
    ASSERT_TRUE(Shows(vt, f, setup.colours, map, size.cols, size.rows, r.view_top))
        << "step " << step << " terminal " << size.cols << "x" << size.rows;
  }
}

INSTANTIATE_TEST_SUITE_P(TermRender, TermRenderProperty,
                         testing::Values(Mode{ColourMode::Ansi16, kIdentity},
                                         Mode{ColourMode::Direct, kIdentity},
                                         Mode{ColourMode::Table256, kIdentity},
                                         Mode{ColourMode::Ansi16, kOddMap},
                                         Mode{ColourMode::Direct, kOddMap},
                                         Mode{ColourMode::Table256, kOddMap}),
                         [](const testing::TestParamInfo<Mode>& info) {
                           return std::string(ModeName(info.param.colours)) +
                                  (info.param.map == kIdentity ? "IdentityMap" : "OddMap");
                         });

// A renderer that has drawn a screen of text on a fresh virtual terminal.
struct Drawn {
  Renderer r;
  VirtualTerminal vt{kColumns, kRows};
  Frame f = BlankFrame();
  ColourMode truecolor;

  explicit Drawn(ColourMode tc, int cols = kColumns, int rows = kRows) : vt(cols, rows), truecolor(tc) {
    Configure(r, tc, kIdentity);
    SetTerminalSize(r, cols, rows);
    for (int row = 0; row < kRows; ++row)
      Write(f, row, 0, "Linha de texto comum, como numa apresentação lida em voz alta."_cp1252,
            0x07);
    Write(f, 0, 0, " KELBRIS ", 0x1F);
    f.cursor_col = 5;
    f.cursor_row = 24;
    std::string out;
    Render(r, f, out);
    vt.Feed(out);
  }
  std::string Update() {
    std::string out;
    Render(r, f, out);
    vt.Feed(out);
    return out;
  }
};

TEST(TermRender, NoVisibleChangeWritesNothing) {
  struct Case {
    const char* what;
    void (*before)(Frame&);  // drawn first
    void (*edit)(Frame&);    // then this must add nothing
    int cols, rows;
  } cases[] = {
      {"same frame", [](Frame&) {}, [](Frame&) {}, 80, 25},
      {"hidden cursor moved", [](Frame& f) { f.cursor_visible = false; },
       [](Frame& f) {
         f.cursor_col = 40;
         f.cursor_row = 3;
       },
       80, 25},
      {"cell beyond a narrow terminal", [](Frame&) {}, [](Frame& f) { f.chars[70] = 'Z'; }, 60, 25},
      {"cursor column 80 where 79 was",
       [](Frame& f) {
         f.cursor_col = 79;
         f.cursor_row = 0;
       },
       [](Frame& f) { f.cursor_col = 80; }, 80, 25},
  };
  for (const Case& c : cases) {
    for (ColourMode tc : kModes) {
      Drawn d(tc, c.cols, c.rows);
      c.before(d.f);
      d.Update();
      c.edit(d.f);
      EXPECT_EQ(d.Update(), "") << c.what;
      EXPECT_TRUE(Shows(d.vt, d.f, tc, kIdentity, c.cols, c.rows)) << c.what;
    }
  }
}

TEST(TermRender, OneChangedCellIsASmallUpdate) {
  struct Case {
    const char* what;
    std::uint8_t ch, attr;
  } cases[] = {{"letter", 'x', 0x07}, {"accented letter", 0xE7, 0x07}, {"colour", 'L', 0x4E}};
  for (const Case& c : cases) {
    for (ColourMode tc : kModes) {
      Drawn d(tc);
      d.f.chars[12 * kColumns + 33] = c.ch;
      d.f.attrs[12 * kColumns + 33] = c.attr;
      std::string out = d.Update();
      EXPECT_GT(out.size(), 0u) << c.what;
      // 16-colour mode may change both colours; 24-bit colour only the letter here;
      // the 256-colour table's numbers are a little longer.
      if (tc == ColourMode::Ansi16 || c.attr == 0x07) {
        EXPECT_LT(out.size(), 64u) << c.what << " " << ModeName(tc);
      } else if (tc == ColourMode::Table256) {
        EXPECT_LT(out.size(), 80u) << c.what;
      }
      EXPECT_TRUE(Shows(d.vt, d.f, tc, kIdentity, kColumns, kRows)) << c.what;
    }
  }
}

TEST(TermRender, AScrolledScreenCostsLittleMoreThanTheNewRows) {
  for (ColourMode tc : kModes) {
    for (int rows : {25, 30}) {
      for (int k : {1, 3}) {
        Drawn d(tc, 100, rows);
        for (int row = 0; row < kRows; ++row)
          Write(d.f, row, 0, std::string(1 + row * 3 % 70, 'a' + row), 0x07);
        d.Update();
        Renderer copy = d.r;
        Invalidate(copy);
        std::string repaint;
        Render(copy, d.f, repaint);

        std::memmove(d.f.chars, d.f.chars + k * kColumns, (kRows - k) * kColumns);
        std::memmove(d.f.attrs, d.f.attrs + k * kColumns, (kRows - k) * kColumns);
        std::memset(d.f.chars + (kRows - k) * kColumns, ' ', k * kColumns);
        std::string out = d.Update();
        // The rows brought in, and a few dozen bytes more.
        EXPECT_LT(out.size(), k * kColumns + 100u)
            << ModeName(tc) << " rows " << rows << " by " << k;
        EXPECT_LT(out.size() * 6, repaint.size());
        EXPECT_TRUE(Shows(d.vt, d.f, tc, kIdentity, 100, rows))
            << ModeName(tc) << " rows " << rows << " by " << k;
      }
    }
  }
}

// The cursor follows typing: the cell before it was just written.
TEST(TermRender, CursorShowsAtTheFramesCursor) {
  struct Case {
    int col, row, cols, rows, want_col, want_row;
  } cases[] = {
      {80, 3, 80, 25, 79, 3},  // just after the last column was written
      {80, 24, 80, 25, 79, 24},
      {80, 24, 100, 30, 79, 24},
      {79, 24, 80, 25, 79, 24},
      {0, 0, 80, 25, 0, 0},
      {1, 0, 80, 25, 1, 0},
      {70, 22, 60, 20, 59, 17},  // a terminal too small for it: its nearest cell, with
                                 // rows 5 to 24 shown since the cursor was on the last
      {60, 10, 60, 25, 59, 10},
  };
  for (const Case& c : cases) {
    Drawn d(ColourMode::Ansi16, c.cols, c.rows);
    d.f.cursor_col = c.col;
    d.f.cursor_row = c.row;
    if (c.col > 0) d.f.chars[c.row * kColumns + c.col - 1] = 'x';
    d.Update();
    EXPECT_TRUE(Shows(d.vt, d.f, ColourMode::Ansi16, kIdentity, c.cols, c.rows, d.r.view_top))
        << c.col << "," << c.row;
    EXPECT_EQ(d.vt.col(), c.want_col) << c.col << "," << c.row;
    EXPECT_EQ(d.vt.row(), c.want_row) << c.col << "," << c.row;
  }
}

TEST(TermRender, BytesUnsafeForATerminalDrawAsAPlaceholder) {
  struct Case {
    std::uint8_t byte;
    char32_t shown;
  } cases[] = {
      {0x81, kPlaceholder}, {0x8D, kPlaceholder}, {0x8F, kPlaceholder}, {0x90, kPlaceholder},
      {0x9D, kPlaceholder}, {0x7F, kPlaceholder}, {0x1B, kPlaceholder}, {0x00, kPlaceholder},
      {0x0A, kPlaceholder}, {0x0D, kPlaceholder}, {0x9B, 0x203A},       {0x80, 0x20AC},
      {0xE9, 0xE9},         {0xA0, 0xA0},         {'?', '?'},
  };
  for (ColourMode tc : kModes) {
    Drawn d(tc);
    for (std::size_t i = 0; i < std::size(cases); ++i) d.f.chars[5 * kColumns + i] = cases[i].byte;
    d.Update();
    ASSERT_TRUE(d.vt.errors().empty()) << d.vt.errors()[0];
    for (std::size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(d.vt.At(5, static_cast<int>(i)).cp, cases[i].shown)
          << "byte " << int(cases[i].byte);
  }
}

// Colour n (through the colour map) as the 16 ANSI colours: the colour of the same
// role, on a background of another colour (and as a background under one).
TEST(TermRender, SixteenColoursKeepEachColoursRole) {
  struct Case {
    int colour, fg, bg;
  } cases[] = {{0, 30, 40},  {1, 34, 44},  {4, 31, 41},   {6, 33, 43},  {7, 37, 47},
               {8, 90, 100}, {9, 94, 104}, {14, 93, 103}, {15, 97, 107}};
  for (const Case& c : cases) {
    const int other = c.colour == 4 || c.colour == 12 ? 1 : 4;  // red, else blue
    Drawn d(ColourMode::Ansi16);
    d.f.attrs[0] = static_cast<std::uint8_t>(c.colour | other << 4);
    d.f.attrs[1] = static_cast<std::uint8_t>(other | c.colour << 4);
    d.Update();
    EXPECT_EQ(d.vt.At(0, 0).fg, c.fg) << "colour " << c.colour;
    EXPECT_EQ(d.vt.At(0, 1).bg, c.bg) << "colour " << c.colour;
  }
}

// With 16 colours, no attribute draws its foreground in its background's colour,
// bright or not; every other foreground keeps its role.
TEST(TermRender, SixteenColoursNeverDrawAForegroundOfItsBackgroundsColour) {
  for (const std::uint8_t* map : {kIdentity, kOddMap}) {
    Renderer r;
    Configure(r, ColourMode::Ansi16, map);
    VirtualTerminal vt(kColumns, kRows);
    Frame f = BlankFrame();
    for (int a = 0; a < 256; ++a) {
      f.chars[a] = 'x';
      f.attrs[a] = static_cast<std::uint8_t>(a);
    }
    std::string out;
    Render(r, f, out);
    vt.Feed(out);
    ASSERT_TRUE(vt.errors().empty()) << vt.errors()[0];
    for (int a = 0; a < 256; ++a) {
      const VtCell& cell = vt.At(a / kColumns, a % kColumns);
      const int role_fg = ExpectedColour(ColourMode::Ansi16, map, a & 15, false);
      const int role_bg = ExpectedColour(ColourMode::Ansi16, map, a >> 4, true);
      EXPECT_EQ(cell.bg, role_bg) << "attribute " << a;
      EXPECT_NE(cell.fg % 10, (cell.bg - 10) % 10) << "attribute " << a << ": " << cell.fg << " on " << cell.bg;
      if (role_fg % 10 != (role_bg - 10) % 10)
        EXPECT_EQ(cell.fg, role_fg) << "attribute " << a;
      else
        EXPECT_TRUE(cell.fg == 30 || cell.fg == 97) << "attribute " << a << ": " << cell.fg;
    }
  }
}

// The file picker's items are white (15) on brown (6), the current one yellow (14)
// on brown: in every mode the current item is readable and unlike the others.
TEST(TermRender, ThePickersCurrentItemStandsOutInEveryMode) {
  struct Case {
    ColourMode mode;
    int item_fg, current_fg, bg;
  } cases[] = {
      {ColourMode::Ansi16, 97, 30, 43},  // not bright yellow on yellow
      {ColourMode::Table256, TableColour(231), TableColour(226), TableColour(236)},
      {ColourMode::Direct, TrueColour(255, 255, 255), TrueColour(255, 255, 0), TrueColour(68, 34, 34)},
  };
  for (const Case& c : cases) {
    Drawn d(c.mode);
    Write(d.f, 3, 10, "apresentacao.pptx", 0x6F);
    Write(d.f, 4, 10, "demonstracao.pptx", 0x6E);
    d.Update();
    ASSERT_TRUE(d.vt.errors().empty()) << d.vt.errors()[0];
    EXPECT_EQ(d.vt.At(3, 10).fg, c.item_fg) << ModeName(c.mode);
    EXPECT_EQ(d.vt.At(4, 10).fg, c.current_fg) << ModeName(c.mode);
    EXPECT_EQ(d.vt.At(4, 10).bg, c.bg) << ModeName(c.mode);
    EXPECT_EQ(d.vt.At(3, 10).bg, c.bg) << ModeName(c.mode);
  }
}

TEST(TermRender, TheTableEntryNearestEachPaletteEntry) {
  for (int p = 0; p < 16; ++p) EXPECT_EQ(term_render::NearestTableEntry(p), kNearest[p]) << "palette " << p;
}

TEST(TermRender, ColourMapChoosesThePaletteEntry) {
  struct Case {
    ColourMode mode;
    int colour;  // drawn with kOddMap
    int shown;   // foreground seen
  } cases[] = {
      {ColourMode::Ansi16, 3, 97},  // map entry 16: black, on black: bright white instead
      {ColourMode::Direct, 3, TrueColour(0, 0, 0)},  // map entry 16: black
      {ColourMode::Table256, 3, TableColour(16)},
      {ColourMode::Ansi16, 6, 97},
      {ColourMode::Direct, 15, TrueColour(0, 0, 0)},  // 200, 255: black
      {ColourMode::Ansi16, 1, 94},
      {ColourMode::Direct, 1, TrueColour(128, 128, 255)},  // entry 9
      {ColourMode::Table256, 1, TableColour(105)},
      {ColourMode::Direct, 5, TrueColour(142, 0, 142)},
      {ColourMode::Table256, 5, TableColour(90)},
  };
  for (const Case& c : cases) {
    Renderer r;
    Configure(r, c.mode, kOddMap);
    VirtualTerminal vt(kColumns, kRows);
    Frame f = BlankFrame(static_cast<std::uint8_t>(c.colour));
    std::string out;
    Render(r, f, out);
    vt.Feed(out);
    EXPECT_EQ(vt.At(7, 7).fg, c.shown) << "colour " << c.colour << " " << ModeName(c.mode);
  }
}

TEST(TermRender, TooSmallWhenEitherSideIsShort) {
  struct Case {
    int cols, rows;
    bool small;
  } cases[] = {{80, 25, false}, {200, 60, false}, {79, 25, true}, {80, 24, true}, {0, 0, false}};
  for (const Case& c : cases) {
    Renderer r;
    SetTerminalSize(r, c.cols, c.rows);
    EXPECT_EQ(TooSmall(r), c.small) << c.cols << "x" << c.rows;
  }
}

// A notice goes below the cells, else to their right, cut to the room there, and
// leaves the cells and the cursor as they were.
TEST(TermRender, NoticeGoesOutsideTheCells) {
  const std::string text = "Terminal pequeno: aumente para 80x25\x07 colunas.";
  struct Case {
    int cols, rows;
    bool drawn;
    int row, col;
  } cases[] = {{100, 20, true, 0, 80},
               {60, 30, true, 25, 0},
               {120, 40, true, 25, 0},
               {80, 25, false, 0, 0},
               {60, 20, false, 0, 0}};
  for (const Case& c : cases) {
    Drawn d(ColourMode::Direct, c.cols, c.rows);
    std::string out;
    EXPECT_EQ(RenderNotice(d.r, text, out), c.drawn) << c.cols << "x" << c.rows;
    if (!c.drawn) {
      EXPECT_EQ(out, "");
      continue;
    }
    d.vt.Feed(out);
    std::u32string shown;
    for (int col = c.col; col < c.cols; ++col) shown += d.vt.At(c.row, col).cp;
    std::u32string want = U"Terminal pequeno: aumente para 80x25\u25AF colunas.";
    want.resize(c.cols - c.col, U' ');
    EXPECT_EQ(shown, want) << c.cols << "x" << c.rows;
    // The cells and the cursor are intact: compare the cells' area only.
    VirtualTerminal& vt = d.vt;
    EXPECT_EQ(vt.errors(), std::vector<std::string>{});
    EXPECT_TRUE(vt.cursor_visible());
    const int top = d.r.view_top;  // a terminal of fewer rows shows the cursor's
    EXPECT_EQ(vt.row(), std::min(d.f.cursor_row - top, c.rows - 1));
    EXPECT_EQ(vt.col(), std::min(d.f.cursor_col, c.cols - 1));
    EXPECT_EQ(vt.At(0, 1).cp, top == 0 ? U'K' : U'i');
    // Drawing continues correctly after the notice moved the cursor and colours.
    d.f.chars[top * kColumns + 3] = 'Z';
    d.f.attrs[top * kColumns + 3] = 0x4E;
    d.Update();
    EXPECT_EQ(d.vt.At(0, 3).cp, U'Z');
    EXPECT_EQ(d.vt.At(0, 3).bg, TrueColour(255, 0, 0));
    EXPECT_TRUE(d.vt.errors().empty());
  }
}

// A terminal of fewer than 25 rows shows the rows around the cursor: they move
// only as far as it takes to keep the cursor's row shown.
TEST(TermRender, FewerRowsFollowTheCursor) {
  struct Step {
    int cursor_row, want_top;
  };
  struct Case {
    int rows;
    std::vector<Step> steps;  // after a first frame with the cursor on the last row
  } cases[] = {
      {24, {{0, 0}, {23, 0}, {24, 1}, {10, 1}, {0, 0}, {24, 1}}},
      {10, {{5, 5}, {12, 5}, {24, 15}, {20, 15}, {14, 14}, {0, 0}}},
      {1, {{7, 7}, {24, 24}, {0, 0}}},
      {25, {{24, 0}}},
      {40, {{24, 0}}},
  };
  for (const Case& c : cases) {
    for (ColourMode m : kModes) {
      Drawn d(m, kColumns, c.rows);
      for (int row = 0; row < kRows; ++row) Write(d.f, row, 60, "linha " + std::to_string(row), 0x1E);
      for (const Step& s : c.steps) {
        d.f.cursor_row = s.cursor_row;
        d.f.cursor_col = 3;
        d.Update();
        EXPECT_EQ(d.r.view_top, s.want_top) << c.rows << " rows, cursor on " << s.cursor_row;
        EXPECT_TRUE(Shows(d.vt, d.f, m, kIdentity, kColumns, c.rows, d.r.view_top))
            << c.rows << " rows, cursor on " << s.cursor_row;
      }
    }
  }
}

// A message over the cells: wrapped at spaces to the terminal's width, in default
// colours, cursor hidden; the next update draws every cell again.
TEST(TermRender, OverlayShowsOverTheCellsUntilTheNextUpdate) {
  const std::string text = "O terminal é menor que 80x25: aumente a janela.";
  struct Case {
    int cols, rows;
    std::vector<std::u32string> lines;
  } cases[] = {
      {80, 24, {U"O terminal é menor que 80x25: aumente a janela."}},
      {30, 10, {U"O terminal é menor que 80x25:", U"aumente a janela."}},
      {20, 2, {U"O terminal é menor", U"que 80x25: aumente a"}},
  };
  for (const Case& c : cases) {
    Drawn d(ColourMode::Ansi16, c.cols, c.rows);
    std::string out;
    RenderOverlay(d.r, text, out);
    d.vt.Feed(out);
    ASSERT_TRUE(d.vt.errors().empty()) << d.vt.errors()[0];
    EXPECT_FALSE(d.vt.cursor_visible());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      std::u32string shown;
      for (int col = 0; col < c.cols; ++col) shown += d.vt.At(static_cast<int>(i), col).cp;
      std::u32string want = c.lines[i];
      want.resize(c.cols, U' ');
      EXPECT_EQ(shown, want) << c.cols << "x" << c.rows << " line " << i;
      EXPECT_EQ(d.vt.At(static_cast<int>(i), 0).fg, kDefault);
    }
    d.Update();
    EXPECT_TRUE(Shows(d.vt, d.f, ColourMode::Ansi16, kIdentity, c.cols, c.rows, d.r.view_top));
  }
}

// A terminal without synchronized updates or cursor visibility (the Linux console
// has no synchronized updates) is sent neither.
TEST(TermRender, FeaturesTheTerminalLacksAreNotSent) {
  for (bool sync : {false, true}) {
    for (bool hide : {false, true}) {
      Renderer r;
      Configure(r, ColourMode::Ansi16, kIdentity);
      SetFeatures(r, sync, hide);
      Frame f = BlankFrame();
      Write(f, 2, 0, "texto", 0x1F);
      std::string out;
      Render(r, f, out);
      f.cursor_visible = false;
      Write(f, 3, 0, "mais", 0x1F);
      Render(r, f, out);
      RenderNotice(r, "aviso", out);  // no room: nothing
      EXPECT_EQ(out.find("\x1b[?2026") != std::string::npos, sync) << sync << hide;
      EXPECT_EQ(out.find("\x1b[?25") != std::string::npos, hide) << sync << hide;
    }
  }
}

}  // namespace
