// Talking line editor (minimal form until the full editor lands): typed
// characters are inserted at the end, Backspace deletes, and Enter, Esc, Tab or
// any extended key ends the editing.
#include <string>

#include "console/txcrt.h"
#include "speech/txwin.h"

namespace txwin {

namespace {
bool echo_typed = true;
}

bool EchoTyped() { return echo_typed; }
void SetEchoTyped(bool on) { echo_typed = on; }

std::uint8_t ReadLineSpoken(std::string& text, std::int32_t x, std::int32_t y, std::int32_t max_len,
                            std::int32_t /*width*/, bool editable) {
  TxCrt::MoveCursor(x + static_cast<std::int32_t>(text.size()), y);
  for (;;) {
    std::uint8_t key = TxCrt::TakeKey();
    if (key == 0) return TxCrt::TakeKey();
    if (key == 9 || key == 10 || key == 13 || key == 27) {
      while (!text.empty() && text.back() == ' ') text.pop_back();
      return key;
    }
    if (!editable) continue;
    if (key == 8) {
      if (!text.empty()) text.pop_back();
    } else if (static_cast<std::int32_t>(text.size()) < max_len) {
      text.push_back(static_cast<char>(key));
      if (echo_typed) PlayCharSound(key);
    }
  }
}

std::uint8_t ReadLineToEdge(std::string& text, std::int32_t x, std::int32_t y, std::int32_t max_len,
                            bool editable) {
  TxCrt::WriteArea area = TxCrt::CurrentWriteArea();
  return ReadLineSpoken(text, x, y, max_len, area.right - area.left - x, editable);
}

}  // namespace txwin
