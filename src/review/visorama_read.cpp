// Screen review: reading aloud. A range of the screen goes row by row to an
// outside engine, or word by word through the built-in synthesizer, which reads
// consonant-only words letter by letter and says runs of one repeated character
// (a row of dashes) as three.
#include <string>

#include "console/txcrt.h"
#include "review/visorama.h"
#include "speech/txwin.h"

namespace visorama {

namespace {

constexpr std::int32_t kLastColumn = TxCrt::ScreenColumns;

// Moves the review column over blanks while it is at most `last`.
void SkipBlanks(std::int32_t last) {
  const std::int32_t row = ReviewRow();
  std::int32_t column = ReviewColumn();
  while (column <= last && ScreenChar(row, column) == ' ') ++column;
  SetReviewPosition(row, column);
}

// The characters of the review row from `from` to `to`.
std::string RowText(std::int32_t row, std::int32_t from, std::int32_t to) {
  std::string text;
  for (std::int32_t c = from; c <= to; ++c) text += static_cast<char>(ScreenChar(row, c));
  return text;
}

}  // namespace

void ReadWordAtPosition() {
  const std::int32_t row = ReviewRow();
  std::int32_t column = ReviewColumn();
  while (column < kLastColumn && ScreenChar(row, column) == ' ') ++column;
  SetReviewPosition(row, column);
  if (ScreenChar(row, column) == ' ') return;  // the rest of the row is blank

  // The first non-blank and the word characters after it; the console cursor
  // follows the word being read.
  std::string word;
  do {
    word += static_cast<char>(ScreenChar(row, column));
    TxCrt::MoveCursor(column, row);
    ++column;
  } while (column <= kLastColumn && IsWordChar(ScreenChar(row, column)));

  if (word.size() == 1) {
    // A run of one character is passed over whole and said as at most three.
    const char repeated = word[0];
    while (column <= kLastColumn && ScreenChar(row, column) == static_cast<std::uint8_t>(repeated)) {
      if (word.size() < 3) word += repeated;
      ++column;
    }
    SetReviewPosition(row, column);
    txwin::SpeakText(word, txwin::Reading::kAsWritten);
    return;
  }
  SetReviewPosition(row, column);
  bool consonants_only = true;
  for (char ch : word) consonants_only = consonants_only && IsConsonant(static_cast<std::uint8_t>(ch));
  if (consonants_only)
    txwin::SpellText(word);  // cannot be pronounced: letter by letter
  else
    txwin::SpeakText(word, txwin::Reading::kAsWritten);
}

void ReadRange(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2, bool restore) {
  if (r1 == r2 && c2 < c1) {
    txwin::Beep();  // nothing to read
    return;
  }
  const std::int32_t saved_row = ReviewRow();
  const std::int32_t saved_column = ReviewColumn();
  SetReviewPosition(ReviewRow(), c1);
  for (std::int32_t r = r1; r <= r2; ++r) {
    SetReviewPosition(r, ReviewColumn());
    const std::int32_t last = r == r2 ? c2 : kLastColumn;
    if (txwin::EngineActive()) {
      // The engine is given the row at once and queues it itself.
      if (ReviewColumn() <= last) txwin::SpeakText(RowText(r, ReviewColumn(), last), txwin::Reading::kAsWritten);
    } else {
      // Blanks at the start of the range are passed first, so that a range
      // holding only blanks does not read a word beyond its end.
      SkipBlanks(last);
      while (ReviewColumn() <= last) {
        ReadWordAtPosition();
        SkipBlanks(last);
        if (TxCrt::KeyWaiting()) break;
      }
    }
    if (TxCrt::KeyWaiting()) break;  // the key is the next command
    SetReviewPosition(r, 1);
    txwin::Click();
  }
  txwin::SpeechBusy();
  if (c2 >= kLastColumn) GoToRowEnd();
  if (restore) SetReviewPosition(saved_row, saved_column);
}

void ReadRow() { ReadRange(ReviewRow(), 1, ReviewRow(), kLastColumn, true); }

void SpeakPosition() {
  txwin::SpeakText(std::to_string(ReviewRow()) + " " + std::to_string(ReviewColumn()), txwin::Reading::kAsWritten);
}

}  // namespace visorama
