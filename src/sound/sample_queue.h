// The samples a paced stream holds until they are written: appended at the back,
// dropped from the front as the timeline passes them, addressed by timeline frame.
// Internal to the sound module.
//
// Dropping moves an index, not the samples. The storage is compacted only once the
// dropped part is at least as long as what is kept, so every sample is moved at
// most once on average: appending or dropping a block costs in proportion to the
// block, however long the backlog behind it (minutes of speech handed over at once
// by an outside engine).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound {

class SampleQueue {
 public:
  // The timeline frame of the first sample held (or where it would be).
  std::uint64_t start() const { return start_; }
  // The timeline frame just past the last sample held.
  std::uint64_t end() const { return start_ + size(); }
  std::size_t size() const { return buffer_.size() - head_; }
  // The sample at timeline frame `frame`, which must lie in [start(), end()).
  std::int16_t At(std::uint64_t frame) const { return buffer_[head_ + static_cast<std::size_t>(frame - start_)]; }

  // Empties the queue; the next sample appended is at timeline frame `frame`.
  void Restart(std::uint64_t frame) {
    buffer_.clear();
    head_ = 0;
    start_ = frame;
  }

  // Where samples are appended (a converter appends to a vector): only appending
  // is allowed.
  std::vector<std::int16_t>& Tail() { return buffer_; }

  // Forgets the samples before timeline frame `frame`; the queue then starts
  // there (past the last sample held when `frame` is beyond it).
  void DropBefore(std::uint64_t frame) {
    if (frame <= start_) return;
    head_ += static_cast<std::size_t>(std::min<std::uint64_t>(frame - start_, size()));
    start_ = frame;
    if (head_ == buffer_.size()) {
      buffer_.clear();
      head_ = 0;
    } else if (head_ >= buffer_.size() - head_) {
      moved_ += buffer_.size() - head_;
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }

  // Samples moved inside the storage so far: the work dropping has cost.
  std::uint64_t moved() const { return moved_; }

 private:
  std::vector<std::int16_t> buffer_;  // [head_, size) are held
  std::size_t head_ = 0;
  std::uint64_t start_ = 0;           // timeline frame of buffer_[head_]
  std::uint64_t moved_ = 0;
};

}  // namespace sound
