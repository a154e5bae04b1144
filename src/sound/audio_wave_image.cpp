// RIFF/WAVE images: the "fmt " and "data" chunks, found by walking the chunk list.
#include "sound/audio_wave_image.h"

#include <cstring>

#include "sound/audio_convert.h"

namespace sound {
namespace {

// Walks the chunk list once, noting the format and where the samples lie, and judges the format
// only after the walk, so the two chunks may come in either order. The result points into the
// caller's image, which must therefore outlive it. The output is filled last: a refused image
// leaves it untouched.
std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool Fail(const char** reason, const char* why) {
  if (reason) *reason = why;
  return false;
}

}  // namespace

bool ParseWaveImage(const std::uint8_t* image, std::size_t length, WaveImage* out, const char** reason) {
  if (!image || length < 12) return Fail(reason, "too short for a RIFF header");
  if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
    return Fail(reason, "not a RIFF/WAVE image");
  // The RIFF size may overstate the image; the image's own length bounds the walk.
  std::size_t end = length;
  const std::uint64_t riff_end = 8ull + Le32(image + 4);
  if (riff_end < end) end = static_cast<std::size_t>(riff_end);

  bool have_format = false;
  WaveFormat format;
  const std::uint8_t* data = nullptr;
  std::size_t data_length = 0;
  std::size_t at = 12;
  // Later duplicates are ignored once both chunks are known; before that, a second one of either
  // kind replaces the first.
  while (end - at >= 8 && !(have_format && data)) {
    const std::uint8_t* id = image + at;
    const std::uint32_t size = Le32(image + at + 4);
    const std::size_t body = at + 8;
    const std::size_t room = end - body;
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (size < 16 || size > room) return Fail(reason, "bad fmt chunk");
      const std::uint8_t* f = image + body;
      if (Le16(f) != 1) return Fail(reason, "not PCM");
      format.channels = Le16(f + 2);
      format.rate = Le32(f + 4);
      format.bits = Le16(f + 14);
      have_format = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      data = image + body;
      data_length = size < room ? size : room;
    }
    if (size >= room) break;  // the last chunk, or one cut short
    // Chunks are padded to an even length: a 5-byte body moves the walk on by 6. Since size is
    // below room here, that reaches end at most.
    at = body + size + (size & 1);
  }
  if (!have_format) return Fail(reason, "no fmt chunk");
  if (!FormatSupported(format)) return Fail(reason, "unsupported sample format");
  if (!data) return Fail(reason, "no data chunk");
  // A trailing part of a frame is cut off: with 4-byte frames, 10 bytes become 8.
  data_length -= data_length % FrameBytes(format);
  if (data_length == 0) return Fail(reason, "no samples");
  out->format = format;
  out->samples = data;
  out->length = data_length;
  return true;
}

}  // namespace sound
