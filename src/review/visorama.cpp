// Screen review: the review's state, the screen as it reads it, the character
// classes, the review loop and its key table with the two-key reading commands.
#include "review/visorama.h"

#include "console/txcrt.h"
#include "speech/txwin.h"

namespace visorama {

namespace {

struct ReviewState {
  std::int32_t row = 1;
  std::int32_t column = 1;
  std::string search_text;  // survives between reviews
};

ReviewState& S() {
  static ReviewState state;
  return state;
}

constexpr std::uint8_t kEsc = 27;

bool IsAsciiLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
std::uint8_t Upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

// A key without a command, or a two-key command that does not exist.
void Refuse() {
  txwin::Beep();
  txwin::Click();
  txwin::Beep();
}

// The two-key reading commands: the first key says where reading starts or stops
// (I: up to the review position; T or L: all of it; F: from the review position),
// the second of what (T: the screen; L: the review row; C: the current field).
void TwoKeyCommand(std::uint8_t first) {
  std::uint8_t where = Upper(first);
  if (where != 'F' && where != 'I' && where != 'L' && where != 'T') {
    Refuse();
    return;
  }
  std::uint8_t second = TxCrt::TakeKey();
  if (second == 0) {
    TxCrt::TakeKey();  // an extended key is no second key; its code goes with it
    Refuse();
    return;
  }
  const std::uint8_t what = Upper(second);
  if (what != 'C' && what != 'L' && what != 'T') {
    Refuse();
    return;
  }
  if (where == 'L') where = 'T';
  const std::int32_t row = ReviewRow();
  const std::int32_t column = ReviewColumn();
  const std::int32_t last_row = TxCrt::ScreenRows;
  if (what == 'T') {
    if (where == 'I')
      ReadRange(1, 1, row, column - 1, false);
    else if (where == 'T')
      ReadRange(1, 1, last_row, 80, false);
    else
      ReadRange(row, column, last_row, 80, false);
  } else if (what == 'L') {
    if (where == 'I')
      ReadRange(row, 1, row, column - 1, true);
    else if (where == 'T')
      ReadRange(row, 1, row, 80, true);
    else
      ReadRange(row, column, row, 80, true);
  } else {
    const FieldBounds field = CurrentFieldBounds();
    if (where == 'I')
      ReadRange(row, field.start, row, column, true);
    else if (where == 'T')
      ReadRange(row, field.start, row, field.end, true);
    else
      ReadRange(row, column, row, field.end, true);
  }
}

void ExtendedKey(std::uint8_t code) {
  ReviewState& s = S();
  const std::int32_t last_row = TxCrt::ScreenRows;
  switch (code) {
    case 75:  // Left
      if (s.column == 1)
        txwin::Beep();
      else
        txwin::PlayCharSound(ScreenChar(s.row, s.column - 1));
      s.column -= 1;
      break;
    case 77:  // Right
      txwin::PlayCharSound(ScreenChar(s.row, s.column));
      s.column += 1;
      break;
    case 72:  // Up
      s.row -= 1;
      s.column = 1;
      if (s.row < 1) {
        txwin::Beep();
        s.row = 1;
      } else {
        ReadRow();
      }
      break;
    case 80:  // Down
      s.row += 1;
      s.column = 1;
      txwin::Click();
      if (s.row > last_row) {
        txwin::Beep();
        s.row = last_row;
      } else {
        ReadRow();
      }
      break;
    case 71:  // Home
      s.column = 1;
      break;
    case 79:  // End
      GoToRowEnd();
      break;
    case 73:  // Page Up
      s.row = 1;
      s.column = 1;
      ReadRow();
      break;
    case 81:  // Page Down
      s.row = last_row;
      s.column = 1;
      ReadRow();
      break;
    case 115:  // Ctrl+Left
      PreviousWordStart();
      break;
    case 116:  // Ctrl+Right
      NextWordStart();
      break;
    case 132:  // Ctrl+Page Up
      GoToFirstLetter();
      ReadRow();
      break;
    case 118:  // Ctrl+Page Down
      GoToLastLetter();
      ReadRow();
      break;
    case 59:  // F1
      if (!(txwin::EngineActive() && TxCrt::KeyWaiting())) ReadWordAtPosition();
      if (s.column > 79) {
        txwin::Click();
        GoToRowEnd();
      }
      break;
    case 94: {  // Ctrl+F1
      const FieldBounds field = CurrentFieldBounds();
      ReadRange(s.row, field.start, s.row, field.end, true);
      break;
    }
    case 63:  // F5
      NewSearch();
      break;
    case 98:  // Ctrl+F5
      SearchAgain();
      break;
    case 64:  // F6
      GoToTypedPosition();
      break;
    default:
      Refuse();
      break;
  }
}

}  // namespace

std::int32_t ReviewRow() { return S().row; }
std::int32_t ReviewColumn() { return S().column; }
void SetReviewPosition(std::int32_t row, std::int32_t column) {
  S().row = row;
  S().column = column;
}
const std::string& SearchText() { return S().search_text; }
void SetSearchText(std::string_view text) { S().search_text = std::string(text); }
void ResetReviewForTests() { S() = ReviewState{}; }

std::uint8_t ScreenChar(std::int32_t row, std::int32_t column) {
  if (row < 1 || row > TxCrt::ScreenRows || column < 1 || column > TxCrt::ScreenColumns) return ' ';
  return TxCrt::ReadScreenChar(column, row);
}

std::uint8_t ScreenAttr(std::int32_t row, std::int32_t column) {
  if (row < 1 || row > TxCrt::ScreenRows || column < 1 || column > TxCrt::ScreenColumns) return 0;
  return TxCrt::ReadScreenAttr(column, row);
}

bool IsWordChar(std::uint8_t c) {
  if (IsAsciiLetter(c) || (c >= '0' && c <= '9')) return true;
  // à á â ã ç é ê í ñ ó ô õ ú and their capitals (32 lower in the code page).
  const std::uint8_t small = c >= 0xC0 && c < 0xE0 ? static_cast<std::uint8_t>(c + 32) : c;
  switch (small) {
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE7: case 0xE9: case 0xEA:
    case 0xED: case 0xF1: case 0xF3: case 0xF4: case 0xF5: case 0xFA:
      return true;
    default:
      return false;
  }
}

bool IsConsonant(std::uint8_t c) {
  const std::uint8_t u = Upper(c);
  return u >= 'B' && u <= 'Z' && u != 'E' && u != 'I' && u != 'O' && u != 'U';
}

bool IsFieldSeparator(std::uint8_t c) {
  if (c == '!' || c == ':' || c == '?' || c == '|') return true;
  // The symbols of 176 to 223; the accented capitals in that stretch are letters
  // of words, and a field such as a name in capitals must not break at them.
  return c >= 176 && c <= 223 && !IsWordChar(c);
}

void ClampPosition() {
  ReviewState& s = S();
  auto edge = [] {
    txwin::Beep();
    while (TxCrt::KeyWaiting()) TxCrt::TakeKey();
  };
  if (s.column < 1) {
    s.column = 1;
    edge();
  }
  if (s.column > 81) {
    s.column = 80;
    edge();
  }
  if (s.row < 1) {
    s.row = 1;
    edge();
  }
  if (s.row > TxCrt::ScreenRows) {
    s.row = TxCrt::ScreenRows;
    edge();
  }
}

bool HandleKey(std::uint8_t code, bool extended) {
  ReviewState& s = S();
  if (extended) {
    ExtendedKey(code);
    return true;
  }
  switch (code) {
    case kEsc:
      return false;
    case 13:  // Enter
      s.row += 1;
      s.column = 1;
      txwin::Click();
      break;
    case ' ':
      ReadRow();
      break;
    case 9:  // Tab
      NextField();
      break;
    case 8:  // Backspace
      ExtendedKey(75);
      break;
    case 3:  // Ctrl+C
      CopyScreen();
      break;
    case 11:  // Ctrl+K
    case 12:  // Ctrl+L
      SpeakPosition();
      break;
    default:
      if (IsAsciiLetter(code))
        TwoKeyCommand(code);
      else
        Refuse();
      break;
  }
  return true;
}

void ScreenReview() {
  ReviewState& s = S();
  txwin::Beep();
  s.row = TxCrt::CursorRow();
  s.column = TxCrt::CursorColumn();
  const std::int32_t saved_row = s.row;
  const std::int32_t saved_column = s.column;
  for (;;) {
    TxCrt::MoveCursor(s.column, s.row);
    std::uint8_t code = TxCrt::TakeKey();
    const bool extended = code == 0;
    if (extended) code = TxCrt::TakeKey();
    const bool more = HandleKey(code, extended);
    ClampPosition();
    if (!more) break;
  }
  txwin::Beep();
  txwin::Beep();
  TxCrt::MoveCursor(saved_column, saved_row);
}

}  // namespace visorama
