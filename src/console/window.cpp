// The console window's life: unit start and end, creation on first use, the window
// procedure, closing and the program's end.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "console/txcrt_internal.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/message_queue.h"
#include "platform/paths.h"
#include "platform/program.h"

namespace TxCrt {
using namespace detail;

namespace detail {
ConsoleState& S() {
  // Built on the first call, so code running during static initialisation can use it too. The
  // unit's functions all work on this one object, and references to it stay good until the process
  // ends.
  static ConsoleState s;
  return s;
}
}  // namespace detail

namespace {

// Assumed desktop work area in pixels when the back-end has none (a terminal,
// where the font sizes computed from it do not matter).
constexpr std::int32_t kWorkWidth = 1024;
constexpr std::int32_t kWorkHeight = 734;

// Matches the SettingReader signature, so ReadVideoSettings can take its values from the suite's
// profile while knowing nothing of where they are stored.
std::string ReadConsoleSetting(std::string_view section, std::string_view key, std::string_view def) {
  return platform::ReadSuiteProfile(section, key, def, 80);
}

std::string ProgramTitle() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the text is taken by the length returned; zero or a
  // negative result falls back to the fixed name.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string title = n > 0 ? platform::Utf8ToCp1252(std::string_view(path, static_cast<std::size_t>(n))) : "kelbris";
  if (title.size() > 79) title.resize(79);
  return title;
}

// The exit procedure: a normal end leaves the window titled "Programa terminado".
void ConsoleUnitEnd() {
  // Does nothing to the window when none was created or when CloseConsole has already closed it,
  // since both leave `created` false. The streams are unbound either way.
  ConsoleState& s = S();
  if (s.created) {
    static constexpr char kEnded[] = "Programa terminado";
    s.backend->SetTitle(kEnded);
    s.break_check = false;
    // No cell changed, so without raising the generation Present would skip this last drawing. It
    // must come before Close, while the back-end can still show it.
    MarkChanged();
    Present();
    s.backend->Close();
    s.created = false;
  }
  UnbindStandardStreams();
}

// Common to both ways of starting. It only stores the pointer: ownership, if any, was settled by
// the caller in `owned_backend`.
void StartWith(console::Backend* backend) {
  ConsoleState& s = S();
  s.backend = backend;
  s.window_title = ProgramTitle();
  s.unit_started = true;
  platform::msgq::Start();
  platform::RegisterUnitEnd("TxCrt", ConsoleUnitEnd);
}

}  // namespace

void StartConsoleUnit(const char* backend_name) {
  ConsoleState& s = S();
  const char* name = backend_name && *backend_name ? backend_name : console::DefaultBackendName();
  // An unknown name gives null and falls to the headless back-end. From here `owned_backend` owns
  // the object and `b` is just a view of it, replaced whenever the owner is reset.
  console::Backend* b = console::CreateBackend(name);
  if (!b) b = console::CreateBackend("headless");
  s.owned_backend.reset(b);
  if (std::string why = b->Refusal(); !why.empty()) {
    // A window that cannot open (no display, no font) leaves the program on the
    // console it would have had without asking for one.
    if (std::string_view(b->Name()) == "window") {
      // The echo wish is read from the name asked for, because the back-end itself calls itself
      // plain "window". Asking for "window,echo" with a headless default thus ends on
      // "headless,echo", keeping the echo.
      const bool echo = std::string_view(name) == "window,echo";
      const char* fallback = console::DefaultBackendName();
      if (std::string_view(fallback) == "headless" && echo) fallback = "headless,echo";
      std::fprintf(stderr, "%s\n", why.c_str());
      b = console::CreateBackend(fallback);
      s.owned_backend.reset(b);
      // The replacement may refuse as well, so its own reason is taken before the test below
      // decides whether the program can go on.
      why = b->Refusal();
    }
    if (!why.empty()) {
      // Reached before StartWith, so at this exit the unit is not marked started and its end
      // routine is not registered.
      platform::HoldForStandardError(why);
      platform::ExitProgramWithCode(1);
    }
  }
  StartWith(b);
  BindStandardStreams();
}

void StartConsoleUnitWith(console::Backend* backend) { StartWith(backend); }

void BindStandardStreamsToConsole() { BindStandardStreams(); }

const char* BackendName() { return S().backend ? S().backend->Name() : ""; }

void ResetConsoleForTests() {
  ConsoleState& s = S();
  UnbindStandardStreams();
  // Destroyed and rebuilt in the same storage, so references from S() still point at the live
  // state. Destruction deletes an owned back-end; one passed to StartConsoleUnitWith is left to
  // its owner.
  s.~ConsoleState();
  new (&s) ConsoleState();
  platform::msgq::ResetForTests();
}

