// The signalfd and its watch thread.
#include "platform/signal_watch.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/program.h"

namespace platform::signal_watch {
namespace {

// How long a signal may wait for the main thread before the watch thread takes it.
constexpr std::uint64_t kUntakenMs = 100;
// How long the orderly end may take after a terminating signal arrived.
constexpr std::uint64_t kEndLimitMs = 900;

// Signals taken by the watch thread for the main thread: one producer, one
// consumer, no lock (a fork must not find it held).
constexpr std::size_t kRingSize = 64;

struct WatchState {
  bool started = false;
  int signal_fd = -1;
  int control_fd = -1;  // wakes the watch thread (arming, stopping)
  sigset_t old_mask{};
  pthread_t thread{};
  bool thread_running = false;
  void (*wake_main)() = nullptr;
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> pending_since{0};  // when the watch thread saw a signal waiting
  std::atomic<std::uint64_t> deadline{0};       // 0: no terminating signal yet
  std::atomic<int> end_code{-1};
  std::array<std::atomic<int>, kRingSize> ring{};
  std::atomic<std::size_t> head{0}, tail{0};
};

WatchState& S() {
  static WatchState s;
  return s;
}

// The monotonic clock itself: tests may drive the platform clock by hand.
std::uint64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

bool Terminating(int signo) { return signo == SIGINT || signo == SIGHUP || signo == SIGTERM; }

void WakeWatch() {
  WatchState& s = S();
  if (s.control_fd < 0 || !s.thread_running) return;
  std::uint64_t one = 1;
  ssize_t r = write(s.control_fd, &one, sizeof one);
  (void)r;
}

// Starts the time limit of the end, counted from when the signal arrived (as near
// as is known); a later terminating signal does not extend it.
void Arm(int signo, std::uint64_t arrived) {
  WatchState& s = S();
  std::uint64_t expected = 0;
  if (s.deadline.compare_exchange_strong(expected, arrived + kEndLimitMs)) {
    s.end_code.store(ExitCodeFor(signo));
    WakeWatch();
  }
}

int ReadOne() {
  signalfd_siginfo info{};
  if (read(S().signal_fd, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
  return static_cast<int>(info.ssi_signo);
}

bool FdReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// The watch thread takes what the main thread left waiting.
void TakeUntaken(std::uint64_t since) {
  WatchState& s = S();
  bool queued = false;
  while (FdReadable(s.signal_fd)) {
    const int signo = ReadOne();
    if (signo == 0) break;
    if (Terminating(signo)) Arm(signo, since);
    const std::size_t h = s.head.load(std::memory_order_relaxed);
    if (h - s.tail.load(std::memory_order_acquire) < kRingSize) {
      s.ring[h % kRingSize].store(signo, std::memory_order_relaxed);
      s.head.store(h + 1, std::memory_order_release);
      queued = true;
    }
  }
  if (queued && s.wake_main) s.wake_main();
}

void* WatchThread(void*) {
  WatchState& s = S();
  for (;;) {
    const std::uint64_t now = NowMs();
    const std::uint64_t deadline = s.deadline.load();
    if (deadline && now >= deadline) EndProgramNow(s.end_code.load());
    const std::uint64_t since = s.pending_since.load();
    if (since && now >= since + kUntakenMs) {
      s.pending_since.store(0);
      TakeUntaken(since);
      continue;
    }
    std::uint64_t wait = UINT64_MAX;
    if (deadline) wait = deadline - now;
    if (since && since + kUntakenMs - now < wait) wait = since + kUntakenMs - now;
    const int timeout = wait == UINT64_MAX ? -1 : static_cast<int>(wait);
    // While a signal is known to wait, the fd is left out (it would stay readable).
    pollfd fds[2] = {{s.control_fd, POLLIN, 0}, {s.signal_fd, static_cast<short>(since ? 0 : POLLIN), 0}};
    const int r = poll(fds, 2, timeout);
    if (r < 0) continue;
    if (fds[0].revents & POLLIN) {
      std::uint64_t count;
      ssize_t rr = read(s.control_fd, &count, sizeof count);
      (void)rr;
      if (s.stop.load()) return nullptr;
    }
    if (fds[1].revents & POLLIN) {
      std::uint64_t expected = 0;
      s.pending_since.compare_exchange_strong(expected, NowMs());
    }
  }
}

// A child forked without exec has no watch thread (threads do not survive a fork)
// and must not wake its parent's through the shared eventfd; the main thread reads
// the fd alone there.
void ForgetThreadInChild() {
  WatchState& s = S();
  s.thread_running = false;
  s.pending_since.store(0);
  s.deadline.store(0);
}

}  // namespace

int ExitCodeFor(int signo) { return signo == SIGINT ? 255 : -1; }

bool Start(void (*wake_main)()) {
  WatchState& s = S();
  if (s.started) return true;
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGHUP);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGWINCH);
  pthread_sigmask(SIG_BLOCK, &mask, &s.old_mask);
  s.signal_fd = signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
  if (s.signal_fd < 0) {
    pthread_sigmask(SIG_SETMASK, &s.old_mask, nullptr);
    return false;
  }
  s.control_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  s.wake_main = wake_main;
  s.stop.store(false);
  s.pending_since.store(0);
  s.deadline.store(0);
  static bool fork_handler = false;
  if (!fork_handler) {
    pthread_atfork(nullptr, nullptr, ForgetThreadInChild);
    fork_handler = true;
  }
  // The thread inherits the blocked mask, so it never runs a signal's default action.
  s.thread_running = s.control_fd >= 0 && pthread_create(&s.thread, nullptr, WatchThread, nullptr) == 0;
  s.started = true;
  return true;
}

void Stop() {
  WatchState& s = S();
  if (!s.started) return;
  if (s.thread_running) {
    s.stop.store(true);
    WakeWatch();
    pthread_join(s.thread, nullptr);
    s.thread_running = false;
  }
  if (s.control_fd >= 0) close(s.control_fd);
  close(s.signal_fd);
  s.control_fd = s.signal_fd = -1;
  s.head.store(0);
  s.tail.store(0);
  pthread_sigmask(SIG_SETMASK, &s.old_mask, nullptr);
  s.started = false;
}

bool Started() { return S().started; }

int Fd() { return S().signal_fd; }

int TakeSignal(bool read_fd) {
  WatchState& s = S();
  if (!s.started) return 0;
  const std::size_t t = s.tail.load(std::memory_order_relaxed);
  if (t != s.head.load(std::memory_order_acquire)) {
    const int signo = s.ring[t % kRingSize].load(std::memory_order_relaxed);
    s.tail.store(t + 1, std::memory_order_release);
    return signo;
  }
  if (!read_fd) return 0;
  const int signo = ReadOne();
  if (Terminating(signo)) {
    const std::uint64_t since = s.pending_since.load();
    Arm(signo, since ? since : NowMs());
  }
  return signo;
}

}  // namespace platform::signal_watch
