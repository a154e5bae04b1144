// The program's one message queue, in the manner of a Win32 thread queue.
//
// All of the program's logic runs on the main thread and waits by pumping this
// queue. Other threads post with PostMessage (woken through an eventfd); the audio
// callback posts through PostFromAudio, which neither locks nor allocates. Signals
// arrive through a signalfd (platform/signal_watch.h) and become messages for the
// main window: SIGINT a Ctrl+Break key, SIGHUP and SIGTERM a close request, SIGWINCH
// a size change. A terminating signal ends the program within a second even when
// this thread never pumps again.
// The console back-end's input fd is polled with the rest; its callback reads the
// bytes and posts key messages. Dispatch is re-entrant: a window procedure may
// pump and wait again.
#pragma once

#include <cstdint>

namespace platform {

using HWND = std::uint32_t;  // 0: a message for the thread, not a window

struct Message {
  HWND hwnd = 0;
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

// Message numbers (Win32 values where Win32 has them).
constexpr std::uint32_t WM_NULL = 0x0000;
constexpr std::uint32_t WM_SIZE = 0x0005;
constexpr std::uint32_t WM_SETFOCUS = 0x0007;
constexpr std::uint32_t WM_KILLFOCUS = 0x0008;
constexpr std::uint32_t WM_CLOSE = 0x0010;
constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_KEYDOWN = 0x0100;
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;
constexpr std::uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr std::uint32_t WM_SYSKEYUP = 0x0105;
constexpr std::uint32_t MM_WOM_DONE = 0x03BD;
constexpr std::uint32_t WM_USER = 0x0400;
constexpr std::uint32_t WM_SPEECH_STOPPED = WM_USER + 99;  // 1123: wakes a wait
constexpr std::uint32_t WakeMessage = 2980;                 // posted by the engines

// Key messages carry the modifiers held in lParam.
constexpr std::intptr_t KEYMOD_SHIFT = 1;
constexpr std::intptr_t KEYMOD_CTRL = 2;
constexpr std::intptr_t KEYMOD_ALT = 4;

using WindowProcedure = std::intptr_t (*)(const Message&);

namespace msgq {

// Unit start and end: the eventfd, the signals' watch (SIGINT, SIGHUP, SIGTERM and
// SIGWINCH are blocked and read from a signalfd) and the audio ring.
void Start();
void End();
bool Started();

// The window whose procedure receives window messages (one window: the console),
// and the target of signal messages.
void SetMainWindow(HWND hwnd, WindowProcedure proc);
HWND MainWindow();

// Any thread. Appends the message and wakes a waiting main thread.
void PostMessage(HWND hwnd, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
// Any thread; wait-free, no allocation (the audio callback). False when the ring is full.
bool PostFromAudio(HWND hwnd, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
// Main thread: a quit message with the given code.
void PostQuitMessage(int exit_code);

// Main thread. Collects what has arrived (audio ring, other threads, signals, the
// input fd, due deadlines) without blocking, then takes the first message.
bool PeekMessage(Message& out);
// Main thread: true when a message is waiting (after collecting), nothing removed.
bool MessageWaiting();
// Main thread: hands a window message to its window's procedure.
std::intptr_t DispatchMessage(const Message& msg);
// Main thread: sleeps in poll() until something arrives or a deadline falls due.
void WaitMessage();
// Main thread: how many messages DispatchMessage has handed to a handler so far
// (the engines' WakeMessage, which carries nothing, is not counted).
std::uint64_t HandledCount();
// Main thread: waits while `busy()` says so. A check that handles messages
// (checks pump the queue) is made again at once instead of being waited after:
// what it handled may have ended the wait after the part it changed was looked
// at (a wave's check handling an engine's last notice, and the other way
// round), and nothing more would come to end the wait.
template <typename Busy>
void WaitWhile(Busy busy) {
  for (;;) {
    const std::uint64_t handled = HandledCount();
    if (!busy()) return;
    if (HandledCount() == handled) WaitMessage();
  }
}

// The key hook: sees every key message (key down and up, system keys, characters)
// before the window does, and keeps the ones it returns true for. One hook at a
// time, installed and removed by its owner (the slide show takes its keys so).
using KeyHook = bool (*)(const Message& msg, void* ctx);
void InstallKeyHook(KeyHook hook, void* ctx);
void RemoveKeyHook(KeyHook hook);

// Handlers of thread messages (hwnd 0) by message number: DispatchMessage hands
// such a message to the handler set for its number (engines receive their
// platforms' notices and their audio completions this way). Main thread; a null
// handler removes it. False when all slots are taken. Kept across ResetForTests.
using ThreadMessageHandler = void (*)(const Message& msg, void* ctx);
bool SetThreadMessageHandler(std::uint32_t message, ThreadMessageHandler handler, void* ctx);

// The console back-end's input: `on_readable` runs on the main thread when the fd
// has data (and when it hangs up: the callback reads 0 and calls DropInputFd).
void SetInputFd(int fd, void (*on_readable)(void* ctx), void* ctx);
void DropInputFd();

// Deadlines on the monotonic clock (platform/clock.h). A due deadline's callback
// runs on the main thread while the queue collects. Returns a slot id, or -1 when
// all slots are taken.
int SetDeadline(std::uint64_t at_ms, void (*callback)(void* ctx), void* ctx);
void CancelDeadline(int id);

// Tests: drop every message and registration; the fds stay open.
void ResetForTests();

}  // namespace msgq
}  // namespace platform
