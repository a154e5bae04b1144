// The window's keys: SDL keyboard and text-input events turned into the input
// events the console translates (Win32-style virtual-key downs and ups, and the
// characters Windows' TranslateMessage would make of them). Pure: no display.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/input_event.h"

namespace window_keys {

// The console's modifiers (console::ModShift/ModCtrl/ModAlt) for SDL's.
std::uint8_t Modifiers(std::uint16_t sdl_mods);

// The virtual-key code of a key; 0 for keys the console never sees (modifiers,
// lock keys, keys with no Windows counterpart).
std::uint16_t VirtualKey(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t sdl_mods);

// The events of one key press (`down`) or release, appended to `out`: a press is a
// KeyDown followed by the character Windows would make of it for keys that give
// no text input (Enter, Backspace, Tab, Esc, Ctrl+letter); a release is a KeyUp,
// only when `releases` (key releases are reported for six-key Braille input).
void KeyEvents(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t sdl_mods, bool down, bool releases,
               std::vector<console::InputEvent>& out);

// The characters of a text-input event (UTF-8, after dead keys and compose),
// converted to CP1252, appended to `out`. Nothing while Ctrl or the left Alt is
// held (those combinations are keys, not text); the right Alt is AltGr.
void TextEvents(std::string_view utf8, std::uint16_t sdl_mods, std::vector<console::InputEvent>& out);

}  // namespace window_keys
