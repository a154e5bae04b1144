// TxCrt: the talking console. An 80x25 screen of CP1252 character cells with
// colours, a cursor and the program's standard text output and input bound to it;
// the keyboard queue that every part of the program reads keys from and that serves
// as the system-wide "stop talking" signal; the waits that pump messages.
//
// Positions given to and returned by these operations are 1-based (column, row).
// Nothing here reports errors: failures of the platform are ignored, as on a
// screen that cannot fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/message_queue.h"

namespace console {
class Backend;
}

namespace TxCrt {

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;

struct WriteArea {
  std::int32_t left, top, right, bottom;  // 0-based, inclusive
};

// ---- Unit life ----------------------------------------------------------------
// Unit start: binds standard output and input to the console, reads the window
// title, registers the unit's end routine. The back-end is chosen by name:
// "terminal", "headless", or nullptr/"" for the default (terminal when standard
// input is a terminal, else headless).
void StartConsoleUnit(const char* backend_name = nullptr);
// Tests and tools: start the unit on a back-end they own (the console does not
// delete it). Standard output and input stay as they are until bound.
void StartConsoleUnitWith(console::Backend* backend);
void BindStandardStreamsToConsole();
// The name of the back-end in use ("terminal", "headless", ...).
const char* BackendName();
// Tests: drop all state (window, queue, settings) without ending the program.
void ResetConsoleForTests();

// ---- The screen ------------------------------------------------------------------
void EnsureConsole();
void WriteToConsole(const std::uint8_t* bytes, std::uint16_t count);
void WriteToConsole(std::string_view bytes);  // in pieces of at most 65535 bytes
void MoveCursor(std::int32_t column, std::int32_t row);
std::int32_t CursorColumn();
std::int32_t CursorRow();
void ClearToLineEnd();
void SetTextForeground(std::uint8_t colour);
void SetTextBackground(std::uint8_t colour);
std::uint8_t ReadScreenChar(std::int32_t column, std::int32_t row);
std::uint8_t ReadScreenAttr(std::int32_t column, std::int32_t row);
void CopyToClipboard(const char* text);
void PasteFromClipboard(char* buffer, std::uint32_t capacity);
void CurrentDate(std::uint16_t& year, std::uint16_t& month, std::uint16_t& day, std::uint16_t& day_of_week);
void CurrentTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths);
[[noreturn]] void CloseConsole();

// Shared state, through accessors named after the variables.
std::uint8_t CurrentAttr();
void SetCurrentAttr(std::uint8_t attr);
WriteArea CurrentWriteArea();
platform::HWND ConsoleWindow();  // 0 until the console exists
bool ConsoleCreated();
bool BreakCheck();

// The wave-completion hook: the sound unit installs a handler and arms it; the
// window procedure calls it for each block-done message.
using WaveDoneHandler = void (*)(platform::HWND window, std::uintptr_t device, std::intptr_t header);
void SetWaveDoneHook(WaveDoneHandler handler);
void ArmWaveDoneHook(bool armed);

// Video settings as read when the console was created.
struct VideoSettings {
  std::uint8_t colour_map[16];
  bool fixed_colours;     // "CORESFIXAS"
  bool slow_scroll;       // "LENTO" (SlowScroll)
  bool open_maximized;    // "CANTOTELA" (OpenMaximized)
  std::uint8_t background, foreground;
  std::uint8_t braille_mode;   // "BRAILLE" "MODO"
  std::uint8_t magnify_factor; // "AMPLIF" (MagnifyFactor)
  std::string font_face;       // "FONTE"
  std::int32_t char_width;     // "LARGURALETRA", or computed from the work area
  std::int32_t char_height;    // "ALTURALETRA", or computed from the work area
  std::int32_t font_weight;    // "PESOLETRA"
  std::uint8_t start_attr;     // the starting CurrentAttr
};
// Reads the settings through `read(section, key, default)`, as the console does
// at creation; `work_width`/`work_height` are the desktop work area in pixels.
using SettingReader = std::string (*)(std::string_view section, std::string_view key,
                                      std::string_view default_value);
VideoSettings ReadVideoSettings(SettingReader read, std::int32_t work_width, std::int32_t work_height);
const VideoSettings& CurrentVideoSettings();
// The RGB of a colour number through the colour map (black above 15).
std::uint32_t ColourRGB(std::uint8_t colour_number);

// ---- The keyboard ------------------------------------------------------------------
void PumpMessages();
bool KeyWaiting();
std::uint8_t TakeKey();
void SleepAndPump(std::uint16_t milliseconds);
// Lets the time of every SleepAndPump pass through `stand_in` instead of a real
// sleep (the messages are still pumped): an export of the show writes that time
// as silence. nullptr: real sleeps again.
void SetSleepStandIn(void (*stand_in)(std::uint16_t milliseconds));
void PushKey(std::uint8_t code);
std::uint16_t ReadConsoleLine(char* buffer, std::uint16_t capacity);
// A modal message box on the console: the CP1252 text on its own line, a tone
// (the console's bell), then a wait for Enter (the end of input counts as Enter).
void ShowMessageBox(const std::string& cp1252_text);
// Six-key Braille input: 0 off, 1 plain, 2 with capital and number signs. Each
// switch is announced by tones; a mode above 2 is 1. Where the back-end cannot
// report key releases the mode is kept but the keyboard behaves as in mode 0.
void SetBrailleMode(std::int32_t mode);
std::uint8_t BrailleMode();
// Whether the keys are Braille input now: a mode is set and the back-end
// reports key releases (elsewhere the letters stay plain letters).
bool BrailleInputActive();

// The looping-sound service the Braille mode tones are played through: plays an
// in-memory RIFF/WAVE image over and over, asynchronously (the image is copied);
// a null image stops it. Returns false when it cannot play. Installed by the
// program; without one the tones are silent.
using LoopingSoundPlayer = bool (*)(const std::uint8_t* image, std::size_t length);
void SetLoopingSoundPlayer(LoopingSoundPlayer player);

// The modifiers (platform::KEYMOD_*) stored with the key byte taken last: what
// other units ask when they would ask Windows whether Shift, Ctrl or Alt is down.
std::uint8_t KeyModifiers();
bool ShiftHeld();
bool CtrlHeld();
bool AltHeld();

// Number of bytes in the key queue (tests and the queue's own rules).
std::int32_t KeyQueueCount();

// A notice the person must hear (CP1252), given once, such as "the terminal is
// smaller than 80x25"; empty when there is none or the console is not created.
// The console cannot speak: the speech front end asks once speech works.
std::string TakeSpokenNotice();

// The window procedure (the console's only window).
std::intptr_t ConsoleWindowProc(const platform::Message& msg);

}  // namespace TxCrt
