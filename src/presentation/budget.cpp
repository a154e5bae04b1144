// The budget of one deck: text bytes, shapes and reading time.
#include "presentation/budget.h"

#include <algorithm>

namespace presentation::detail {

// Deducts text bytes and shapes from running allowances and checks time against a deadline fixed
// here, a negative limit counting as zero; once anything is refused, omitted_ stays set.
Budget::Budget(const ReadLimits& limits)
    : limits_(limits),
      text_left_(limits.max_text_bytes),
      shapes_left_(limits.max_shapes),
      deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, limits.max_read_ms))) {}

void Budget::AppendText(std::string& out, std::string_view text) {
  // The cut keeps the unsigned subtraction below from wrapping: with 5 bytes left, "projector"
  // adds "proje" and leaves 0.
  if (text.size() > text_left_) {
    text = text.substr(0, static_cast<std::size_t>(text_left_));
    omitted_ = true;
  }
  out += text;
  text_left_ -= text.size();
}

void Budget::AppendRepeated(std::string& out, std::size_t count, char c) {
  if (count > text_left_) {
    count = static_cast<std::size_t>(text_left_);
    omitted_ = true;
  }
  out.append(count, c);
  text_left_ -= count;
}

std::string Budget::Text(std::string_view text) {
  std::string out;
  AppendText(out, text);
  return out;
}

bool Budget::TakeShape() {
  if (shapes_left_ <= 0) {
    omitted_ = true;
    return false;
  }
  --shapes_left_;
  return true;
}

bool Budget::MayReadAnotherSlide() {
  // Text used up to the exact byte also counts as spent, so ask only when another slide exists: a
  // refusal marks the deck incomplete.
  const bool spent = text_left_ == 0 || shapes_left_ <= 0 || std::chrono::steady_clock::now() >= deadline_;
  if (spent) omitted_ = true;
  return !spent;
}

}  // namespace presentation::detail
