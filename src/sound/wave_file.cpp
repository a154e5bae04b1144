// RIFF/WAVE images and files: locating the format and the samples, and playing a
// file from disk in chunks of at most one block.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/txcrt.h"
#include "platform/fileops.h"
#include "platform/message_queue.h"
#include "sound/txwav_internal.h"

namespace txwav {
using namespace detail;

namespace {

constexpr std::uint32_t kFormatRecordSize = 16;

std::uint32_t Le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool IdIs(const std::uint8_t* p, const char* id) {
  for (int i = 0; i < 4; ++i) {
    unsigned char c = p[i];
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    unsigned char w = static_cast<unsigned char>(id[i]);
    if (w >= 'a' && w <= 'z') w = static_cast<unsigned char>(w - 32);
    if (c != w) return false;
  }
  return true;
}

// The fields the wave output reads from a format record (at least 16 bytes).
WaveFormatRecord ReadFormat(const std::uint8_t* p) {
  WaveFormatRecord f{};
  f.wFormatTag = Le16(p);
  f.nChannels = Le16(p + 2);
  f.nSamplesPerSec = Le32(p + 4);
  f.nAvgBytesPerSec = Le32(p + 8);
  f.nBlockAlign = Le16(p + 12);
  f.wBitsPerSample = Le16(p + 14);
  return f;
}

// Reads up to n bytes; fewer only at the end of the file or on an error.
std::size_t ReadUpTo(int fd, std::uint8_t* buffer, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = read(fd, buffer + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

// Opens by the exact name, else by a name differing only in case in the same
// directory (recordings are named as on a case-insensitive file system).
int OpenWaveFile(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) return fd;
  const std::size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const std::string found = platform::FindFileCaseInsensitive(dir, base);
  return found.empty() ? -1 : open(found.c_str(), O_RDONLY | O_CLOEXEC);
}

// The walk of a file's headers; -1 when the file is not a readable RIFF/WAVE file.
std::int32_t ReadFileHeaders(int fd, std::uint8_t* buffer, WaveFormatRecord& format, std::uint32_t& data_size) {
  if (ReadUpTo(fd, buffer, 12) < 12 || !IdIs(buffer, "RIFF")) return -1;
  if (ReadUpTo(fd, buffer, 8) < 8 || !IdIs(buffer, "fmt ")) return -1;
  const std::uint32_t format_size = Le32(buffer + 4);
  // A record too short to hold the format, or larger than the buffer, is refused.
  if (format_size < kFormatRecordSize || format_size > kBlockSize) return -1;
  if (ReadUpTo(fd, buffer, format_size) < format_size) return -1;
  format = ReadFormat(buffer);
  for (;;) {
    if (ReadUpTo(fd, buffer, 8) < 8) return -1;
    const std::uint32_t size = Le32(buffer + 4);
    if (IdIs(buffer, "data")) {
      data_size = size;
      return 0;
    }
    if (size > kBlockSize) return -1;  // refused rather than read whole
    if (ReadUpTo(fd, buffer, size) < size) return -1;
  }
}

}  // namespace

bool ParseWaveHeader(const std::uint8_t* image, std::size_t image_length, std::uint32_t& total_length,
                     WaveFormatRecord& format, std::uint32_t& data_length, std::uint8_t const*& data_start) {
  if (!image || image_length < 20 || !IdIs(image, "RIFF") || !IdIs(image + 12, "fmt ")) return false;
  const std::uint64_t format_size = Le32(image + 16);
  if (format_size < kFormatRecordSize || 20 + format_size > image_length) return false;
  format = ReadFormat(image + 20);
  std::uint64_t pos = 20 + format_size;
  for (;;) {
    if (pos + 8 > image_length) return false;
    const std::uint64_t size = Le32(image + pos + 4);
    if (IdIs(image + pos, "data")) {
      if (pos + 8 + size > image_length) return false;  // a size that lies
      data_start = image + pos + 8;
      data_length = static_cast<std::uint32_t>(size);
      total_length = static_cast<std::uint32_t>(pos + 8 + size);
      return true;
    }
    pos += 8 + size;
  }
}

void PlayWaveBuffer(std::uint8_t* image, std::size_t image_length) {
  std::uint32_t total = 0, data_length = 0;
  WaveFormatRecord format{};
  const std::uint8_t* data = nullptr;
  if (!ParseWaveHeader(image, image_length, total, format, data_length, data)) return;
  PlaySamples(const_cast<std::uint8_t*>(data), data_length, format.nSamplesPerSec, format.wBitsPerSample,
              format.nChannels);
}

std::int32_t PlayWaveFile(const std::string& name) {
  WaveState& s = S();
  if (!s.started) StartWaveUnit();
  if (s.stop_on_key && TxCrt::KeyWaiting()) return 0;
  const int fd = OpenWaveFile(name);
  if (fd < 0) return -1;
  std::uint8_t* buffer = s.file_buffer.get();
  WaveFormatRecord format{};
  std::uint32_t remaining = 0;
  std::int32_t result = ReadFileHeaders(fd, buffer, format, remaining);
  while (result == 0 && remaining > 0) {
    std::uint32_t chunk;
    if (remaining <= kBlockSize)
      chunk = remaining;
    else if (remaining < kBlockSize + kMinimumPlayLength)
      chunk = kBlockSize - kMinimumPlayLength;  // no last piece under 256 bytes
    else
      chunk = kBlockSize;
    remaining -= chunk;
    const std::size_t got = ReadUpTo(fd, buffer, chunk);
    if (got == 0) {
      result = -1;
      break;
    }
    result = PlaySamples(buffer, static_cast<std::uint32_t>(got), format.nSamplesPerSec, format.wBitsPerSample,
                         format.nChannels);
    if (result != 0 || (s.stop_on_key && TxCrt::KeyWaiting())) break;
  }
  close(fd);
  while (WaveBusy()) platform::msgq::WaitMessage();
  return result;
}

}  // namespace txwav
