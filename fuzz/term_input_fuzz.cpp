// libFuzzer harness for the terminal input decoder: the input is split into reads
// of sizes taken from the data, time advances between reads, and deadlines are
// expired. Checks that no character event carries a control byte the decoder must
// never produce and that pastes stay clean and bounded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/term_input.h"

namespace {

struct CheckingSink final : term_input::Sink {
  void Event(const console::InputEvent& e) override {
    using console::InputKind;
    if (e.kind == InputKind::Char) {
      const std::uint8_t c = e.ch;
      const bool ctrl = e.mods & console::ModCtrl;
      if (c == 0 || c == 0x7F) std::abort();
      if (c < 32 && !ctrl && c != 8 && c != 9 && c != 13 && c != 27) std::abort();
      if (c >= 0x80 && c <= 0x9F) std::abort();
    } else if (e.kind == InputKind::Paste) {
      if (e.text.size() > term_input::kPasteLimit) std::abort();
      for (char ch : e.text) {
        const auto c = static_cast<std::uint8_t>(ch);
        if ((c < 32 && c != 9 && c != 13) || c == 0x7F || (c >= 0x80 && c <= 0x9F)) std::abort();
      }
    } else if (e.kind != InputKind::FocusIn && e.kind != InputKind::FocusOut && e.vk == 0) {
      std::abort();  // a key event without a key
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  term_input::Decoder d;
  CheckingSink sink;
  std::uint64_t now = 1;
  std::size_t i = 0;
  while (i < size) {
    // One control byte: low bits a read size, high bits how much time passes.
    const std::uint8_t ctl = data[i++];
    const std::size_t n = std::min<std::size_t>(1 + (ctl & 0x1F), size - i);
    term_input::Feed(d, data + i, n, now, sink);
    i += n;
    const std::uint64_t deadline = term_input::Deadline(d);
    if (deadline != 0 && deadline <= now) std::abort();  // a deadline already past
    now += (ctl >> 5) * 20;
    term_input::Expire(d, now, sink);
  }
  term_input::Expire(d, now + 100000, sink);
  if (term_input::Deadline(d) != 0) std::abort();
  return 0;
}
