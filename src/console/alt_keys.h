// Alternative keys: keys the console design uses that terminals cannot deliver
// (Ctrl+Alt+F-keys switch virtual terminals; terminals keep Shift+Insert and
// Shift+Page keys; Ctrl+Enter and Ctrl+Break do not arrive) get Alt+letter
// stand-ins that every terminal delivers and no design key table uses (Alt without
// Ctrl is a system key the design leaves to default processing). The terminal
// back-end passes decoded events through Map before queueing them.
#pragma once

#include <cstdint>

#include "console/input_event.h"
#include "console/term_input.h"

namespace alt_keys {

struct AltKey {
  char letter;              // 'A'..'Z'; Alt with this letter, either case, no Ctrl
  std::uint16_t vk;         // the design key it stands for
  std::uint8_t mods;        // the design key's modifiers
  std::uint8_t ch;          // Char the design key yields after its KeyDown; 0: none
  const char* description;  // Portuguese line for the README (UTF-8)
};

inline constexpr AltKey kTable[] = {
    {'R', console::VK_F9, console::ModCtrl | console::ModAlt, 0,
     "Alt+R: revisão de tela (Ctrl+Alt+F9)"},
    {'B', console::VK_F11, console::ModCtrl | console::ModAlt, 0,
     "Alt+B: próximo modo de entrada Braille (Ctrl+Alt+F11)"},
    {'D', console::VK_F12, console::ModCtrl | console::ModAlt, 0,
     "Alt+D: desliga a entrada Braille (Ctrl+Alt+F12)"},
    {'V', console::VK_INSERT, console::ModShift, 0, "Alt+V: colar (Shift+Insert)"},
    {'K', console::VK_PRIOR, console::ModShift, 0, "Alt+K: Shift+Page Up"},
    {'J', console::VK_NEXT, console::ModShift, 0, "Alt+J: Shift+Page Down"},
    {'E', console::VK_RETURN, console::ModCtrl, 13, "Alt+E: Ctrl+Enter"},
    {'Q', console::VK_CANCEL, console::ModCtrl, 0, "Alt+Q: Ctrl+Break"},
};

// The table entry an event stands for: a KeyDown or KeyUp of a table letter with
// Alt and without Ctrl (Shift ignored); nullptr for any other event.
const AltKey* Find(const console::InputEvent& in) noexcept;

// Sends the design's event(s) for an alternative key to out (KeyDown and its Char,
// or KeyUp) and returns true; any other event goes to out unchanged (false).
bool Map(const console::InputEvent& in, term_input::Sink& out);

// A sink that maps every event on its way to the next sink.
class MapSink final : public term_input::Sink {
 public:
  explicit MapSink(term_input::Sink& next) : next_(next) {}
  void Event(const console::InputEvent& event) override { Map(event, next_); }
  void KeyboardFlags(std::uint32_t flags) override { next_.KeyboardFlags(flags); }
  void DeviceAttributes() override { next_.DeviceAttributes(); }

 private:
  term_input::Sink& next_;
};

}  // namespace alt_keys
