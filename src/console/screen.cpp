// The screen buffer: cells, cursor with deferred wrap, writing with control
// characters, line feed and scrolling, colours, reading cells back.
#include <algorithm>
#include <cstring>

#include "console/txcrt_internal.h"

namespace TxCrt {
using namespace detail;

namespace {

// Keeps the console's text as two parallel byte arrays, characters and attributes, in the shared
// ConsoleState and passes changes to the backend. Writing stores cells first and widens a pending
// segment, seg_left up to but excluding seg_right, on the cursor's row. DrawSegment later sends
// that segment out, so it must be drawn before the cursor leaves the row. Cursor positions are
// zero-based within the write area, and CellIndex turns them into array offsets. AllocateCells has
// to run before cells are touched.
std::int32_t AreaWidth() { return S().area.right - S().area.left + 1; }
std::int32_t AreaHeight() { return S().area.bottom - S().area.top + 1; }
// Rows are a full screen width apart even when the area is narrower: with 80 screen columns and an
// area at left 10, top 5, column 2 of row 1 is at (1 + 5) * 80 + 2 + 10 = 492.
std::size_t CellIndex(std::int32_t col, std::int32_t row) {
  return static_cast<std::size_t>((row + S().area.top) * ScreenColumns + col + S().area.left);
}

void LineFeed() {
  ConsoleState& s = S();
  // The segment does not record its row, so it is drawn before y moves or the cells scroll.
  DrawSegment(s.seg_left, s.seg_right, s.y);
  s.seg_left = s.seg_right = 0;
  s.y += 1;
  if (s.y > s.area.bottom - s.area.top) {
    s.y -= 1;
    const std::int32_t width = AreaWidth();
    for (std::int32_t r = 0; r < AreaHeight() - 1; ++r) {
      // Going top down, each row is copied before it is overwritten. Copying row by row leaves
      // cells beside the area alone.
      std::memcpy(&s.chars[CellIndex(0, r)], &s.chars[CellIndex(0, r + 1)], static_cast<std::size_t>(width));
      std::memcpy(&s.attrs[CellIndex(0, r)], &s.attrs[CellIndex(0, r + 1)], static_cast<std::size_t>(width));
    }
    const std::int32_t last = AreaHeight() - 1;
    std::memset(&s.chars[CellIndex(0, last)], ' ', static_cast<std::size_t>(width));
    std::memset(&s.attrs[CellIndex(0, last)], s.current_attr, static_cast<std::size_t>(width));
    MarkChanged();
    const bool slow = s.video.slow_scroll && s.focused;
    s.backend->ScrollUp(s.current_attr, slow);
    if (!slow) s.backend->RepaintAll();
  }
}

}  // namespace

namespace detail {

void AllocateCells() {
  ConsoleState& s = S();
  const std::size_t n = static_cast<std::size_t>(ScreenColumns * ScreenRows);
  s.chars.reset(new std::uint8_t[n]);
  s.attrs.reset(new std::uint8_t[n]);
  std::memset(s.chars.get(), ' ', n);
  // Takes the attribute in force now, so current_attr must be set before allocation.
  std::memset(s.attrs.get(), s.current_attr, n);
  s.area = {0, 0, ScreenColumns - 1, ScreenRows - 1};
}

void ReleaseCells() {
  ConsoleState& s = S();
  s.chars.reset();
  s.attrs.reset();
  s.x = s.y = 0;
}

void DrawSegment(std::int32_t a, std::int32_t b, std::int32_t row) {
  ConsoleState& s = S();
  if (b <= a || !s.created) return;
  MarkChanged();
  std::int32_t c = a;
  while (c < b) {
    // Attributes 7 7 7 12 12 give two DrawRun calls, of lengths 3 and 2.
    const std::uint8_t attr = s.attrs[CellIndex(c, row)];
    std::int32_t end = c + 1;
    while (end < b && s.attrs[CellIndex(end, row)] == attr) ++end;
    s.backend->DrawRun(c + s.area.left, row + s.area.top, &s.chars[CellIndex(c, row)], end - c, attr);
    c = end;
  }
}

void Present() {
  ConsoleState& s = S();
  if (!s.created || s.generation == s.presented_generation) return;
  // Recorded so that another call without a change in between returns early.
  s.presented_generation = s.generation;
  s.backend->Present(s.chars.get(), s.attrs.get(), s.x + s.area.left, s.y + s.area.top,
                     s.waiting_for_key && s.focused);
}

}  // namespace detail

void WriteToConsole(const std::uint8_t* bytes, std::uint16_t count) {
  EnsureConsole();
  ConsoleState& s = S();
  s.seg_left = s.seg_right = s.x;
  const std::int32_t width = AreaWidth();
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t b = bytes[i];
    switch (b) {
      case 7:
        s.backend->Bell();
        break;
      case 8:
        // Backspace stops at column 0. With a wrap pending, x equals width, so it blanks the last
        // cell of the row.
        if (s.x > 0) {
          s.x -= 1;
          s.chars[CellIndex(s.x, s.y)] = ' ';
          s.attrs[CellIndex(s.x, s.y)] = s.current_attr;
          s.seg_left = std::min(s.seg_left, s.x);
          s.seg_right = std::max(s.seg_right, s.x + 1);
        }
        break;
      case 10:
        LineFeed();
        s.x = 0;
        s.seg_left = s.seg_right = 0;
        break;
      case 13:
        DrawSegment(s.seg_left, s.seg_right, s.y);
        s.x = 0;
        s.seg_left = s.seg_right = 0;
        break;
      default:
        if (b < 32) break;
        // A full row leaves x at width and wraps when the next printable character arrives, so
        // text exactly as wide as the area does not scroll the bottom row by itself.
        if (s.x == width) {
          s.x = 0;
          LineFeed();
          s.seg_left = s.seg_right = 0;
        }
        s.chars[CellIndex(s.x, s.y)] = b;
        s.attrs[CellIndex(s.x, s.y)] = s.current_attr;
        s.x += 1;
        s.seg_right = std::max(s.seg_right, s.x);
        break;
    }
  }
  DrawSegment(s.seg_left, s.seg_right, s.y);
  s.seg_left = s.seg_right = s.x;
  MarkChanged();  // the cursor moved
}