void EnsureConsole() {
  ConsoleState& s = S();
  if (s.created) return;
  if (!s.backend) StartConsoleUnit(nullptr);
  std::int32_t work_width = kWorkWidth, work_height = kWorkHeight;
  // Both values are set again on failure, so nothing a failed call left in them counts. The
  // assumed 1024 by 734 area gives computed characters of 13 by 28 pixels.
  if (!s.backend->WorkArea(work_width, work_height)) {
    work_width = kWorkWidth;
    work_height = kWorkHeight;
  }
  s.video = ReadVideoSettings(ReadConsoleSetting, work_width, work_height);
  s.backend->SetVideoSettings(s.video);
  // With background 0 and foreground 15, the defaults asked for in the settings, this is 0x0F.
  s.current_attr = s.video.start_attr;
  s.backend->SetColourMap(s.video.colour_map);
  // The window procedure is in place before the back-end opens, so messages for this window have
  // somewhere to go from the start.
  platform::msgq::SetMainWindow(kConsoleHwnd, ConsoleWindowProc);
  // The creation message: cells, write area, created.
  AllocateCells();
  // Set before Open and the first drawing, so a nested EnsureConsole returns at once instead of
  // creating the console again.
  s.created = true;
  s.focused = true;
  s.backend->Open(kConsoleHwnd);
  s.backend->SetTitle(s.window_title);
  s.backend->RepaintAll();
  Present();
  // Left until the back-end is open, because whether Braille input really works depends on it
  // reporting key releases.
  SetBrailleMode(s.video.braille_mode);
}

platform::HWND ConsoleWindow() { return S().created ? kConsoleHwnd : 0; }
bool ConsoleCreated() { return S().created; }
bool BreakCheck() { return S().break_check; }

void SetWaveDoneHook(WaveDoneHandler handler) { S().wave_hook = handler; }
void ArmWaveDoneHook(bool armed) { S().wave_hook_armed = armed; }

std::intptr_t ConsoleWindowProc(const platform::Message& msg) {
  ConsoleState& s = S();
  // Key and character messages carry their modifiers in lParam. For a wave message lParam is the
  // header instead, so this value means nothing there.
  const auto mods = static_cast<std::uint8_t>(msg.lParam);
  switch (msg.message) {
    case platform::WM_CLOSE:
      // Never returns, which is why no return separates this case from the focus case below.
      CloseConsole();
    case platform::WM_SETFOCUS:
      HandleFocus(true);
      return 0;
    case platform::WM_KILLFOCUS:
      HandleFocus(false);
      return 0;
    case platform::WM_SIZE:
      if (s.created) {
        s.backend->Resized();
        // Only marks the screen as changed; the next Present does the drawing.
        MarkChanged();
      }
      return 0;
    case platform::WM_KEYDOWN:
      HandleKeyDown(static_cast<std::uint16_t>(msg.wParam), mods);
      return 0;
    case platform::WM_SYSKEYDOWN:
      if (HandleSystemKeyDown(static_cast<std::uint16_t>(msg.wParam), mods)) return 0;
      // Default processing: Alt+F4 closes the window; Alt or F10 alone would open
      // the window menu, which a terminal does not have.
      if (msg.wParam == console::VK_F4 && (mods & platform::KEYMOD_ALT)) CloseConsole();
      return 0;
    case platform::WM_KEYUP:
      HandleKeyUp(static_cast<std::uint16_t>(msg.wParam), mods);
      return 0;
    case platform::WM_SYSKEYUP:
      return 0;  // default processing: the release of an Alt key is no key-up here
    case platform::WM_CHAR:
      HandleChar(static_cast<std::uint8_t>(msg.wParam), mods);
      return 0;
    case platform::MM_WOM_DONE:
      // Needs both an installed handler and the armed flag, so the sound unit can disarm the hook
      // without removing it.
      if (s.wave_hook_armed && s.wave_hook) s.wave_hook(msg.hwnd, msg.wParam, msg.lParam);
      return 0;
    default:
      return 0;  // the wake-up messages 1123 and 2980 only end a wait
  }
}

void CloseConsole() {
  ConsoleState& s = S();
  if (s.created) {
    while (KeyWaiting()) TakeKey();
    s.backend->Close();
    platform::msgq::SetMainWindow(0, nullptr);
    ReleaseCells();
    // Tells ConsoleUnitEnd that the window is gone, so the end of the program does not title, draw
    // or close it a second time.
    s.created = false;
  }
  platform::ExitProgram();
}

// ---- Clipboard -----------------------------------------------------------------

