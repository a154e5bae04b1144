// The console unit's state, shared by the files of the unit only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "console/console_backend.h"
#include "console/input_event.h"
#include "console/txcrt.h"

namespace TxCrt::detail {

constexpr int kQueueSize = 64;
constexpr platform::HWND kConsoleHwnd = 1;

struct BrailleState {
  std::uint8_t mode = 0;
  std::uint8_t chord = 0;  // chord keys pressed since the last chord was entered
  std::uint8_t held = 0;   // chord keys held down now
  bool capital_pending = false;
  bool capitals_locked = false;
  bool number_mode = false;
  bool releases = false;   // the back-end reports key releases for this mode
  bool notice = false;     // the "no releases" notice is shown
};

// A tone image: the 44-byte header and at most one second of 8-bit samples.
constexpr std::size_t kToneImageMax = 44 + 11025;

struct ConsoleState {
  console::Backend* backend = nullptr;
  std::unique_ptr<console::Backend> owned_backend;
  bool unit_started = false;

  // Window.
  bool created = false;
  bool focused = false;
  bool waiting_for_key = false;
  bool break_check = true;
  std::string window_title;  // CP1252
  WaveDoneHandler wave_hook = nullptr;
  bool wave_hook_armed = false;

  // Screen.
  std::unique_ptr<std::uint8_t[]> chars;
  std::unique_ptr<std::uint8_t[]> attrs;
  std::uint8_t current_attr = 0x07;
  std::int32_t x = 0, y = 0;
  WriteArea area{0, 0, 0, 0};
  VideoSettings video{};
  std::int32_t seg_left = 0, seg_right = 0;  // pending segment of the current row
  // Raised by every change the back-end must show; Present skips when unchanged.
  std::uint32_t generation = 1, presented_generation = 0;

  // Clipboard: the process's own copy, and what the system clipboard held when we
  // last set it (to tell whether another program copied since).
  std::string clipboard;  // CP1252
  std::string system_clip_at_copy;
  bool have_clipboard = false;

  // Keyboard.
  std::uint8_t queue[kQueueSize] = {};
  std::uint8_t queue_mods[kQueueSize] = {};
  std::int32_t count = 0;
  std::uint8_t last_mods = 0;
  BrailleState braille;

  // Braille mode tones.
  LoopingSoundPlayer sound_player = nullptr;
  std::uint8_t tone[kToneImageMax] = {};
  std::size_t tone_length = 0;  // 0: no tone image held
};

ConsoleState& S();

// Screen internals.
void AllocateCells();
void ReleaseCells();
void Present();
inline void MarkChanged() { ++S().generation; }
void DrawSegment(std::int32_t a, std::int32_t b, std::int32_t row);

// Keyboard internals (window procedure handlers).
void HandleKeyDown(std::uint16_t vk, std::uint8_t mods);
bool HandleSystemKeyDown(std::uint16_t vk, std::uint8_t mods);
bool HandleKeyUp(std::uint16_t vk, std::uint8_t mods);
void HandleChar(std::uint8_t ch, std::uint8_t mods);
void HandleFocus(bool gained);

// Six-key Braille input.
std::uint8_t ChordBit(std::uint16_t vk);
// Braille input is on: a mode is set and the back-end reports key releases.
inline bool BrailleInputOn() { return S().braille.mode != 0 && S().braille.releases; }
[[noreturn]] void QuitFromKeyboard();
bool QueueAppend(std::uint8_t code, std::uint8_t mods);

// Standard output and input bound to the console.
void BindStandardStreams();
void UnbindStandardStreams();

}  // namespace TxCrt::detail

namespace console {
// Turns a back-end's input event into the window messages Windows would post:
// a key-down is a system key when Alt is held without Ctrl, or for F10 without
// Ctrl; a paste becomes the clipboard's content and Shift+Insert.
void PostInputEvent(std::uint32_t window, const InputEvent& ev);
// Writes the screen's rows (CP1252 cells) to standard error as UTF-8, up to the
// last row holding something, blanks at their ends removed: what an "echo"
// back-end shows when the console closes.
void WriteScreenRows(const std::uint8_t* chars);
// The most bytes an input event can add to the key queue.
int KeyQueueCost(const InputEvent& ev);
// Posts a back-end's held input events, in order, while they fit in `room` bytes
// of the key queue beside the `in_flight` bytes posted and not yet handled (which
// it adds to); returns whether any went.
bool PostHeldInput(std::uint32_t window, std::deque<InputEvent>& held, int& in_flight, int room);
}  // namespace console