void WriteToConsole(std::string_view bytes) {
  while (!bytes.empty()) {
    // The other overload counts in 16 bits: 70000 bytes go out as 65535 and then 4465.
    const std::size_t n = std::min<std::size_t>(bytes.size(), 65535);
    WriteToConsole(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::uint16_t>(n));
    bytes.remove_prefix(n);
  }
}

void MoveCursor(std::int32_t column, std::int32_t row) {
  ConsoleState& s = S();
  // Takes 1-based positions and clamps them to the area, which also cancels a pending wrap because
  // x ends below width.
  s.x = std::clamp(column - 1, 0, AreaWidth() - 1);
  s.y = std::clamp(row - 1, 0, AreaHeight() - 1);
  MarkChanged();
}

std::int32_t CursorColumn() { return S().x + 1; }
std::int32_t CursorRow() { return S().y + 1; }

void ClearToLineEnd() {
  EnsureConsole();
  ConsoleState& s = S();
  for (std::int32_t c = s.x; c < AreaWidth(); ++c) {
    s.chars[CellIndex(c, s.y)] = ' ';
    s.attrs[CellIndex(c, s.y)] = s.current_attr;
  }
  DrawSegment(s.x, ScreenColumns, s.y);
}

void SetTextForeground(std::uint8_t colour) {
  EnsureConsole();
  ConsoleState& s = S();
  if (s.video.fixed_colours) return;
  s.current_attr = static_cast<std::uint8_t>((s.current_attr & 0xF0) | (colour & 0x0F));
}

void SetTextBackground(std::uint8_t colour) {
  EnsureConsole();
  ConsoleState& s = S();
  if (s.video.fixed_colours) return;
  // The background is the high nibble: attribute 0x07 with colour 1 becomes 0x17. The mask drops
  // bits of colour above the low four.
  s.current_attr = static_cast<std::uint8_t>((s.current_attr & 0x0F) | ((colour * 16) & 0xFF));
}

std::uint8_t ReadScreenChar(std::int32_t column, std::int32_t row) {
  ConsoleState& s = S();
  // Positions are 1-based within the area; outside it, or before creation, the answer is a blank.
  if (!s.created || column < 1 || column > AreaWidth() || row < 1 || row > AreaHeight()) return ' ';
  return s.chars[CellIndex(column - 1, row - 1)];
}

std::uint8_t ReadScreenAttr(std::int32_t column, std::int32_t row) {
  ConsoleState& s = S();
  if (!s.created || column < 1 || column > AreaWidth() || row < 1 || row > AreaHeight()) return 0;
  return s.attrs[CellIndex(column - 1, row - 1)];
}

std::uint8_t CurrentAttr() { return S().current_attr; }
void SetCurrentAttr(std::uint8_t attr) { S().current_attr = attr; }
WriteArea CurrentWriteArea() { return S().area; }

}  // namespace TxCrt
