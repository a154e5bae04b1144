// The picker box on the console: its place, saving and restoring what lies under
// it, drawing the list, one item and the highlight, and scrolling.
#include <algorithm>

#include "console/txcrt.h"
#include "files/txarq.h"

namespace txarq {

namespace {

// The name cut to the room the box leaves after the prefix, padded when asked.
std::string ItemText(const TPickerBox& box, std::int32_t i, bool padded) {
  const std::size_t room = static_cast<std::size_t>(std::max<std::int32_t>(0, box.width - static_cast<std::int32_t>(box.prefix.size())));
  std::string text = (*box.list)[static_cast<std::size_t>(i)].FindData.cFileName.substr(0, room);
  if (padded) text.resize(room, ' ');
  return box.prefix + text;
}

// Whether item i sits on one of the box's rows.
bool Shown(const TPickerBox& box, std::int32_t i) { return i >= box.first && i <= box.last; }

void GoToItemRow(const TPickerBox& box, std::int32_t i) { TxCrt::MoveCursor(box.left, box.top + i - box.first); }

}  // namespace

TPickerBox SetUpBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, TFileList& list) {
  TPickerBox box;
  box.left = std::clamp(left, 1, TxCrt::ScreenColumns);
  box.top = std::clamp(top, 1, TxCrt::ScreenRows);
  box.right = std::min(right, TxCrt::ScreenColumns);
  box.bottom = std::clamp(bottom, box.top, TxCrt::ScreenRows);
  // Writing the screen's bottom-right cell would scroll the whole screen.
  if (box.right == TxCrt::ScreenColumns && box.bottom == TxCrt::ScreenRows) box.right = TxCrt::ScreenColumns - 1;
  if (box.left > box.right) box.left = std::max(1, box.right);
  if (box.right < box.left) box.right = box.left;
  box.width = box.right - box.left + 1;
  box.prefix.assign(box.bottom > box.top ? 1 : 0, ' ');
  box.first = 0;
  box.last = box.bottom - box.top;
  box.current = 0;
  box.search_letter = ' ';
  box.list = &list;
  return box;
}

TSavedScreen SaveScreen(const TPickerBox& box) {
  TSavedScreen saved;
  saved.left = box.left;
  saved.top = box.top;
  saved.right = box.right;
  saved.bottom = box.bottom;
  for (std::int32_t row = box.top; row <= box.bottom; ++row)
    for (std::int32_t col = box.left; col <= box.right; ++col) {
      saved.chars.push_back(TxCrt::ReadScreenChar(col, row));
      saved.attrs.push_back(TxCrt::ReadScreenAttr(col, row));
    }
  saved.current_attr = TxCrt::CurrentAttr();
  saved.cursor_column = TxCrt::CursorColumn();
  saved.cursor_row = TxCrt::CursorRow();
  return saved;
}

void RestoreScreen(const TSavedScreen& saved) {
  const std::int32_t width = saved.right - saved.left + 1;
  // The attribute is set only where it changes in reading order. The first cell
  // always sets it: no attribute byte stands for "none yet".
  std::int32_t previous = -1;
  std::size_t cell = 0;
  for (std::int32_t row = saved.top; row <= saved.bottom && width > 0; ++row) {
    std::int32_t col = 0;
    while (col < width) {
      const std::uint8_t attr = saved.attrs[cell + static_cast<std::size_t>(col)];
      std::int32_t end = col + 1;
      while (end < width && saved.attrs[cell + static_cast<std::size_t>(end)] == attr) ++end;
      if (attr != previous) {
        // The whole byte, so that cells come back exactly even when the colour
        // settings keep the program from changing colours.
        TxCrt::SetCurrentAttr(attr);
        previous = attr;
      }
      TxCrt::MoveCursor(saved.left + col, row);
      TxCrt::WriteToConsole(std::string_view(reinterpret_cast<const char*>(&saved.chars[cell + static_cast<std::size_t>(col)]),
                                             static_cast<std::size_t>(end - col)));
      col = end;
    }
    cell += static_cast<std::size_t>(width);
  }
  TxCrt::SetCurrentAttr(saved.current_attr);
  TxCrt::MoveCursor(saved.cursor_column, saved.cursor_row);
}

void DrawList(TPickerBox& box) {
  for (std::int32_t i = box.first; i <= box.last; ++i) {
    GoToItemRow(box, i);
    TxCrt::SetTextForeground(kItemColour);
    TxCrt::SetTextBackground(kBoxBackground);
    if (!box.Valid(i)) continue;
    const TMySearchRec& rec = (*box.list)[static_cast<std::size_t>(i)];
    if (rec.Attr & faDirectory) TxCrt::SetTextForeground(kDirectoryColour);
    if (rec.marked) TxCrt::SetTextForeground(kMarkedColour);
    TxCrt::WriteToConsole(ItemText(box, i, true));
  }
}

void DrawItem(TPickerBox& box, std::int32_t i) {
  // An item off the box's rows is drawn when scrolling brings it in.
  if (!box.Valid(i) || !Shown(box, i)) return;
  const TMySearchRec& rec = (*box.list)[static_cast<std::size_t>(i)];
  GoToItemRow(box, i);
  TxCrt::SetTextForeground(rec.marked ? kMarkedColour : (rec.Attr & faDirectory) ? kDirectoryColour : kItemColour);
  TxCrt::WriteToConsole(ItemText(box, i, false));
}

void HighlightItem(TPickerBox& box, std::int32_t i) {
  if (!box.Valid(i) || !Shown(box, i)) return;
  GoToItemRow(box, i);
  TxCrt::SetTextForeground(kCurrentColour);
  TxCrt::WriteToConsole(ItemText(box, i, false));
  GoToItemRow(box, i);
}

void ScrollTo(TPickerBox& box, std::int32_t i, bool force) {
  bool moved = false;
  while (i < box.first && box.first > 0) {
    --box.first;
    --box.last;
    moved = true;
  }
  while (box.last < i && box.last < box.Count() - 1) {
    ++box.first;
    ++box.last;
    moved = true;
  }
  if (moved || force) DrawList(box);
}

}  // namespace txarq
