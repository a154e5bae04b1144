// A small bar chart as a PNG image, for the demonstration deck's picture: bars
// of the given heights (0 to 100) on a white ground over a dark axis. The image
// is a four-colour palette one, compressed with stored deflate blocks, so that it
// needs no image or compression library.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace bar_chart {

inline std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void PutBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

inline void Chunk(std::string& png, const char* kind, const std::string& data) {
  PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::string body = kind + data;
  png += body;
  PutBigEndian(png, Crc32(body));
}

// A zlib stream of stored (uncompressed) blocks.
inline std::string Stored(const std::string& raw) {
  std::string out = "\x78\x01";
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    out += static_cast<char>(at + n == raw.size() ? 1 : 0);
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xFF);
    out += static_cast<char>((~n >> 8) & 0xFF);
    out.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  PutBigEndian(out, (b << 16) | a);
  return out;
}

inline std::string Png(const std::vector<int>& heights, int width = 320, int height = 200) {
  enum : char { kWhite = 0, kAxis = 1, kBar = 2, kLastBar = 3 };
  const int base = height - 20, top = 20, slot = (width - 40) / static_cast<int>(heights.empty() ? 1 : heights.size());
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < width; ++x) {
      char pixel = kWhite;
      if ((y == base && x >= 20 && x < width - 20) || (x == 20 && y >= top && y <= base)) pixel = kAxis;
      const int bar = (x - 30) / (slot > 0 ? slot : 1);
      if (x >= 30 && bar < static_cast<int>(heights.size()) && (x - 30) % slot < slot * 2 / 3) {
        const int bar_top = base - (base - top) * heights[bar] / 100;
        if (y >= bar_top && y < base) pixel = bar + 1 == static_cast<int>(heights.size()) ? kLastBar : kBar;
      }
      raw += pixel;
    }
  }
  std::string header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x03\x00\x00\x00", 5);  // 8-bit palette, no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  Chunk(png, "IHDR", header);
  Chunk(png, "PLTE", std::string("\xFF\xFF\xFF\x40\x40\x40\x8F\xAA\xDC\x2F\x55\x97", 12));
  Chunk(png, "IDAT", Stored(raw));
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace bar_chart
