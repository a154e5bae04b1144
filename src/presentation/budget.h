// Internal to the presentation module: what reading one deck may cost as a whole
// (text, shapes, time) and the note that something was left out.
//
// The rule for every limit: read what fits, stop there, and say that the rest was
// left out. A reader asks the budget before it adds; when the answer is no, it
// stops and the budget remembers that the deck is incomplete.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "presentation/presentation.h"

namespace presentation::detail {

class Budget {
 public:
  explicit Budget(const ReadLimits& limits);

  const ReadLimits& limits() const { return limits_; }

  // Appends as much of `text` as the deck's text allowance takes.
  void AppendText(std::string& out, std::string_view text);
  // Appends `count` copies of `c`, as far as the allowance takes.
  void AppendRepeated(std::string& out, std::size_t count, char c);
  // A copy of `text` cut to the allowance (names, descriptions).
  std::string Text(std::string_view text);
  // One more shape for the deck; false (and the deck incomplete) when none is left.
  bool TakeShape();
  // Whether the deck may go on to another slide: its text, shapes and time are
  // not spent. The first slide is always read, so that a slow machine still
  // shows something.
  bool MayReadAnotherSlide();

  // Something was left out.
  void Omit() { omitted_ = true; }
  bool omitted() const { return omitted_; }

 private:
  const ReadLimits& limits_;
  std::uint64_t text_left_;
  int shapes_left_;
  std::chrono::steady_clock::time_point deadline_;
  bool omitted_ = false;
};

}  // namespace presentation::detail
