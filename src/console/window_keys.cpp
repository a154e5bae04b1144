// SDL key events as the console's Win32-style input events.
#include "console/window_keys.h"

#include "platform/cp1252.h"

namespace window_keys {
namespace {

using namespace console;

struct KeyName {
  SDL_Keycode sym;
  std::uint16_t vk;
};

// Keys named by their keycode; searched before letters, digits and punctuation.
constexpr KeyName kNamedKeys[] = {
    {SDLK_F1, VK_F1},         {SDLK_F2, VK_F2},         {SDLK_F3, VK_F3},         {SDLK_F4, VK_F4},
    {SDLK_F5, VK_F5},         {SDLK_F6, VK_F6},         {SDLK_F7, VK_F7},         {SDLK_F8, VK_F8},
    {SDLK_F9, VK_F9},         {SDLK_F10, VK_F10},       {SDLK_F11, VK_F11},       {SDLK_F12, VK_F12},
    {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE}, {SDLK_HOME, VK_HOME},     {SDLK_END, VK_END},
    {SDLK_PAGEUP, VK_PRIOR},  {SDLK_PAGEDOWN, VK_NEXT}, {SDLK_UP, VK_UP},         {SDLK_DOWN, VK_DOWN},
    {SDLK_LEFT, VK_LEFT},     {SDLK_RIGHT, VK_RIGHT},   {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_RETURN2, VK_RETURN}, {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB},     {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},   {SDLK_CANCEL, VK_CANCEL},
};

// The keypad with Num Lock off: the navigation keys printed on it.
constexpr KeyName kKeypadNavigation[] = {
    {SDLK_KP_0, VK_INSERT}, {SDLK_KP_PERIOD, VK_DELETE}, {SDLK_KP_1, VK_END},   {SDLK_KP_2, VK_DOWN},
    {SDLK_KP_3, VK_NEXT},   {SDLK_KP_4, VK_LEFT},        {SDLK_KP_6, VK_RIGHT}, {SDLK_KP_7, VK_HOME},
    {SDLK_KP_8, VK_UP},     {SDLK_KP_9, VK_PRIOR},
};

// Windows' VK_NUMPAD0: keypad digits with Num Lock on are keys of their own (their
// digits come as text), not the digit keys that Ctrl+Alt turns into codes.
constexpr std::uint16_t kVkNumpad0 = 0x60;

}  // namespace

std::uint8_t Modifiers(std::uint16_t sdl_mods) {
  std::uint8_t m = 0;
  if (sdl_mods & KMOD_SHIFT) m |= ModShift;
  if (sdl_mods & KMOD_CTRL) m |= ModCtrl;
  if (sdl_mods & KMOD_ALT) m |= ModAlt;
  return m;
}

std::uint16_t VirtualKey(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t sdl_mods) {
  // Ctrl+Pause is Ctrl+Break, as on a PC keyboard.
  if (sym == SDLK_PAUSE) return (sdl_mods & KMOD_CTRL) ? VK_CANCEL : 0;
  for (const KeyName& k : kNamedKeys)
    if (k.sym == sym) return k.vk;
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_PERIOD) {
    if (!(sdl_mods & KMOD_NUM)) {
      for (const KeyName& k : kKeypadNavigation)
        if (k.sym == sym) return k.vk;
      return 0;  // the keypad's 5 without Num Lock
    }
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return static_cast<std::uint16_t>(kVkNumpad0 + 1 + (sym - SDLK_KP_1));
    if (sym == SDLK_KP_0) return kVkNumpad0;
    return VK_OEM;
  }
  // Letters follow the layout; on a layout without Latin letters, their position.
  if (sym >= 'a' && sym <= 'z') return static_cast<std::uint16_t>(sym - 'a' + 'A');
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z && sym >= 0x80 && !(sym & SDLK_SCANCODE_MASK))
    return static_cast<std::uint16_t>(scancode - SDL_SCANCODE_A + 'A');
  // Digits by position: layouts that need Shift for them (AZERTY) still give the
  // digit keys Ctrl+Alt turns into codes.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<std::uint16_t>('1' + (scancode - SDL_SCANCODE_1));
  if (scancode == SDL_SCANCODE_0) return '0';
  // Any other key that types something: its character comes as text.
  if (sym >= 32 && !(sym & SDLK_SCANCODE_MASK)) return VK_OEM;
  return 0;
}

void KeyEvents(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t sdl_mods, bool down, bool releases,
               std::vector<console::InputEvent>& out) {
  const std::uint16_t vk = VirtualKey(sym, scancode, sdl_mods);
  if (vk == 0) return;
  const std::uint8_t mods = Modifiers(sdl_mods);
  if (!down) {
    if (releases) out.push_back(InputEvent::Key(InputKind::KeyUp, vk, mods));
    return;
  }
  out.push_back(InputEvent::Key(InputKind::KeyDown, vk, mods));
  // The characters of keys that give no text input. With Alt held (and no Ctrl)
  // Windows makes a system character, which the console does not take.
  const bool alt = mods & ModAlt, ctrl = mods & ModCtrl;
  if (alt && !ctrl) return;
  std::uint8_t ch = 0;
  switch (vk) {
    case VK_RETURN: ch = 13; break;
    case VK_BACK: ch = 8; break;
    case VK_TAB: ch = 9; break;
    case VK_ESCAPE: ch = 27; break;
    default:
      if (ctrl && !alt && vk >= 'A' && vk <= 'Z') ch = static_cast<std::uint8_t>(vk - 'A' + 1);
      break;
  }
  if (ch) out.push_back(InputEvent::Character(ch, mods));
}

void TextEvents(std::string_view utf8, std::uint16_t sdl_mods, std::vector<console::InputEvent>& out) {
  if ((sdl_mods & KMOD_CTRL) && !(sdl_mods & KMOD_RALT)) return;
  if (sdl_mods & KMOD_LALT) return;
  const std::uint8_t mods = Modifiers(sdl_mods);
  for (const char c : platform::Utf8ToCp1252(utf8)) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b < 32 || b == 127) continue;
    out.push_back(InputEvent::Character(b, mods));
  }
}

}  // namespace window_keys
