// Notices from the speech platforms' own threads (espeak-ng's synthesis thread,
// the Speech Dispatcher client's reader thread) to the engines' logic, which runs
// on the main thread only. A notice travels as a thread message on the main queue, tagged with the
// channel's generation at the time the work it reports was handed over; every
// reset raises the generation, so notices about work that was reset are dropped.
// Internal to the engines module.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/message_queue.h"

namespace engines {

// Thread-message numbers of the platforms' notices (private to this module).
constexpr std::uint32_t kEspeakNotice = platform::WM_USER + 230;
constexpr std::uint32_t kSpeechdNotice = platform::WM_USER + 231;
constexpr std::uint32_t kFakeNotice = platform::WM_USER + 232;

class NoticeChannel {
 public:
  using Deliver = void (*)(std::uint32_t code, std::uintptr_t value, void* ctx);

  explicit NoticeChannel(std::uint32_t message) : message_(message) {}

  // Main thread: where current notices go (installs the queue's handler).
  void Attach(Deliver deliver, void* ctx);
  void Detach();

  // Any thread.
  std::uint32_t Generation() const { return generation_.load(std::memory_order_acquire); }
  // Posts a notice: `code` and `value` as given, `generation` the tag of the work.
  void Post(std::uint32_t code, std::uintptr_t value, std::uint32_t generation) const;

  // Main thread: every notice posted before now is stale from here on.
  void Raise() { generation_.fetch_add(1, std::memory_order_acq_rel); }

 private:
  static void OnMessage(const platform::Message& msg, void* ctx);

  std::uint32_t message_;
  std::atomic<std::uint32_t> generation_{1};
  Deliver deliver_ = nullptr;
  void* ctx_ = nullptr;
};

// Main thread: waits until a message arrives or `timeout_ms` pass, whichever is
// first, without taking the message (as a wait on an event alongside the queue).
void WaitForMessageOrTimeout(std::uint32_t timeout_ms);

}  // namespace engines
