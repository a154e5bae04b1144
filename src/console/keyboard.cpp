// The keyboard queue: key translation into byte codes, the waits that pump
// messages, and the console's line input. Key releases and the Braille chords
// they enter are in braille.cpp.
#include <time.h>

#include "console/txcrt_internal.h"
#include "platform/cp1252.h"
#include "platform/message_queue.h"
#include "platform/program.h"

namespace TxCrt {
using namespace detail;

namespace {

struct ExtendedKey {
  std::uint16_t vk;
  std::uint8_t code;
  std::uint8_t ctrl_code;
};

// Searched in this order; Shift changes nothing except for Insert.
constexpr ExtendedKey kExtendedKeys[22] = {
    {112, 59, 94},  {113, 60, 95},  {114, 61, 96},  {115, 62, 97},   {116, 63, 98},  {117, 64, 99},
    {118, 65, 100}, {119, 66, 101}, {120, 67, 102}, {121, 68, 103},  {122, 69, 104}, {123, 70, 105},
    {45, 82, 255},  {46, 83, 83},   {36, 71, 119},  {35, 79, 117},   {33, 73, 132},  {34, 81, 118},
    {38, 72, 113},  {40, 80, 114},  {37, 75, 115},  {39, 77, 116},
};

constexpr std::uint8_t kAltLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr std::uint8_t kAltDigitCodes[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

void ShowCaret(bool visible) {
  (void)visible;
  MarkChanged();
  Present();  // the back-end shows its cursor while a key wait is on and focused
}

}  // namespace

namespace detail {

bool QueueAppend(std::uint8_t code, std::uint8_t mods) {
  ConsoleState& s = S();
  if (s.count >= kQueueSize) return false;
  s.queue[s.count] = code;
  s.queue_mods[s.count] = mods;
  ++s.count;
  return true;
}

void QuitFromKeyboard() {
  ConsoleState& s = S();
  if (s.focused && s.waiting_for_key) {
    s.waiting_for_key = false;
    MarkChanged();
    Present();  // the caret goes first
  }
  platform::ExitProgramWithCode(255);
}

void HandleKeyDown(std::uint16_t vk, std::uint8_t mods) {
  ConsoleState& s = S();
  const bool alt = mods & console::ModAlt, ctrl = mods & console::ModCtrl, shift = mods & console::ModShift;
  if (s.break_check && vk == console::VK_CANCEL) QuitFromKeyboard();
  if (alt) {
    if (ctrl && vk == console::VK_F12) {
      SetBrailleMode(0);
      return;
    }
    if (ctrl && vk == console::VK_F11) {
      SetBrailleMode(s.braille.mode + 1);
      return;
    }
    const bool digit = vk >= '0' && vk <= '9', letter = vk >= 'A' && vk <= 'Z';
    if (digit || letter) {
      if (s.count <= 62) {
        QueueAppend(0, mods);
        QueueAppend(digit ? kAltDigitCodes[vk - '0'] : kAltLetterCodes[vk - 'A'], mods);
      }
      return;
    }
  }
  if (!ctrl && BrailleInputOn()) {
    const std::uint8_t bit = ChordBit(vk);
    if (bit) {
      s.braille.chord |= bit;
      s.braille.held |= bit;
      return;
    }
  }
  if (s.count > 62) return;
  for (const ExtendedKey& k : kExtendedKeys) {
    if (k.vk != vk) continue;
    QueueAppend(0, mods);
    if (ctrl)
      QueueAppend(k.ctrl_code, mods);
    else if (vk == console::VK_INSERT && shift)
      QueueAppend(254, mods);
    else
      QueueAppend(k.code, mods);
    return;
  }
}

bool HandleSystemKeyDown(std::uint16_t vk, std::uint8_t mods) {
  // While BreakCheck is on (the program's whole life) only Alt+Left and Alt+Right
  // are the console's; every other system key goes to default processing.
  if (S().break_check && (vk == console::VK_LEFT || vk == console::VK_RIGHT)) {
    HandleKeyDown(vk, mods);
    return true;
  }
  return false;
}

void HandleChar(std::uint8_t ch, std::uint8_t mods) {
  ConsoleState& s = S();
  if (BrailleInputOn() && (ch == ' ' || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))) return;
  if (s.count >= kQueueSize) return;
  const bool ctrl = mods & console::ModCtrl;
  if (ch == 8)
    QueueAppend(ctrl ? 127 : 8, mods);
  else if (ch == 13)
    QueueAppend(ctrl ? 10 : 13, mods);
  else
    QueueAppend(ch, mods);
}

void HandleFocus(bool gained) {
  // The caret shows exactly while a key wait is on and the console has the focus.
  S().focused = gained;
  if (S().waiting_for_key) ShowCaret(gained);
}

}  // namespace detail

void PumpMessages() {
  ConsoleState& s = S();
  platform::Message msg;
  // Input the back-end held back comes in as the queue has room for it.
  do {
    while (platform::msgq::PeekMessage(msg)) {
      if (msg.message == platform::WM_QUIT) QuitFromKeyboard();
      platform::msgq::DispatchMessage(msg);
    }
  } while (s.backend && s.created && s.backend->ReleaseInput(kQueueSize - s.count));
  Present();
}

bool KeyWaiting() {
  EnsureConsole();
  PumpMessages();
  return S().count > 0;
}

std::uint8_t TakeKey() {
  ConsoleState& s = S();
  if (s.count == 0) {
    s.waiting_for_key = true;
    if (s.focused) ShowCaret(true);
    while (!KeyWaiting()) {
      if (s.backend->InputExhausted()) continue;
      platform::msgq::WaitMessage();
    }
    s.waiting_for_key = false;
    if (s.focused) ShowCaret(false);
  }
  const std::uint8_t code = s.queue[0];
  s.last_mods = s.queue_mods[0];
  --s.count;
  for (std::int32_t i = 0; i < s.count; ++i) {
    s.queue[i] = s.queue[i + 1];
    s.queue_mods[i] = s.queue_mods[i + 1];
  }
  return code;
}

namespace {
void (*sleep_stand_in)(std::uint16_t milliseconds) = nullptr;
}  // namespace

void SetSleepStandIn(void (*stand_in)(std::uint16_t milliseconds)) { sleep_stand_in = stand_in; }

void SleepAndPump(std::uint16_t milliseconds) {
  if (sleep_stand_in) {
    sleep_stand_in(milliseconds);
  } else {
    timespec ts{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
  }
  PumpMessages();
  PumpMessages();
}

void PushKey(std::uint8_t code) { QueueAppend(code, 0); }

std::uint16_t ReadConsoleLine(char* buffer, std::uint16_t capacity) {
  std::uint16_t i = 0;
  std::uint8_t k;
  do {
    k = TakeKey();
    if (k == 8) {
      if (i > 0) {
        --i;
        const std::uint8_t bs = 8;
        WriteToConsole(&bs, 1);
      }
    } else if (k >= 32) {
      if (i + 2 < capacity) {
        buffer[i++] = static_cast<char>(k);
        WriteToConsole(&k, 1);
      }
    }
  } while (k != 13);
  if (capacity >= 2) {
    buffer[i++] = 13;
    buffer[i++] = 10;
  }
  static const std::uint8_t kCrLf[2] = {13, 10};
  WriteToConsole(kCrLf, 2);
  return i;
}

void ShowMessageBox(const std::string& cp1252_text) {
  WriteToConsole(cp1252_text);
  WriteToConsole("\r\n\a");
  // Room for the line end only: what is typed before Enter is neither kept nor shown.
  char line[2];
  ReadConsoleLine(line, sizeof line);
}

std::uint8_t KeyModifiers() { return S().last_mods; }
bool ShiftHeld() { return S().last_mods & platform::KEYMOD_SHIFT; }
bool CtrlHeld() { return S().last_mods & platform::KEYMOD_CTRL; }
bool AltHeld() { return S().last_mods & platform::KEYMOD_ALT; }
std::int32_t KeyQueueCount() { return S().count; }

std::string TakeSpokenNotice() {
  ConsoleState& s = S();
  if (!s.created || !s.backend) return {};
  return platform::Utf8ToCp1252(s.backend->TakeSpokenNotice());
}

}  // namespace TxCrt

namespace console {

int KeyQueueCost(const InputEvent& ev) {
  switch (ev.kind) {
    case InputKind::KeyDown:
    case InputKind::Paste:  // Shift+Insert
      return 2;             // an extended key or an Alt pair
    case InputKind::Char:
    case InputKind::KeyUp:  // the release that enters a Braille chord
      return 1;
    default:
      return 0;
  }
}

bool PostHeldInput(std::uint32_t window, std::deque<InputEvent>& held, int& in_flight, int room) {
  bool posted = false;
  while (!held.empty()) {
    const int cost = KeyQueueCost(held.front());
    if (cost > 0 && in_flight + cost > room) break;
    in_flight += cost;
    PostInputEvent(window, held.front());
    held.pop_front();
    posted = true;
  }
  return posted;
}

}  // namespace console
