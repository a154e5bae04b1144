// Screen review: moving the review position by word, field, row end, typed row
// and column, and to the first or last letter of the screen.
#include "console/txcrt.h"
#include "review/visorama.h"
#include "speech/txwin.h"

namespace visorama {

namespace {

constexpr std::int32_t kLastColumn = TxCrt::ScreenColumns;

// Plain ranges on the cell's code, narrower than IsWordChar: digits and accented letters fail the
// test, so the two letter searches below pass over them.
bool IsAsciiLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Scans back from column 80. Text ending at column 12 gives 13, a full row gives 81, and a blank
// row runs the scan down to 0 and gives 1.
void GoToRowEnd() {
  const std::int32_t row = ReviewRow();
  std::int32_t column = kLastColumn;
  while (column >= 1 && ScreenChar(row, column) == ' ') --column;
  SetReviewPosition(row, column + 1);
}

void PreviousWordStart() {
  // Only blanks separate words here.
  const std::int32_t row = ReviewRow();
  // Starting one column to the left makes a repeated call move on: from the first letter of a
  // word, the scan begins in the blanks before it.
  std::int32_t column = ReviewColumn() - 1;
  while (column > 0 && ScreenChar(row, column) == ' ') --column;
  if (column <= 0) {
    txwin::Beep();  // no word before the review position
    SetReviewPosition(row, 1);
    return;
  }
  while (column > 0 && ScreenChar(row, column) != ' ') --column;
  if (column > 0)
    txwin::Click();
  else
    txwin::Beep();  // the word starts the row
  // The scan stopped on the blank before the word, or at 0, so the word starts one column further
  // on.
  SetReviewPosition(row, column + 1);
}

void NextWordStart() {
  const std::int32_t row = ReviewRow();
  std::int32_t column = ReviewColumn();
  while (column <= kLastColumn && ScreenChar(row, column) != ' ') ++column;
  while (column <= kLastColumn && ScreenChar(row, column) == ' ') ++column;
  SetReviewPosition(row, column);
  if (column > kLastColumn) {
    txwin::Beep();  // no further word
    GoToRowEnd();
  } else {
    txwin::Click();
  }
}

FieldBounds CurrentFieldBounds() {
  const std::int32_t row = ReviewRow();
  const std::int32_t column = ReviewColumn();
  // The end lies before the start here, yet NextField still advances: from a separator at column
  // 10, end is 9 and the move goes to 11.
  if (IsFieldSeparator(ScreenChar(row, column))) return {column + 1, column - 1};
  const std::uint8_t attr = ScreenAttr(row, column);
  auto in_field = [&](std::int32_t c) { return ScreenAttr(row, c) == attr && !IsFieldSeparator(ScreenChar(row, c)); };
  FieldBounds field{column, column};
  while (field.start - 1 >= 1 && in_field(field.start - 1)) --field.start;
  while (field.end + 1 <= kLastColumn && in_field(field.end + 1)) ++field.end;
  return field;
}

void NextField() {
  // Skips the one cell that ended the field: a field ending at 10 leads to 12. An end of 79 or
  // more leaves no such column.
  const std::int32_t column = CurrentFieldBounds().end + 2;
  if (column <= kLastColumn) {
    SetReviewPosition(ReviewRow(), column);
    txwin::Click();
  } else {
    GoToRowEnd();
  }
}

void GoToTypedPosition() {
  txwin::SpeakText("Entre linha e coluna");
  std::int32_t digits[4];
  for (std::int32_t& digit : digits) {
    const std::uint8_t key = TxCrt::TakeKey();
    txwin::PlayCharSound(key);
    // The refused key is used up, and the position stays as it was because it is set only after
    // four digits.
    if (key < '0' || key > '9') {
      txwin::Beep();
      txwin::Beep();
      return;
    }
    digit = key - '0';
  }
  // Row and column are put on the screen by the review loop's clamping.
  SetReviewPosition(digits[0] * 10 + digits[1], digits[2] * 10 + digits[3]);
}

bool GoToFirstLetter() {
  for (std::int32_t row = 1; row <= TxCrt::ScreenRows; ++row)
    for (std::int32_t column = 1; column <= kLastColumn; ++column)
      if (IsAsciiLetter(ScreenChar(row, column))) {
        SetReviewPosition(row, column);
        return true;
      }
  return false;
}

bool GoToLastLetter() {
  for (std::int32_t row = TxCrt::ScreenRows; row >= 1; --row)
    for (std::int32_t column = kLastColumn; column >= 1; --column)
      if (IsAsciiLetter(ScreenChar(row, column))) {
        SetReviewPosition(row, column);
        return true;
      }
  return false;
}

}  // namespace visorama
