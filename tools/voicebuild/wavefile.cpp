// Canonical 8-bit mono recordings (see wavefile.h).
#include "wavefile.h"

#include <cstdio>
#include <cstring>

namespace voicebuild {

namespace {

// Low byte first, as RIFF requires, whatever the host's byte order.
void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xff));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Same order as Put16: 11025 (0x2B11) is stored as 11 2B 00 00.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}
void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}
std::uint32_t Get32(const std::uint8_t* p) {
  // The top byte is widened to unsigned first; shifted as an int, a value of 128 or more would
  // reach the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::vector<std::uint8_t> WaveImage(const std::vector<std::uint8_t>& samples, std::uint32_t rate) {
  std::vector<std::uint8_t> b;
  b.reserve(44 + samples.size());
  const auto n = static_cast<std::uint32_t>(samples.size());
  PutTag(b, "RIFF");
  // RIFF's length leaves out its own 8 bytes: 44 - 8 = 36, so 1000 samples give 1036.
  Put32(b, n + 36);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, rate);
  Put32(b, rate);  // bytes per second at one byte a sample
  Put16(b, 1);     // block alignment
  Put16(b, 8);     // bits per sample
  PutTag(b, "data");
  Put32(b, n);
  b.insert(b.end(), samples.begin(), samples.end());
  return b;
}

bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs even after a short write, so the handle is released; it also flushes, so a full
  // disk may show only here.
  return std::fclose(f) == 0 && ok;
}

// On failure samples is left as it was; on success why is.
bool ReadCanonicalWave(const std::string& path, std::vector<std::uint8_t>& samples, std::string& why) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    why = "missing";
    return false;
  }
  std::vector<std::uint8_t> b;
  std::uint8_t buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
  std::fclose(f);
  if (b.size() < 44) {
    why = "shorter than a header";
    return false;
  }
  // The writer's own header is the template, so both sides stay in step.
  const std::vector<std::uint8_t> expected = WaveImage({}, 11025);
  // Every header byte but the two lengths is fixed.
  for (std::size_t i = 0; i < 44; ++i) {
    if ((i >= 4 && i < 8) || i >= 40) continue;
    if (b[i] != expected[i]) {
      why = "header byte " + std::to_string(i) + " is not canonical";
      return false;
    }
  }
  const std::uint32_t data = Get32(&b[40]);
  // The size is at least 44 here, so the subtraction cannot wrap. Truncated data or an extra chunk
  // after it fails this test.
  if (data != b.size() - 44 || Get32(&b[4]) != data + 36) {
    why = "lengths do not match the file";
    return false;
  }
  samples.assign(b.begin() + 44, b.end());
  return true;
}

}  // namespace voicebuild