void CopyToClipboard(const char* text) {
  ConsoleState& s = S();
  s.clipboard = text ? text : "";
  s.have_clipboard = true;
  if (s.backend) {
    const std::string utf8 = platform::Cp1252ToUtf8(s.clipboard);
    s.backend->SetSystemClipboard(utf8);
    std::string now;
    // Reads the text back instead of keeping `utf8`, since a later paste compares against what the
    // back-end returns, which need not match byte for byte what was set.
    s.system_clip_at_copy = s.backend->GetSystemClipboard(now) ? now : std::string();
  }
}

void PasteFromClipboard(char* buffer, std::uint32_t capacity) {
  ConsoleState& s = S();
  if (capacity == 0 || !buffer) return;
  // The system clipboard wins when another program copied something since our
  // own last copy; otherwise our copy (which works without any system clipboard).
  std::string text;
  bool have = false;
  std::string system;
  // Equal text means nobody copied since, and our own CP1252 bytes are used without a conversion
  // there and back.
  if (s.backend && s.backend->GetSystemClipboard(system) &&
      (!s.have_clipboard || system != s.system_clip_at_copy)) {
    text = platform::Utf8ToCp1252(system);
    have = true;
  } else if (s.have_clipboard) {
    text = s.clipboard;
    have = true;
  }
  if (!have) {
    buffer[0] = 0;
    return;
  }
  // The terminating zero counts towards the capacity: 7 characters into a buffer of 5 give n = 5,
  // so 4 characters are copied and the zero goes at index 4. Longer text is cut silently.
  const std::size_t n = std::min<std::size_t>(capacity, text.size() + 1);
  std::memcpy(buffer, text.data(), n - 1);
  buffer[n - 1] = 0;
}

// ---- Date and time ---------------------------------------------------------------

void CurrentDate(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day, std::uint16_t& day_of_week) {
  // A single clock reading fills all four fields, so they belong to the same day even around
  // midnight. A separate CurrentTime call takes its own reading.
  const platform::LocalTime t = platform::CurrentLocalTime();
  year = static_cast<std::uint16_t>(t.year);
  month = static_cast<std::uint16_t>(t.month);
  day = static_cast<std::uint16_t>(t.day);
  day_of_week = static_cast<std::uint16_t>(t.day_of_week);
}

void CurrentTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths) {
  const platform::LocalTime t = platform::CurrentLocalTime();
  hour = static_cast<std::uint16_t>(t.hour);
  minute = static_cast<std::uint16_t>(t.minute);
  second = static_cast<std::uint16_t>(t.second);
  // Rounds down, so 987 milliseconds give 98 and the result stays within 0 to 99.
  hundredths = static_cast<std::uint16_t>(t.millisecond / 10);
}

}  // namespace TxCrt

namespace console {

void PostInputEvent(std::uint32_t window, const InputEvent& ev) {
  using namespace platform;
  const std::intptr_t mods = ev.mods;
  const bool alt = ev.mods & ModAlt, ctrl = ev.mods & ModCtrl;
  switch (ev.kind) {
    case InputKind::KeyDown: {
      // Alt+Q is a system key but Ctrl+Alt+Q is an ordinary one, which matters for AltGr, seen by
      // Windows programs as Ctrl with Alt.
      const bool system = (alt && !ctrl) || (ev.vk == VK_F10 && !ctrl);
      msgq::PostMessage(window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, ev.vk, mods);
      break;
    }
    case InputKind::KeyUp:
      // F10 has no special case here: its release without Alt is an ordinary key-up, although its
      // press was a system key.
      msgq::PostMessage(window, (alt && !ctrl) ? WM_SYSKEYUP : WM_KEYUP, ev.vk, mods);
      break;
    case InputKind::Char:
      msgq::PostMessage(window, WM_CHAR, ev.ch, mods);
      break;
    case InputKind::FocusIn:
      msgq::PostMessage(window, WM_SETFOCUS, 0, 0);
      break;
    case InputKind::FocusOut:
      msgq::PostMessage(window, WM_KILLFOCUS, 0, 0);
      break;
    case InputKind::Paste: {
      TxCrt::detail::ConsoleState& s = TxCrt::detail::S();
      // Stored as it comes, so the event's text must already be CP1252.
      s.clipboard = ev.text;
      s.have_clipboard = true;
      std::string now;
      // Records the system clipboard as it is now, so PasteFromClipboard finds it unchanged and
      // picks the pasted text over it.
      s.system_clip_at_copy = (s.backend && s.backend->GetSystemClipboard(now)) ? now : std::string();
      // Shift is supplied here whatever keys are really held, so the paste takes the same path as
      // one typed by the user.
      msgq::PostMessage(window, WM_KEYDOWN, VK_INSERT, ModShift);
      break;
    }
  }
}

}  // namespace console
