// Block conversion to 16-bit output (sample values, exact frame counts across
// blocks) and the reading of RIFF/WAVE images.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/audio_convert.h"
#include "sound/audio_wave_image.h"

namespace {
using sound::FrameConverter;
using sound::WaveFormat;

// Splits by shifts and masks, so the bytes are little-endian whatever the host's order: -200 is
// 0xFF38 and becomes 0x38, 0xFF.
std::vector<std::uint8_t> Le16Bytes(const std::vector<std::int16_t>& v) {
  std::vector<std::uint8_t> b;
  for (std::int16_t s : v) {
    b.push_back(static_cast<std::uint8_t>(s & 0xFF));
    b.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
  }
  return b;
}

// One conversion, run as a single block. The expected samples are interleaved for out_channels, so
// their number is output frames times channels.
struct ConvertCase {
  const char* name;
  WaveFormat in;
  std::vector<std::uint8_t> bytes;
  std::uint32_t out_rate;
  std::uint16_t out_channels;
  std::vector<std::int16_t> expected;
};

TEST(AudioConvert, SampleValuesForEachKindOfInput) {
  // An 8-bit value v becomes (v - 128) * 256: 138 gives 2560, 255 gives 32512 and 0 gives -32768.
  // In the doubled case the midpoint of 0 and 2560 is 1280, and 118 has no successor, so -2560
  // appears twice. Halving five frames yields three, since a started output frame counts.
  const ConvertCase cases[] = {
      // 8-bit is unsigned around 128; doubling the rate puts the midpoint between
      // frames, and the last frame is held.
      {"8-bit mono, rate doubled", {11025, 8, 1}, {128, 138, 118}, 22050, 1,
       {0, 1280, 2560, 0, -2560, -2560}},
      {"16-bit stereo to mono averages", {22050, 16, 2}, Le16Bytes({1000, 3000, -200, -400}), 22050, 1,
       {2000, -300}},
      {"16-bit mono to stereo duplicates", {22050, 16, 1}, Le16Bytes({7, -9}), 22050, 2, {7, 7, -9, -9}},
      {"halving the rate takes every other frame", {44100, 16, 1}, Le16Bytes({1, 2, 3, 4, 5}), 22050, 1,
       {1, 3, 5}},
      {"extremes survive", {22050, 16, 1}, Le16Bytes({-32768, 32767}), 22050, 1, {-32768, 32767}},
      {"a trailing part frame is ignored", {22050, 16, 2}, {1, 0, 3, 0, 9}, 22050, 1, {2}},
      {"8-bit stereo", {11025, 8, 2}, {255, 1, 0, 128}, 11025, 2, {32512, -32512, -32768, 0}},
  };
  for (const ConvertCase& c : cases) {
    FrameConverter conv;
    conv.Reset(c.in, c.out_rate, c.out_channels);
    std::vector<std::int16_t> out;
    const std::size_t frames = conv.Convert(c.bytes.data(), c.bytes.size(), out);
    EXPECT_EQ(out, c.expected) << c.name;
    // Convert returns frames, not samples, hence the factor; for stereo output the vector holds
    // two entries per frame.
    EXPECT_EQ(frames * c.out_channels, c.expected.size()) << c.name;
  }
}

// However a sound is cut into blocks, the blocks together yield exactly
// ceil(input frames * out rate / in rate) frames, each block its share at once,
// and counting without converting agrees.
TEST(AudioConvert, BlocksYieldTheirExactShareOfFrames) {
  struct Case {
    std::uint32_t in_rate, out_rate;
    std::vector<std::size_t> blocks;  // frames per block
  };
  // Rounding makes equal blocks yield unequal shares. At 8000 to 44100, five single frames give
  // running totals of 6, 12, 17, 23 and 28, so the blocks yield 6, 6, 5, 6 and 5. At 44100 to
  // 22050 the last one-frame block yields nothing, because nine frames have already produced five.
  // The zero in the last case is an empty block, which must leave the position unchanged.
  const Case cases[] = {
      {16000, 22050, {160, 1, 7, 333, 2}},
      {11025, 22050, {127, 127, 1}},
      {44100, 22050, {3, 3, 3, 1}},
      {8000, 44100, {1, 1, 1, 1, 1}},
      {22050, 22050, {10, 0, 5}},
  };
  for (const Case& c : cases) {
    const WaveFormat in{c.in_rate, 16, 1};
    FrameConverter conv, counter;
    conv.Reset(in, c.out_rate, 1);
    counter.Reset(in, c.out_rate, 1);
    std::size_t total_in = 0, total_out = 0;
    for (std::size_t frames : c.blocks) {
      // Two bytes make one 16-bit mono frame. Only counts are checked here, so the sample value
      // does not matter.
      const std::vector<std::uint8_t> block(frames * 2, 0x11);
      std::vector<std::int16_t> out;
      const std::size_t n = conv.Convert(block.data(), block.size(), out);
      EXPECT_EQ(out.size(), n);
      // Skip takes bytes, like Convert, and must advance the converter's position in the same way.
      // The counter sees every block too, so a difference in carried remainder shows up at a later
      // block.
      EXPECT_EQ(counter.Skip(block.size()), n);
      total_in += frames;
      total_out += n;
      // Adding in_rate - 1 before the integer division rounds up. Checking the running total after
      // every block, not just at the end, catches a fraction dropped at a block boundary.
      EXPECT_EQ(total_out, (total_in * c.out_rate + c.in_rate - 1) / c.in_rate)
          << c.in_rate << " -> " << c.out_rate << " after " << total_in << " frames";
    }
  }
}

// A long backlog is built by appending block after block to one vector: its room
// must grow geometrically, not by each block (which copied the whole backlog on
// every block of an outside engine's speech).
TEST(AudioConvert, AppendingBlocksReallocatesRarely) {
  // The same 1764 bytes are 882 frames of 16-bit input, or 1764 frames of 8-bit input that double
  // to 3528 samples.
  const std::vector<std::uint8_t> block(882 * 2, 0);
  for (const WaveFormat& in : {WaveFormat{22050, 16, 1}, WaveFormat{11025, 8, 1}}) {
    FrameConverter c;
    c.Reset(in, 22050, 1);
    std::vector<std::int16_t> out;
    int growths = 0;
    for (int i = 0; i < 1000; ++i) {
      // The vector is not cleared between blocks, so Convert has to append; a change of capacity
      // marks one reallocation.
      const std::size_t before = out.capacity();
      c.Convert(block.data(), block.size(), out);
      if (out.capacity() != before) ++growths;
    }
    // Growing to 1000 times the first block takes about 10 doublings, or about 17 steps at a
    // factor of 1.5. Growth by each block would count close to 1000.
    EXPECT_LE(growths, 30) << in.bits << "-bit";
  }
}

TEST(AudioConvert, SupportedFormats) {
  // Each refused row breaks a single field, so a failure points to the check concerned.
  const struct {
    WaveFormat f;
    bool ok;
  } cases[] = {
      {{11025, 8, 1}, true},   {{44100, 16, 2}, true}, {{22050, 24, 1}, false}, {{22050, 16, 3}, false},
      {{22050, 16, 0}, false}, {{0, 16, 1}, false},    {{999, 8, 1}, false},    {{192001, 8, 1}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sound::FormatSupported(c.f), c.ok) << c.f.rate << "/" << c.f.bits << "/" << c.f.channels;
}

// ---- RIFF/WAVE images --------------------------------------------------------------

void Put32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
// The stated size is separate from the body so that a case can lie about it. The padding follows
// the real body length and is not included in the stated size.
std::string Chunk(const char* id, const std::string& body, std::uint32_t stated_size) {
  std::string s(id, 4);
  Put32(s, stated_size);
  s += body;
  if (body.size() % 2) s += '\0';
  return s;
}
std::string Chunk(const char* id, const std::string& body) {
  return Chunk(id, body, static_cast<std::uint32_t>(body.size()));
}
std::string Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                std::size_t size = 16) {
  std::string b;
  Put16(b, tag);
  Put16(b, channels);
  Put32(b, rate);
  // Bytes per second, then bytes per frame: 22050 Hz 16-bit stereo gives 88200 and 4.
  Put32(b, rate * channels * bits / 8);
  Put16(b, static_cast<std::uint16_t>(channels * bits / 8));
  Put16(b, bits);
  // Resizing cuts or zero-fills the finished fields: 14 loses the bits field, 18 adds two zero
  // bytes. Chunk then states the resulting size.
  b.resize(size, '\0');
  return Chunk("fmt ", b);
}
std::string Riff(const std::string& chunks, std::int64_t size_adjust = 0) {
  std::string s = "RIFF";
  // The RIFF size counts the four bytes of "WAVE" and the chunks, but not the eight bytes before
  // them. The adjustment changes only the stated number, never the data.
  Put32(s, static_cast<std::uint32_t>(4 + chunks.size() + size_adjust));
  return s + "WAVE" + chunks;
}

TEST(AudioWaveImage, ReadsFormatAndSamplesOrSaysWhyNot) {
  const std::string pcm8 = Fmt(1, 1, 11025, 8);
  const std::string samples = "\x80\x90\xA0";
  struct Case {
    const char* name;
    std::string image;
    bool ok;
    WaveFormat format;
    std::size_t length;  // of the samples found
    std::size_t offset;  // where they start
  };
  // Offsets add up from a 12-byte RIFF header, 24 bytes for a plain fmt chunk and 8 for the data
  // header, which makes 44. The odd "LIST" chunk takes 8 + 3 + 1 = 12 more. In the last case a
  // 32-bit sum of 20 and 0xFFFFFFF0 would wrap to 4 and send the chunk walk backwards.
  const Case cases[] = {
      {"plain 8-bit mono", Riff(pcm8 + Chunk("data", samples)), true, {11025, 8, 1}, 3, 44},
      {"16-bit stereo after an odd-sized chunk", Riff(Chunk("LIST", "abc") + Fmt(1, 2, 22050, 16) + Chunk("data", "12345678")),
       true, {22050, 16, 2}, 8, 12 + 12 + 24 + 8},
      {"data before fmt", Riff(Chunk("data", samples) + pcm8), true, {11025, 8, 1}, 3, 20},
      {"long fmt chunk", Riff(Fmt(1, 1, 8000, 16, 18) + Chunk("data", "abcd")), true, {8000, 16, 1}, 4, 46},
      {"data size overstated: cut to the image", Riff(pcm8 + Chunk("data", "\x80\x90\xA0\xB0", 1000)), true,
       {11025, 8, 1}, 4, 44},
      {"RIFF size overstated", Riff(pcm8 + Chunk("data", samples), 5000), true, {11025, 8, 1}, 3, 44},
      {"part frame dropped", Riff(Fmt(1, 1, 8000, 16) + Chunk("data", "abc")), true, {8000, 16, 1}, 2, 44},
      {"too short", "RIFF", false, {}, 0, 0},
      {"not RIFF", "RIFX" + Riff(pcm8).substr(4), false, {}, 0, 0},
      {"no fmt", Riff(Chunk("data", samples)), false, {}, 0, 0},
      {"fmt too short", Riff(Fmt(1, 1, 11025, 8, 14) + Chunk("data", samples)), false, {}, 0, 0},
      {"fmt cut off", Riff(pcm8).substr(0, 30), false, {}, 0, 0},
      {"float samples", Riff(Fmt(3, 1, 11025, 32) + Chunk("data", "abcd")), false, {}, 0, 0},
      {"24-bit", Riff(Fmt(1, 1, 11025, 24) + Chunk("data", "abc")), false, {}, 0, 0},
      {"no channels", Riff(Fmt(1, 0, 11025, 8) + Chunk("data", samples)), false, {}, 0, 0},
      {"no data", Riff(pcm8), false, {}, 0, 0},
      {"empty data", Riff(pcm8 + Chunk("data", "")), false, {}, 0, 0},
      {"chunk size past the end hides the data", Riff(Chunk("LIST", "ab", 0xFFFFFFF0u) + pcm8 + Chunk("data", samples)),
       false, {}, 0, 0},
  };
  for (const Case& c : cases) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.image.data());
    sound::WaveImage w;
    // Starts as null so that the check below proves a refusal sets a reason.
    const char* reason = nullptr;
    const bool ok = sound::ParseWaveImage(bytes, c.image.size(), &w, &reason);
    EXPECT_EQ(ok, c.ok) << c.name << (reason ? std::string(": ") + reason : "");
    // The fields are compared only when parsing succeeded as expected; a wrong verdict has already
    // been reported above.
    if (ok && c.ok) {
      EXPECT_EQ(w.format.rate, c.format.rate) << c.name;
      EXPECT_EQ(w.format.bits, c.format.bits) << c.name;
      EXPECT_EQ(w.format.channels, c.format.channels) << c.name;
      EXPECT_EQ(w.length, c.length) << c.name;
      // The samples pointer must point into the image itself, so it is usable only while the
      // image's bytes live.
      EXPECT_EQ(w.samples - bytes, static_cast<std::ptrdiff_t>(c.offset)) << c.name;
    } else if (!ok) {
      EXPECT_NE(reason, nullptr) << c.name;
    }
  }
  // A null image is refused even with a non-zero size, and both output pointers may be null on
  // that path.
  EXPECT_FALSE(sound::ParseWaveImage(nullptr, 100, nullptr, nullptr));
}

}  // namespace
