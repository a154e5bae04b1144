// Notices from the platforms' threads to the main thread, with stale ones dropped.
#include "engines/engine_notices.h"

#include "platform/clock.h"

namespace engines {

void NoticeChannel::Attach(Deliver deliver, void* ctx) {
  deliver_ = deliver;
  ctx_ = ctx;
  platform::msgq::SetThreadMessageHandler(message_, &NoticeChannel::OnMessage, this);
}

void NoticeChannel::Detach() {
  platform::msgq::SetThreadMessageHandler(message_, nullptr, nullptr);
  deliver_ = nullptr;
  ctx_ = nullptr;
}

void NoticeChannel::Post(std::uint32_t code, std::uintptr_t value, std::uint32_t generation) const {
  // wParam carries the code and generation, lParam the value.
  const std::uintptr_t w = (static_cast<std::uintptr_t>(generation) << 8) | (code & 0xFF);
  platform::msgq::PostMessage(0, message_, w, static_cast<std::intptr_t>(value));
}

void NoticeChannel::OnMessage(const platform::Message& msg, void* ctx) {
  auto* self = static_cast<NoticeChannel*>(ctx);
  const auto generation = static_cast<std::uint32_t>(msg.wParam >> 8);
  if (generation != self->Generation() || !self->deliver_) return;  // about work since reset
  self->deliver_(static_cast<std::uint32_t>(msg.wParam & 0xFF), static_cast<std::uintptr_t>(msg.lParam),
                 self->ctx_);
}

void WaitForMessageOrTimeout(std::uint32_t timeout_ms) {
  if (platform::msgq::MessageWaiting()) return;
  const int id = platform::msgq::SetDeadline(platform::MonotonicMs() + timeout_ms, [](void*) {}, nullptr);
  if (id < 0) return;  // no deadline to end the wait: do not wait at all
  platform::msgq::WaitMessage();
  platform::msgq::CancelDeadline(id);
}

}  // namespace engines
