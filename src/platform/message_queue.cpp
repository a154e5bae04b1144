// The main thread's message queue: eventfd wake-ups, a signalfd, the console's
// input fd, deadlines, a lock-free ring for the audio callback.
#include "platform/message_queue.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/program.h"
#include "platform/signal_watch.h"

namespace platform::msgq {
namespace {

// Bounded multi-producer ring (per-slot sequence numbers): wait-free for the audio
// callback, drained by the main thread.
constexpr std::size_t kAudioRingSize = 256;
struct AudioSlot {
  std::atomic<std::size_t> seq{0};
  Message msg;
};

// The main thread's queue: a ring that grows only when full, so a steady flow of
// messages (block completions while a long file plays) allocates nothing.
class MessageRing {
 public:
  bool empty() const { return count_ == 0; }
  void push_back(const Message& m) {
    if (count_ == slots_.size()) Grow();
    slots_[(head_ + count_) % slots_.size()] = m;
    ++count_;
  }
  const Message& front() const { return slots_[head_]; }
  void pop_front() {
    head_ = (head_ + 1) % slots_.size();
    --count_;
  }
  void clear() { head_ = count_ = 0; }

 private:
  void Grow() {
    std::vector<Message> bigger(slots_.empty() ? 64 : slots_.size() * 2);
    for (std::size_t i = 0; i < count_; ++i) bigger[i] = slots_[(head_ + i) % slots_.size()];
    slots_.swap(bigger);
    head_ = 0;
  }
  std::vector<Message> slots_;
  std::size_t head_ = 0, count_ = 0;
};

struct Deadline {
  bool used = false;
  std::uint64_t at = 0;
  void (*callback)(void*) = nullptr;
  void* ctx = nullptr;
};

struct QueueState {
  bool started = false;
  int wake_fd = -1;
  HWND main_window = 0;
  WindowProcedure main_proc = nullptr;
  MessageRing queue;  // main thread only
  std::mutex cross_mutex;
  std::vector<Message> cross;  // posted by other threads
  std::atomic<bool> cross_pending{false};
  std::array<AudioSlot, kAudioRingSize> audio;
  std::atomic<std::size_t> audio_head{0};  // next slot to write
  std::size_t audio_tail = 0;              // next slot to read (main thread)
  int input_fd = -1;
  void (*input_cb)(void*) = nullptr;
  void* input_ctx = nullptr;
  std::array<Deadline, 8> deadlines;
  KeyHook key_hook = nullptr;
  void* key_hook_ctx = nullptr;
  struct ThreadHandler {
    std::uint32_t message = 0;
    ThreadMessageHandler handler = nullptr;
    void* ctx = nullptr;
  };
  std::array<ThreadHandler, 8> thread_handlers;
  std::uint64_t handled = 0;  // messages dispatched, WakeMessage aside
};

QueueState& S() {
  static QueueState s;
  return s;
}

void WakeMainThread() {
  if (S().wake_fd >= 0) {
    std::uint64_t one = 1;
    ssize_t r = write(S().wake_fd, &one, sizeof one);
    (void)r;
  }
}

void DrainAudioRing() {
  QueueState& s = S();
  for (;;) {
    AudioSlot& slot = s.audio[s.audio_tail % kAudioRingSize];
    std::size_t seq = slot.seq.load(std::memory_order_acquire);
    if (seq != s.audio_tail + 1) return;
    s.queue.push_back(slot.msg);
    slot.seq.store(s.audio_tail + kAudioRingSize, std::memory_order_release);
    ++s.audio_tail;
  }
}

void DrainCrossThread() {
  QueueState& s = S();
  if (!s.cross_pending.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(s.cross_mutex);
  for (const Message& m : s.cross) s.queue.push_back(m);
  s.cross.clear();
  s.cross_pending.store(false, std::memory_order_release);
}

// The signals the watch thread queued, then (with `read_fd`) those waiting on the fd.
void ReadSignals(bool read_fd) {
  QueueState& s = S();
  while (const int signo = signal_watch::TakeSignal(read_fd)) {
    switch (signo) {
      case SIGINT:  // Ctrl+Break
        if (s.main_window)
          s.queue.push_back({s.main_window, WM_KEYDOWN, 3, KEYMOD_CTRL});
        else
          ExitProgramWithCode(255);
        break;
      case SIGHUP:
      case SIGTERM:
        if (s.main_window)
          s.queue.push_back({s.main_window, WM_CLOSE, 0, 0});
        else
          ExitProgram();
        break;
      case SIGWINCH:
        if (s.main_window) s.queue.push_back({s.main_window, WM_SIZE, 0, 0});
        break;
      default:
        break;
    }
  }
}

// Runs the deadlines that are due; true when any ran.
bool RunDueDeadlines() {
  QueueState& s = S();
  std::uint64_t now = MonotonicMs();
  bool ran = false;
  for (Deadline& d : s.deadlines) {
    if (d.used && d.at <= now) {
      d.used = false;
      d.callback(d.ctx);
      ran = true;
    }
  }
  return ran;
}

int NextDeadlineTimeout() {
  QueueState& s = S();
  std::uint64_t now = MonotonicMs();
  int timeout = -1;
  for (const Deadline& d : s.deadlines) {
    if (!d.used) continue;
    if (d.at <= now) return 0;
    if (MonotonicClockIsManual()) continue;  // tests move a manual clock themselves
    std::uint64_t wait = d.at - now;
    int w = wait > 1000000 ? 1000000 : static_cast<int>(wait);
    if (timeout < 0 || w < timeout) timeout = w;
  }
  return timeout;
}

// Polls the fds with the given timeout and handles what is ready.
void PollSources(int timeout_ms) {
  QueueState& s = S();
  pollfd fds[3];
  int n = 0;
  if (s.wake_fd >= 0) fds[n++] = {s.wake_fd, POLLIN, 0};
  const int signal_fd = signal_watch::Fd();
  if (signal_fd >= 0) fds[n++] = {signal_fd, POLLIN, 0};
  int input_index = -1;
  if (s.input_fd >= 0) {
    input_index = n;
    fds[n++] = {s.input_fd, POLLIN, 0};
  }
  int r = poll(fds, static_cast<nfds_t>(n), timeout_ms);
  if (r <= 0) return;
  for (int i = 0; i < n; ++i) {
    if (!fds[i].revents) continue;
    if (fds[i].fd == s.wake_fd) {
      std::uint64_t count;
      ssize_t rr = read(s.wake_fd, &count, sizeof count);
      (void)rr;
    } else if (fds[i].fd == signal_fd) {
      ReadSignals(true);
    } else if (i == input_index && s.input_cb) {
      s.input_cb(s.input_ctx);
    }
  }
}

// Gathers everything that has arrived; true when a deadline ran (its callback
// may have changed what a waiter waits for without posting anything).
bool Collect(int timeout_ms) {
  DrainAudioRing();
  DrainCrossThread();
  ReadSignals(false);  // those the watch thread took while this thread was busy
  PollSources(timeout_ms);
  const bool ran = RunDueDeadlines();
  DrainAudioRing();
  DrainCrossThread();  // what the deadline callbacks posted
  return ran;
}

}  // namespace

void Start() {
  QueueState& s = S();
  if (s.started) return;
  s.wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  signal_watch::Start(WakeMainThread);
  for (std::size_t i = 0; i < kAudioRingSize; ++i) s.audio[i].seq.store(i, std::memory_order_relaxed);
  s.audio_head.store(0);
  s.audio_tail = 0;
  s.started = true;
}

void End() {
  QueueState& s = S();
  if (!s.started) return;
  signal_watch::Stop();
  if (s.wake_fd >= 0) close(s.wake_fd);
  s.wake_fd = -1;
  s.started = false;
}

bool Started() { return S().started; }

void SetMainWindow(HWND hwnd, WindowProcedure proc) {
  S().main_window = hwnd;
  S().main_proc = proc;
}

HWND MainWindow() { return S().main_window; }

void PostMessage(HWND hwnd, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  QueueState& s = S();
  {
    std::lock_guard<std::mutex> lock(s.cross_mutex);
    s.cross.push_back({hwnd, message, wParam, lParam});
    s.cross_pending.store(true, std::memory_order_release);
  }
  WakeMainThread();
}

bool PostFromAudio(HWND hwnd, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  QueueState& s = S();
  std::size_t pos = s.audio_head.load(std::memory_order_relaxed);
  for (;;) {
    AudioSlot& slot = s.audio[pos % kAudioRingSize];
    std::size_t seq = slot.seq.load(std::memory_order_acquire);
    if (seq == pos) {
      if (s.audio_head.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
        slot.msg = {hwnd, message, wParam, lParam};
        slot.seq.store(pos + 1, std::memory_order_release);
        WakeMainThread();
        return true;
      }
    } else if (seq < pos) {
      return false;  // full
    } else {
      pos = s.audio_head.load(std::memory_order_relaxed);
    }
  }
}

void PostQuitMessage(int exit_code) {
  S().queue.push_back({0, WM_QUIT, static_cast<std::uintptr_t>(exit_code), 0});
}

bool PeekMessage(Message& out) {
  QueueState& s = S();
  if (s.queue.empty()) Collect(0);
  if (s.queue.empty()) return false;
  out = s.queue.front();
  s.queue.pop_front();
  return true;
}

bool MessageWaiting() {
  QueueState& s = S();
  if (s.queue.empty()) Collect(0);
  return !s.queue.empty();
}

std::intptr_t DispatchMessage(const Message& msg) {
  QueueState& s = S();
  if (msg.message != WakeMessage) ++s.handled;
  const bool key = msg.message >= WM_KEYDOWN && msg.message <= WM_SYSKEYUP;
  if (key && s.key_hook) {
    // Copied first: the hook may remove itself.
    KeyHook hook = s.key_hook;
    if (hook(msg, s.key_hook_ctx)) return 0;
  }
  if (msg.hwnd != 0 && msg.hwnd == s.main_window && s.main_proc) return s.main_proc(msg);
  if (msg.hwnd == 0) {
    for (const auto& h : s.thread_handlers) {
      if (h.handler && h.message == msg.message) {
        h.handler(msg, h.ctx);
        break;
      }
    }
  }
  return 0;
}

bool SetThreadMessageHandler(std::uint32_t message, ThreadMessageHandler handler, void* ctx) {
  auto& hs = S().thread_handlers;
  for (auto& h : hs) {
    if (h.handler && h.message == message) {
      h.handler = handler;
      h.ctx = ctx;
      return true;
    }
  }
  if (!handler) return true;
  for (auto& h : hs) {
    if (!h.handler) {
      h = {message, handler, ctx};
      return true;
    }
  }
  return false;
}

void WaitMessage() {
  QueueState& s = S();
  if (Collect(0)) return;
  while (s.queue.empty()) {
    // A deadline that ran ends the wait: the caller looks at its state again.
    if (Collect(NextDeadlineTimeout())) return;
  }
}

std::uint64_t HandledCount() { return S().handled; }

void InstallKeyHook(KeyHook hook, void* ctx) {
  S().key_hook = hook;
  S().key_hook_ctx = ctx;
}

void RemoveKeyHook(KeyHook hook) {
  if (S().key_hook == hook) {
    S().key_hook = nullptr;
    S().key_hook_ctx = nullptr;
  }
}

void SetInputFd(int fd, void (*on_readable)(void* ctx), void* ctx) {
  S().input_fd = fd;
  S().input_cb = on_readable;
  S().input_ctx = ctx;
}

void DropInputFd() {
  S().input_fd = -1;
  S().input_cb = nullptr;
  S().input_ctx = nullptr;
}

int SetDeadline(std::uint64_t at_ms, void (*callback)(void* ctx), void* ctx) {
  auto& ds = S().deadlines;
  for (std::size_t i = 0; i < ds.size(); ++i) {
    if (!ds[i].used) {
      ds[i] = {true, at_ms, callback, ctx};
      return static_cast<int>(i);
    }
  }
  return -1;
}

void CancelDeadline(int id) {
  if (id >= 0 && id < static_cast<int>(S().deadlines.size())) S().deadlines[id].used = false;
}

void ResetForTests() {
  QueueState& s = S();
  DrainAudioRing();
  s.queue.clear();
  {
    std::lock_guard<std::mutex> lock(s.cross_mutex);
    s.cross.clear();
    s.cross_pending.store(false);
  }
  if (s.wake_fd >= 0) {
    std::uint64_t c;
    ssize_t r = read(s.wake_fd, &c, sizeof c);
    (void)r;
  }
  s.main_window = 0;
  s.main_proc = nullptr;
  DropInputFd();
  for (Deadline& d : s.deadlines) d.used = false;
  s.key_hook = nullptr;
  s.key_hook_ctx = nullptr;
}

}  // namespace platform::msgq
