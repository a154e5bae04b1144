// The headless back-end: no terminal (tests, pipes). Nothing is drawn, there are
// no keys, and the end of input counts as Enter for line input. As
// "headless,echo" it writes the screen's rows to standard error when the console
// closes, so that a tool run without a terminal still shows what it wrote.
#include <unistd.h>

#include <cstring>
#include <string>

#include "console/console_backend.h"
#include "console/txcrt_internal.h"
#include "platform/cp1252.h"

namespace console {
namespace {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(bool echo) : echo_(echo) {}
  const char* Name() const override { return "headless"; }
  void Open(std::uint32_t window) override { window_ = window; }
  void Present(const std::uint8_t* chars, const std::uint8_t*, int, int, bool) override {
    if (echo_) std::memcpy(screen_, chars, sizeof screen_);
  }
  void Close() override {
    if (!echo_) return;
    WriteScreenRows(screen_);
    echo_ = false;
  }
  bool InputExhausted() override {
    PostInputEvent(window_, InputEvent::Key(InputKind::KeyDown, VK_RETURN, 0));
    PostInputEvent(window_, InputEvent::Character(13, 0));
    return true;
  }

 private:
  std::uint32_t window_ = 0;
  bool echo_;
  std::uint8_t screen_[TxCrt::ScreenColumns * TxCrt::ScreenRows] = {};
};

}  // namespace

void WriteScreenRows(const std::uint8_t* chars) {
  // The rows up to the last one holding something, blanks at their ends removed.
  int last = TxCrt::ScreenRows - 1;
  auto row = [&](int r) {
    std::string s(reinterpret_cast<const char*>(chars + r * TxCrt::ScreenColumns), TxCrt::ScreenColumns);
    return s.erase(s.find_last_not_of(' ') + 1);
  };
  while (last >= 0 && row(last).empty()) --last;
  std::string out;
  for (int r = 0; r <= last; ++r) out += platform::Cp1252ToUtf8(row(r)) + "\n";
  ssize_t n = write(2, out.data(), out.size());
  (void)n;
}

Backend* CreateHeadlessBackend(bool echo) { return new HeadlessBackend(echo); }

}  // namespace console
