// A 16-bit mono WAV file written as it grows: the canonical 44-byte header's sizes
// are rewritten after every append, so the file is a valid WAV whenever an append
// has returned, even if the program is killed afterwards. Used by the "file:"
// back-end and by the outside engines' wave-file output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sound {

class WavWriter {
 public:
  // Creates (or truncates) `path`; null with the reason in `error` on failure.
  static std::unique_ptr<WavWriter> Create(const std::string& path, std::uint32_t rate, std::string* error);
  // Takes over a file already opened for writing (and empty); null, with the
  // descriptor closed, when the header cannot be written.
  static std::unique_ptr<WavWriter> Adopt(int fd, std::uint32_t rate);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Appends samples and updates the header. False once writing has stopped: a
  // write failed (disk full) or the file reached the 4 GB a WAV file can hold.
  // The file then keeps the whole frames written before that, its header counts
  // exactly those, and later appends are ignored.
  bool Append(const std::int16_t* samples, std::size_t count);
  std::uint64_t frames() const { return data_bytes_ / 2; }
  // Why writing stopped; empty while it goes on.
  const std::string& failure() const { return failure_; }

 private:
  WavWriter(int fd, std::uint32_t rate) : fd_(fd), rate_(rate) {}
  bool WriteHeader();
  // Stops writing for `reason` and makes the file's length and header agree.
  void Fail(std::string reason);

  int fd_;
  std::uint32_t rate_;
  std::uint32_t data_bytes_ = 0;
  std::string failure_;
};

}  // namespace sound
