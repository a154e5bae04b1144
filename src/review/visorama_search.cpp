// Screen review: searching the screen for a typed text, and copying the whole
// screen to the clipboard.
#include <string>

#include "console/txcrt.h"
#include "review/visorama.h"
#include "speech/txwin.h"

namespace visorama {

namespace {

constexpr std::int32_t kLastColumn = TxCrt::ScreenColumns;

std::string RowChars(std::int32_t row) {
  std::string text;
  for (std::int32_t c = 1; c <= kLastColumn; ++c) text += static_cast<char>(ScreenChar(row, c));
  return text;
}

}  // namespace

void NewSearch() {
  txwin::SpeakText("Qual texto");
  std::string text;
  for (;;) {
    const std::uint8_t key = TxCrt::TakeKey();
    if (key == 13) break;
    if (key == 27) {
      SetSearchText(text);  // abandoned: what was typed stays for Ctrl+F5
      return;
    }
    if (key == 8) {
      if (!text.empty()) {
        txwin::PlayPrompt("_DEL");
        txwin::PlayCharSound(static_cast<std::uint8_t>(text.back()));
        text.pop_back();
      }
      continue;
    }
    text += static_cast<char>(key);
    txwin::PlayCharSound(key);
  }
  SetSearchText(text);
  SearchAgain();
}

bool SearchAgain() {
  const std::string& wanted = SearchText();
  const std::int32_t from_row = TxCrt::CursorRow();
  const std::int32_t from_column = TxCrt::CursorColumn();
  if (!wanted.empty()) {
    for (std::int32_t row = from_row; row <= TxCrt::ScreenRows; ++row) {
      // On the cursor's own row the search starts after the cursor.
      const std::size_t start = row == from_row ? static_cast<std::size_t>(from_column) : 0;
      const std::size_t at = RowChars(row).find(wanted, start);
      if (at != std::string::npos) {
        SetReviewPosition(row, static_cast<std::int32_t>(at) + 1);
        txwin::Click();
        return true;
      }
    }
  }
  txwin::Beep();
  txwin::Beep();
  return false;
}

std::string ScreenText() {
  std::string text;
  text.reserve(TxCrt::ScreenRows * (kLastColumn + 2));
  for (std::int32_t row = 1; row <= TxCrt::ScreenRows; ++row) text += RowChars(row) + "\r\n";
  return text;
}

void CopyScreen() { TxCrt::CopyToClipboard(ScreenText().c_str()); }

}  // namespace visorama
