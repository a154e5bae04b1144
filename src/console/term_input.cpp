// Terminal input decoder: a byte-at-a-time state machine over the ECMA-48 grammar
// (ESC, CSI, SS3, OSC/DCS strings), bracketed paste and UTF-8 text, producing
// Windows virtual-key and CP1252 character events.
#include "console/term_input.h"

#include <iterator>
#include <utility>

#include "platform/cp1252.h"

namespace term_input {
namespace {

using console::InputEvent;
using console::InputKind;
using namespace console;  // virtual-key and modifier names

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kPasteEnd[] = {kEsc, '[', '2', '0', '1', '~'};
constexpr std::uint32_t kBig = 0x7FFFFFFF;

// ---- Emitting events -------------------------------------------------------------

void Down(Sink& s, std::uint16_t vk, std::uint8_t mods) {
  s.Event(InputEvent::Key(InputKind::KeyDown, vk, mods));
}
void Up(Sink& s, std::uint16_t vk, std::uint8_t mods) {
  s.Event(InputEvent::Key(InputKind::KeyUp, vk, mods));
}
void Chr(Sink& s, std::uint8_t ch, std::uint8_t mods) {
  s.Event(InputEvent::Character(ch, mods));
}
void Special(Sink& s, std::uint16_t vk, std::uint8_t mods, bool release) {
  release ? Up(s, vk, mods) : Down(s, vk, mods);
}

bool IsUpper(std::uint32_t c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(std::uint32_t c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(std::uint32_t c) { return c >= '0' && c <= '9'; }

// The virtual key of a character typed as text.
std::uint16_t VkOfByte(std::uint8_t b) {
  if (IsLower(b)) return static_cast<std::uint16_t>(b - 32);
  if (IsUpper(b) || IsDigit(b)) return b;
  if (b == ' ') return VK_SPACE;
  return VK_OEM;
}

// A CP1252 byte that may reach the console as a character; others become a blank.
std::uint8_t Safe(std::uint8_t b) {
  return (b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F)) ? ' ' : b;
}

// A printable CP1252 byte typed as text: KeyDown + Char, or a KeyDown only under Alt.
void TypeByte(Sink& s, std::uint8_t b, bool alt) {
  const std::uint8_t mods = IsUpper(b) ? ModShift : 0;
  if (alt) {
    Down(s, VkOfByte(b), mods | ModAlt);
    return;
  }
  Down(s, VkOfByte(b), mods);
  Chr(s, b, mods);
}

void EscKey(Sink& s) {
  Down(s, VK_ESCAPE, 0);
  Chr(s, 27, 0);
}

// A C0 control byte or DEL typed alone (alt: after ESC).
void ControlByte(Sink& s, std::uint8_t c, bool alt) {
  std::uint16_t vk;
  std::uint8_t mods = ModCtrl, ch = c;
  switch (c) {
    case 127: vk = VK_BACK; mods = 0; ch = 8; break;
    case 8: vk = VK_BACK; break;
    case 9: vk = VK_TAB; mods = 0; break;
    case 13: vk = VK_RETURN; mods = 0; break;
    case 0: vk = VK_SPACE; ch = ' '; break;
    default: vk = c >= 28 ? std::uint16_t{VK_OEM} : static_cast<std::uint16_t>('A' + c - 1); break;
  }
  if (alt) {
    Down(s, vk, mods | ModAlt);
    return;
  }
  Down(s, vk, mods);
  Chr(s, ch, mods);
}

// One code point of text: its best-fit CP1252 bytes. vk != 0 names the key that
// typed it (the first byte's KeyDown uses vk and mods); otherwise each byte is typed
// as text. Under Alt only the first byte's KeyDown is sent.
void TypeCodePoint(Decoder& d, Sink& s, char32_t cp, std::uint16_t vk, std::uint8_t mods,
                   bool alt) {
  d.scratch.clear();
  if (cp < 0x80)
    d.scratch.push_back(static_cast<char>(cp));
  else
    platform::AppendCodePointAsCp1252(cp, d.scratch);
  bool first = true;
  for (char c : d.scratch) {
    const std::uint8_t b = Safe(static_cast<std::uint8_t>(c));
    if (first && vk != 0) {
      Down(s, vk, mods);
      if (!alt) Chr(s, b, mods);
    } else {
      TypeByte(s, b, alt);
    }
    if (alt) return;
    first = false;
  }
}

// ---- UTF-8 ------------------------------------------------------------------------

enum class U8 { More, Done, Bad, BadRetry };

// One byte of UTF-8; Bad: the byte is an invalid subpart on its own; BadRetry: the
// pending sequence is invalid and the byte must be decoded afresh.
U8 Utf8Step(Utf8& u, std::uint8_t b, char32_t& cp) {
  if (u.need == 0) {
    u.lo = 0x80;
    u.hi = 0xBF;
    if (b < 0x80) {
      cp = b;
      return U8::Done;
    }
    if (b >= 0xC2 && b <= 0xDF) {
      u.need = 1;
      u.cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      u.need = 2;
      u.cp = b & 0x0F;
      if (b == 0xE0) u.lo = 0xA0;
      if (b == 0xED) u.hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      u.need = 3;
      u.cp = b & 0x07;
      if (b == 0xF0) u.lo = 0x90;
      if (b == 0xF4) u.hi = 0x8F;
    } else {
      return U8::Bad;
    }
    return U8::More;
  }
  if (b < u.lo || b > u.hi) {
    u = Utf8{};
    return U8::BadRetry;
  }
  u.cp = (u.cp << 6) | (b & 0x3F);
  u.lo = 0x80;
  u.hi = 0xBF;
  if (--u.need) return U8::More;
  cp = u.cp;
  u = Utf8{};
  return U8::Done;
}

// ---- Control sequence parameters ----------------------------------------------------

// Up to four ';' fields of up to four ':' parts each; absent values are 0.
struct Params {
  std::uint32_t v[4][4] = {};
  std::uint8_t fields = 0;
  std::uint8_t parts[4] = {};
  bool bad = false;
};

Params Parse(const std::uint8_t* p, std::size_t n) {
  Params q;
  if (n == 0) return q;
  std::size_t f = 0, k = 0;
  q.fields = 1;
  q.parts[0] = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = p[i];
    if (IsDigit(b)) {
      if (f < 4 && k < 4) {
        std::uint32_t& v = q.v[f][k];
        v = v > kBig / 10 ? kBig : v * 10 + (b - '0');
      }
    } else if (b == ';') {
      ++f;
      k = 0;
      if (f < 4) {
        q.fields = static_cast<std::uint8_t>(f + 1);
        q.parts[f] = 1;
      }
    } else if (b == ':') {
      ++k;
      if (f < 4 && k < 4) q.parts[f] = static_cast<std::uint8_t>(k + 1);
    } else {
      q.bad = true;  // private marker or intermediate byte
    }
  }
  return q;
}

// Modifier parameter (1 + Shift 1 | Alt 2 | Ctrl 4 | Meta 8; kitty: Super 8, Meta 32).
std::uint8_t ModsOf(std::uint32_t m) {
  if (m < 1) return 0;
  const std::uint32_t b = m - 1;
  std::uint8_t r = 0;
  if (b & 1) r |= ModShift;
  if (b & (2 | 8 | 32)) r |= ModAlt;
  if (b & 4) r |= ModCtrl;
  return r;
}
bool CapsLockOf(std::uint32_t m) { return m >= 1 && ((m - 1) & 64); }

// Event type part: 0/1 press, 2 repeat (a press), 3 release; -1 for anything else.
int EventOf(std::uint32_t e) { return e <= 2 ? 0 : e == 3 ? 1 : -1; }

std::uint16_t VkOfFinal(std::uint8_t f) {
  switch (f) {
    case 'A': return VK_UP;
    case 'B': return VK_DOWN;
    case 'C': return VK_RIGHT;
    case 'D': return VK_LEFT;
    case 'H': return VK_HOME;
    case 'F': return VK_END;
    case 'P': return VK_F1;
    case 'Q': return VK_F2;
    case 'R': return VK_F3;
    case 'S': return VK_F4;
    default: return 0;
  }
}

std::uint16_t VkOfTilde(std::uint32_t n) {
  switch (n) {
    case 1: case 7: return VK_HOME;
    case 2: return VK_INSERT;
    case 3: return VK_DELETE;
    case 4: case 8: return VK_END;
    case 5: return VK_PRIOR;
    case 6: return VK_NEXT;
    case 11: case 12: case 13: case 14: case 15:
      return static_cast<std::uint16_t>(VK_F1 + (n - 11));
    case 17: case 18: case 19: case 20: case 21:
      return static_cast<std::uint16_t>(VK_F6 + (n - 17));
    case 23: return VK_F11;
    case 24: return VK_F12;
    default: return 0;  // rxvt / Linux console shifted F-keys (25-34) disagree: dropped
  }
}

// Kitty keypad keys (57399-57426): a character key (code) or a special key (vk).
struct KeypadKey {
  std::uint8_t code;
  std::uint16_t vk;
};
constexpr std::uint32_t kKeypadFirst = 57399;
constexpr KeypadKey kKeypad[] = {
    {'0', 0}, {'1', 0}, {'2', 0}, {'3', 0}, {'4', 0}, {'5', 0}, {'6', 0}, {'7', 0},
    {'8', 0}, {'9', 0}, {'.', 0}, {'/', 0}, {'*', 0}, {'-', 0}, {'+', 0}, {13, 0},
    {'=', 0}, {',', 0}, {0, VK_LEFT}, {0, VK_RIGHT}, {0, VK_UP}, {0, VK_DOWN},
    {0, VK_PRIOR}, {0, VK_NEXT}, {0, VK_HOME}, {0, VK_END}, {0, VK_INSERT},
    {0, VK_DELETE},
};

bool IsTextCodePoint(std::uint32_t c) { return c >= 32 && !(c >= 127 && c < 160) && c <= 0x10FFFF; }

// A key reported by its code (modifyOtherKeys, CSI u). shifted: the key's shifted
// code when known; text: the code points the key types when the terminal reports
// them (kitty's associated text), text_count of them.
void CodeKey(Decoder& d, Sink& s, std::uint32_t code, std::uint32_t shifted,
             const std::uint32_t* text, std::uint8_t text_count, std::uint8_t mods, bool caps,
             bool release) {
  if (code >= kKeypadFirst && code < kKeypadFirst + std::size(kKeypad)) {
    const KeypadKey& k = kKeypad[code - kKeypadFirst];
    if (k.vk) {
      Special(s, k.vk, mods, release);
      return;
    }
    code = k.code;
    shifted = 0;
  }
  const bool ctrl = mods & ModCtrl, alt = mods & ModAlt;
  std::uint16_t vk = 0;
  int ch = -1;
  switch (code) {
    case 13: vk = VK_RETURN; ch = alt ? -1 : 13; break;
    case 8: case 127: vk = VK_BACK; ch = alt ? -1 : 8; break;
    case 9: vk = VK_TAB; ch = (alt || ctrl) ? -1 : 9; break;
    case 27: vk = VK_ESCAPE; ch = alt ? -1 : 27; break;
    case 32: vk = VK_SPACE; ch = alt ? -1 : 32; break;
    default: break;
  }
  if (vk) {
    if (release) {
      Up(s, vk, mods);
      return;
    }
    Down(s, vk, mods);
    if (ch >= 0) Chr(s, static_cast<std::uint8_t>(ch), mods);
    return;
  }
  // Controls, C1, surrogates, the private-use area (kitty functional keys) and
  // values beyond Unicode: dropped.
  if (code < 32 || (code >= 127 && code < 160) || (code >= 0xD800 && code <= 0xDFFF) ||
      (code >= 0xE000 && code <= 0xF8FF) || code > 0x10FFFF)
    return;
  const bool letter = IsLower(code) || IsUpper(code);
  vk = letter ? static_cast<std::uint16_t>(code & ~0x20u)
       : IsDigit(code) ? static_cast<std::uint16_t>(code) : std::uint16_t{VK_OEM};
  if (release) {
    Up(s, vk, mods);
    return;
  }
  if (ctrl || alt) {
    // Windows gives a character for Ctrl+letter and Ctrl+[ \ ] ^ _ only, and none
    // under Alt (a system key, or Ctrl+Alt).
    Down(s, vk, mods);
    if (ctrl && !alt && (letter || (code >= '[' && code <= '_')))
      Chr(s, static_cast<std::uint8_t>(code & 0x1F), mods);
    return;
  }
  char32_t cp = code;
  const bool has_text = text_count > 0 && IsTextCodePoint(text[0]);
  if (has_text)
    cp = text[0];
  else if ((mods & ModShift) && shifted >= 32 && shifted <= 0x10FFFF)
    cp = shifted;
  else if (IsLower(code) && ((mods & ModShift) != 0) != caps)
    cp = code - 32;
  TypeCodePoint(d, s, cp, vk, mods, false);
  // A composed text may hold more code points; they are typed as text.
  for (std::uint8_t i = 1; has_text && i < text_count; ++i)
    if (IsTextCodePoint(text[i])) TypeCodePoint(d, s, text[i], 0, 0, false);
}

// ---- Dispatch of complete sequences ---------------------------------------------

void BeginPaste(Decoder& d) {
  d.state = State::Paste;
  d.end_match = 0;
  d.paste_cr = false;
  d.paste_utf8 = Utf8{};
  d.paste.clear();
}

void DispatchCsi(Decoder& d, Sink& s, std::uint8_t final) {
  if (d.overflow) return;
  const std::uint8_t* p = d.seq;
  const std::size_t n = d.len;
  if (n && p[0] >= '<' && p[0] <= '?') {
    // The keyboard probe's replies go to the sink; other replies and SGR mouse
    // reports are dropped.
    if (p[0] != '?' || (final != 'u' && final != 'c')) return;
    const Params r = Parse(p + 1, n - 1);
    if (r.bad) return;
    if (final == 'c')
      s.DeviceAttributes();
    else if (r.fields <= 1 && r.parts[0] <= 1)
      s.KeyboardFlags(r.v[0][0]);
    return;
  }
  const Params q = Parse(p, n);
  if (q.bad) return;
  const std::uint8_t alt = d.alt ? ModAlt : 0;
  const std::uint32_t p0 = q.v[0][0], m = q.v[1][0];
  const std::uint8_t mods = static_cast<std::uint8_t>(ModsOf(m) | alt);
  const int ev = EventOf(q.v[1][1]);
  switch (final) {
    case 'I':
    case 'O':
      if (n == 0) {
        InputEvent e;
        e.kind = final == 'I' ? InputKind::FocusIn : InputKind::FocusOut;
        s.Event(e);
      }
      return;
    case 'Z':  // back tab
      if (p0 <= 1 && q.fields <= 2 && ev >= 0) {
        const std::uint8_t zm = mods | ModShift;
        if (ev) {
          Up(s, VK_TAB, zm);
        } else {
          Down(s, VK_TAB, zm);
          if (!(zm & (ModCtrl | ModAlt))) Chr(s, 9, zm);
        }
      }
      return;
    case '~':
      if (p0 == 27) {  // modifyOtherKeys: CSI 27 ; m ; c ~
        if (q.fields == 3)
          CodeKey(d, s, q.v[2][0], 0, nullptr, 0, mods, false, false);
        return;
      }
      if (p0 == 200 && q.fields == 1) {
        BeginPaste(d);
        return;
      }
      if (q.fields <= 2 && ev >= 0) {
        if (const std::uint16_t vk = VkOfTilde(p0)) Special(s, vk, mods, ev == 1);
      }
      return;
    case 'u':  // CSI code[:shifted[:base]] [; m[:e] [; text[:text...]]] u
      if (ev >= 0 && p0 != 0)
        CodeKey(d, s, p0, q.v[0][1], q.v[2], q.fields >= 3 ? q.parts[2] : 0, mods,
                CapsLockOf(m), ev == 1);
      return;
    default: {
      const std::uint16_t vk = VkOfFinal(final);
      if (!vk || q.fields > 2 || p0 > 1 || ev < 0) return;
      // CSI row ; col R is a cursor position report; only CSI 1 ; m R (m >= 2) is F3.
      if (final == 'R' && (q.fields != 2 || p0 != 1 || m < 2)) return;
      Special(s, vk, mods, ev == 1);
      return;
    }
  }
}

void DispatchSs3(Decoder& d, Sink& s, std::uint8_t final) {
  if (d.overflow) return;
  const Params q = Parse(d.seq, d.len);
  if (q.bad) return;
  const std::uint32_t m = q.fields >= 2 ? q.v[1][0] : q.v[0][0];
  const std::uint8_t mods = static_cast<std::uint8_t>(ModsOf(m) | (d.alt ? ModAlt : 0));
  if (const std::uint16_t vk = VkOfFinal(final)) {
    Down(s, vk, mods);
    return;
  }
  // Application keypad.
  static constexpr char kPad[] = "*+,-./0123456789";  // 'j' .. 'y'
  std::uint32_t code = 0;
  if (final == 'M') code = 13;
  else if (final == 'X') code = '=';
  else if (final >= 'j' && final <= 'y') code = static_cast<std::uint8_t>(kPad[final - 'j']);
  if (code) CodeKey(d, s, code, 0, nullptr, 0, mods, false, false);
}

// ---- The state machine ------------------------------------------------------------

void ToGround(Decoder& d) {
  d.state = State::Ground;
  d.alt = false;
  d.fresh = false;
}

void BeginSequence(Decoder& d, State st, std::uint8_t intro) {
  d.state = st;
  d.intro = intro;
  d.fresh = true;
  d.len = 0;
  d.overflow = false;
}

void PasteAdd(Decoder& d, std::uint8_t b) {
  if (d.paste.size() < kPasteLimit) d.paste.push_back(static_cast<char>(b));
}

// Appended in place, so that a combining mark can join the letter before it.
void PasteCodePoint(Decoder& d, char32_t cp) {
  d.paste_cr = false;
  const std::size_t from = d.paste.size();
  platform::AppendCodePointAsCp1252(cp, d.paste);
  for (std::size_t i = from; i < d.paste.size(); ++i)
    d.paste[i] = static_cast<char>(Safe(static_cast<std::uint8_t>(d.paste[i])));
  if (d.paste.size() > kPasteLimit) d.paste.resize(kPasteLimit);
}

// One byte of pasted content.
void PasteByte(Decoder& d, std::uint8_t b) {
  char32_t cp = 0;
  for (;;) {
    if (d.paste_utf8.need == 0 && b < 0x80) {
      if (b == '\r') {
        PasteAdd(d, '\r');
        d.paste_cr = true;
      } else if (b == '\n') {
        if (!d.paste_cr) PasteAdd(d, '\r');
        d.paste_cr = false;
      } else {
        d.paste_cr = false;
        if (b == '\t' || (b >= 0x20 && b < 0x7F)) PasteAdd(d, b);  // other controls dropped
      }
      return;
    }
    switch (Utf8Step(d.paste_utf8, b, cp)) {
      case U8::More: return;
      case U8::Done: PasteCodePoint(d, cp); return;
      case U8::Bad: PasteCodePoint(d, ' '); return;
      case U8::BadRetry: PasteCodePoint(d, ' '); break;  // and decode b afresh
    }
  }
}

void FinishPaste(Decoder& d, Sink& s) {
  if (d.paste_utf8.need) PasteCodePoint(d, ' ');
  d.paste_utf8 = Utf8{};
  InputEvent e;
  e.kind = InputKind::Paste;
  e.text = std::move(d.paste);
  d.paste.clear();
  ToGround(d);
  s.Event(e);
}

// Decodes one byte; false when the byte must be decoded again in the new state.
bool Step(Decoder& d, std::uint8_t b, Sink& s) {
  switch (d.state) {
    case State::Ground: {
      if (d.utf8.need == 0 && b < 0x80) {
        if (b == kEsc) {
          d.state = State::Esc;
          d.alt = false;
        } else if (b < 0x20 || b == 0x7F) {
          ControlByte(s, b, false);
        } else {
          TypeByte(s, b, false);
        }
        return true;
      }
      char32_t cp = 0;
      switch (Utf8Step(d.utf8, b, cp)) {
        case U8::More: return true;
        case U8::Done: TypeCodePoint(d, s, cp, 0, 0, d.alt); break;
        case U8::Bad: TypeByte(s, ' ', d.alt); break;
        case U8::BadRetry: TypeByte(s, ' ', d.alt); d.alt = false; return false;
      }
      d.alt = false;
      return true;
    }
    case State::Esc:
      switch (b) {
        case '[': BeginSequence(d, State::Csi, b); return true;
        case 'O': BeginSequence(d, State::Ss3, b); return true;
        case ']': case 'P': BeginSequence(d, State::String, b); return true;
        case kEsc: d.state = State::EscEsc; return true;
        default: break;
      }
      ToGround(d);
      if (b >= 0x80) {
        d.alt = true;  // Alt + a UTF-8 character
        return false;
      }
      if (b < 0x20 || b == 0x7F)
        ControlByte(s, b, true);
      else
        TypeByte(s, b, true);
      return true;
    case State::EscEsc:
      if (b == '[' || b == 'O') {  // the first ESC is an Alt prefix
        BeginSequence(d, b == '[' ? State::Csi : State::Ss3, b);
        d.alt = true;
        return true;
      }
      EscKey(s);
      d.state = State::Esc;
      d.alt = false;
      return false;
    case State::Csi:
    case State::Ss3:
      if (b >= 0x20 && b <= 0x3F) {
        if (d.len < kSequenceLimit)
          d.seq[d.len++] = b;
        else
          d.overflow = true;
        d.fresh = false;
        return true;
      }
      if (b >= 0x40 && b <= 0x7E) {
        d.fresh = false;
        if (d.state == State::Csi && d.len == 0 && b == '[') {
          d.state = State::LinuxFKey;
          return true;
        }
        if (d.state == State::Csi && d.len == 0 && b == 'M') {
          d.state = State::Mouse;
          d.skip = 3;
          return true;
        }
        const State st = d.state;
        d.state = State::Ground;
        st == State::Csi ? DispatchCsi(d, s, b) : DispatchSs3(d, s, b);
        if (d.state == State::Ground) ToGround(d);
        return true;
      }
      ToGround(d);  // a control or non-ASCII byte aborts the sequence
      return false;
    case State::LinuxFKey:
      if (b >= 'A' && b <= 'E') {
        Down(s, static_cast<std::uint16_t>(VK_F1 + (b - 'A')), d.alt ? ModAlt : 0);
      } else if (b < 0x20 || b >= 0x7F) {
        ToGround(d);
        return false;
      }
      ToGround(d);
      return true;
    case State::Mouse:
      if (--d.skip == 0) ToGround(d);
      return true;
    case State::String:
      d.fresh = false;
      if (b == 0x07) ToGround(d);
      else if (b == kEsc) d.state = State::StringEsc;
      return true;
    case State::StringEsc:
      if (b == '\\') {
        ToGround(d);
        return true;
      }
      d.state = State::Esc;  // the ESC begins something new
      d.alt = false;
      return false;
    case State::Paste:
      if (b == kPasteEnd[d.end_match]) {
        if (++d.end_match == sizeof kPasteEnd) FinishPaste(d, s);
        return true;
      }
      if (d.end_match) {  // a partial end marker was content after all
        for (std::uint8_t i = 0; i < d.end_match; ++i) PasteByte(d, kPasteEnd[i]);
        d.end_match = 0;
        return false;
      }
      PasteByte(d, b);
      return true;
  }
  return true;
}

}  // namespace

void Reset(Decoder& d) noexcept {
  ToGround(d);
  d.last_ms = 0;
  d.intro = 0;
  d.skip = 0;
  d.overflow = false;
  d.len = 0;
  d.utf8 = Utf8{};
  d.end_match = 0;
  d.paste_cr = false;
  d.paste_utf8 = Utf8{};
  d.paste.clear();
}

std::uint64_t Deadline(const Decoder& d) noexcept {
  switch (d.state) {
    case State::Ground:
      return d.utf8.need ? d.last_ms + kSequenceTimeoutMs : 0;
    case State::Esc:
    case State::EscEsc:
      return d.last_ms + kEscTimeoutMs;
    case State::Csi:
    case State::Ss3:
    case State::String:
      return d.last_ms + (d.fresh ? kEscTimeoutMs : kSequenceTimeoutMs);
    case State::Paste:
      return d.last_ms + kPasteTimeoutMs;
    default:
      return d.last_ms + kSequenceTimeoutMs;
  }
}

void Expire(Decoder& d, std::uint64_t now_ms, Sink& s) noexcept {
  const std::uint64_t deadline = Deadline(d);
  if (deadline == 0 || now_ms < deadline) return;
  switch (d.state) {
    case State::Ground:  // an unfinished UTF-8 character
      TypeByte(s, ' ', d.alt);
      d.utf8 = Utf8{};
      break;
    case State::Esc:
      EscKey(s);
      break;
    case State::EscEsc:
      EscKey(s);
      EscKey(s);
      break;
    case State::Csi:
    case State::Ss3:
    case State::String:
      // ESC + a bare introducer is Alt + that key; anything longer is dropped.
      if (d.fresh) {
        if (d.alt) EscKey(s);
        TypeByte(s, d.intro, true);
      }
      break;
    case State::Paste:
      FinishPaste(d, s);
      break;
    default:
      break;  // incomplete sequence: dropped whole
  }
  ToGround(d);
}

void Feed(Decoder& d, const std::uint8_t* bytes, std::size_t n, std::uint64_t now_ms,
          Sink& sink) noexcept {
  Expire(d, now_ms, sink);
  for (std::size_t i = 0; i < n; ++i) {
    while (!Step(d, bytes[i], sink)) {
    }
  }
  if (n) d.last_ms = now_ms;
}

}  // namespace term_input
