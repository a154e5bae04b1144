// Input events in the Windows manner: virtual-key downs and ups, characters in
// CP1252, focus changes and pastes. Produced by a console back-end, consumed by the
// console's key translation.
#pragma once

#include <cstdint>
#include <string>

namespace console {

enum Modifier : std::uint8_t { ModShift = 1, ModCtrl = 2, ModAlt = 4 };

enum class InputKind : std::uint8_t {
  KeyDown,   // vk = virtual-key code, mods = modifiers held
  KeyUp,     // vk = virtual-key code, mods = modifiers held
  Char,      // ch = CP1252 character (Win32 WM_CHAR), mods = modifiers held
  FocusIn,
  FocusOut,
  Paste,     // text = pasted text, already CP1252
};

// Virtual-key codes used by the console (Win32 values).
enum VirtualKey : std::uint16_t {
  VK_CANCEL = 3, VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_ESCAPE = 27, VK_SPACE = 32,
  VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
  VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
  VK_INSERT = 45, VK_DELETE = 46,
  VK_F1 = 112, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
  VK_OEM = 0xBA,  // any punctuation key; its character comes in the Char event
};

struct InputEvent {
  InputKind kind = InputKind::KeyDown;
  std::uint16_t vk = 0;
  std::uint8_t ch = 0;
  std::uint8_t mods = 0;
  std::string text;  // Paste only

  static InputEvent Key(InputKind k, std::uint16_t vk, std::uint8_t mods) {
    InputEvent e; e.kind = k; e.vk = vk; e.mods = mods; return e;
  }
  static InputEvent Character(std::uint8_t ch, std::uint8_t mods) {
    InputEvent e; e.kind = InputKind::Char; e.ch = ch; e.mods = mods; return e;
  }
};

}  // namespace console
