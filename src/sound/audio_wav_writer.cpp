// The growing WAV file of the "file:" back-end.
#include "sound/audio_wav_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>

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

bool WriteAt(int fd, const void* data, std::size_t n, off_t at) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (n > 0) {
    const ssize_t w = pwrite(fd, p, n, at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
    at += w;
  }
  return true;
}

}  // namespace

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

void WavWriter::Append(const std::int16_t* samples, std::size_t count) {
  if (failed_ || count == 0) return;
  std::uint64_t bytes = static_cast<std::uint64_t>(count) * 2;
  if (bytes > kMaxDataBytes - data_bytes_) bytes = (kMaxDataBytes - data_bytes_) & ~1ull;
  if (bytes == 0) return;
  if (!WriteAt(fd_, samples, static_cast<std::size_t>(bytes), 44 + static_cast<off_t>(data_bytes_))) {
    failed_ = true;  // the header still describes what was written before
    return;
  }
  data_bytes_ += static_cast<std::uint32_t>(bytes);
  if (!WriteHeader()) failed_ = true;
}

}  // namespace sound
