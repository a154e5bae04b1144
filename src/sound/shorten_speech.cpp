// Shortening mono speech: every other pitch period is dropped, found by the peaks
// of the signal, so speech plays in about half the time at its own pitch.
#include <cstdlib>
#include <cstring>

#include "sound/txwav.h"

namespace txwav {
namespace {

// The position of the first highest sample in [from, to], clamped to the block.
std::int64_t Peak(const std::uint8_t* s, std::int64_t from, std::int64_t to, std::int64_t n) {
  if (to > n - 1) to = n - 1;
  if (from > to) from = to;
  std::int64_t best = from;
  for (std::int64_t i = from + 1; i <= to; ++i)
    if (s[i] > s[best]) best = i;
  return best;
}

}  // namespace

std::uint32_t ShortenSpeech(std::uint8_t* data, std::uint32_t n, std::uint16_t bits, std::uint32_t rate) {
  if (bits == 16) {
    n /= 2;
    // Signed 16-bit little-endian -> unsigned 8-bit: the high byte with its sign flipped.
    for (std::uint32_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(data[2 * i + 1] ^ 128);
  }
  if (n < 1000) return n;
  const std::int64_t start = rate == 11025 ? 200 : 800;
  const std::int64_t skip = rate == 11025 ? 80 : 320;
  const std::int64_t span = rate == 11025 ? 50 : 200;
  const std::int64_t len = n;
  std::int64_t b = Peak(data, start, start + skip + span, len);
  std::int64_t out = b;
  std::int64_t p = b;
  bool p_copied = false;  // whether sample p has already been written at out - 1
  while (p < len - 2 * (skip + span)) {
    const std::int64_t a = Peak(data, p + skip, p + skip + span, len);
    b = Peak(data, a + skip, a + skip + span, len);
    std::memmove(data + out, data + a, static_cast<std::size_t>(b - a + 1));
    out += b - a + 1;
    p = b;
    p_copied = true;
  }
  // The tail: copied until the signal comes back near silence (that sample
  // included), so the block ends close to the midpoint.
  for (std::int64_t q = p_copied ? p + 1 : p; q < len; ++q) {
    const std::uint8_t sample = data[q];
    data[out++] = sample;
    if (std::abs(static_cast<int>(sample) - 128) <= 20) break;
  }
  return static_cast<std::uint32_t>(out);
}

}  // namespace txwav
