// The growing WAV file of the "file:" back-end.
#include "sound/audio_wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "sound/audio_internal.h"

namespace sound {
namespace {

static_assert(std::endian::native == std::endian::little, "samples are written as they sit in memory");

// The largest data chunk whose RIFF size still fits in 32 bits.
constexpr std::uint32_t kMaxDataBytes = 0xFFFFFFFFu - 36u - 1u;

void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Writes `n` bytes at `at`; true when all were written. `*written` gets how many
// were, and errno the reason of a failure (ENOSPC for a write that took nothing).
bool WriteAt(int fd, const void* data, std::size_t n, off_t at, std::size_t* written = nullptr) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  bool ok = true;
  while (done < n) {
    const ssize_t w = detail::FileSys().pwrite(fd, p + done, n - done, at + static_cast<off_t>(done));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  if (written) *written = done;
  return ok;
}

detail::FileCalls RealFileCalls() { return {::pwrite}; }

}  // namespace

namespace detail {
FileCalls& FileSys() {
  static FileCalls calls = RealFileCalls();
  return calls;
}
void ResetFileCallsForTests() { FileSys() = RealFileCalls(); }
}  // namespace detail

std::unique_ptr<WavWriter> WavWriter::Create(const std::string& path, std::uint32_t rate, std::string* error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<WavWriter> w(new WavWriter(fd, rate));
  if (!w->WriteHeader()) {
    if (error) *error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  return w;
}

std::unique_ptr<WavWriter> WavWriter::Adopt(int fd, std::uint32_t rate) {
  std::unique_ptr<WavWriter> w(new WavWriter(fd, rate));
  if (!w->WriteHeader()) return nullptr;  // the destructor closes the file
  return w;
}

WavWriter::~WavWriter() { close(fd_); }

bool WavWriter::WriteHeader() {
  std::uint8_t h[44];
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data_bytes_);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, 1);  // mono
  Put32(h + 24, rate_);
  Put32(h + 28, rate_ * 2);
  Put16(h + 32, 2);
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data_bytes_);
  return WriteAt(fd_, h, sizeof h, 0);
}

void WavWriter::Fail(std::string reason) {
  failure_ = std::move(reason);
  // Bytes past what the header counts (a part frame, a block the header could
  // not be updated for) are cut off; shortening a file needs no free space.
  (void)!ftruncate(fd_, 44 + static_cast<off_t>(data_bytes_));
}

bool WavWriter::Append(const std::int16_t* samples, std::size_t count) {
  if (!failure_.empty()) return false;
  const std::uint64_t wanted = static_cast<std::uint64_t>(count) * 2;
  const std::uint64_t bytes = std::min<std::uint64_t>(wanted, (kMaxDataBytes - data_bytes_) & ~1ull);
  std::size_t written = 0;
  const bool ok = WriteAt(fd_, samples, static_cast<std::size_t>(bytes), 44 + static_cast<off_t>(data_bytes_), &written);
  const int write_error = errno;
  // Whole frames are counted even when the write stopped part way.
  if (written >= 2) {
    const std::uint32_t before = data_bytes_;
    data_bytes_ += static_cast<std::uint32_t>(written & ~std::size_t{1});
    if (!WriteHeader()) {
      data_bytes_ = before;  // the header on disk still counts the earlier frames
      Fail(std::strerror(errno));
      return false;
    }
  }
  if (!ok) {
    Fail(std::strerror(write_error));
    return false;
  }
  if (bytes < wanted) {
    Fail("o arquivo chegou aos 4 GB que um WAV comporta");
    return false;
  }
  return true;
}

}  // namespace sound
