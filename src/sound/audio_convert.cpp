// Conversion of blocks to 16-bit output samples with running linear interpolation.
#include "sound/audio_convert.h"

#include <algorithm>

namespace sound {
namespace {

// One input frame as (left, right) 16-bit values; mono gives the same twice.
struct Frame {
  std::int32_t left, right;
};

Frame ReadFrame(const WaveFormat& f, const std::uint8_t* p) {
  std::int32_t v[2] = {0, 0};
  for (std::uint16_t c = 0; c < f.channels; ++c) {
    if (f.bits == 8) {
      v[c] = (static_cast<std::int32_t>(p[c]) - 128) * 256;
    } else {
      v[c] = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[2 * c] | (p[2 * c + 1] << 8)));
    }
  }
  if (f.channels == 1) v[1] = v[0];
  return {v[0], v[1]};
}

std::int32_t Lerp(std::int32_t a, std::int32_t b, std::uint64_t num, std::uint64_t den) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(a) * static_cast<std::int64_t>(den - num) +
                                    static_cast<std::int64_t>(b) * static_cast<std::int64_t>(num)) /
                                   static_cast<std::int64_t>(den));
}

}  // namespace

bool FormatSupported(const WaveFormat& format) {
  return (format.bits == 8 || format.bits == 16) && (format.channels == 1 || format.channels == 2) &&
         format.rate >= kMinRate && format.rate <= kMaxRate;
}

std::uint32_t FrameBytes(const WaveFormat& format) {
  return static_cast<std::uint32_t>(format.bits / 8) * format.channels;
}

void FrameConverter::Reset(const WaveFormat& in, std::uint32_t out_rate, std::uint16_t out_channels) {
  in_ = in;
  out_rate_ = out_rate;
  out_channels_ = out_channels;
  in_done_ = out_done_ = 0;
}

std::uint64_t FrameConverter::OutputTotal(std::uint64_t input_frames) const {
  return (input_frames * out_rate_ + in_.rate - 1) / in_.rate;
}

std::size_t FrameConverter::Skip(std::size_t length) {
  if (!FormatSupported(in_)) return 0;
  const std::uint64_t frames = length / FrameBytes(in_);
  const std::uint64_t end = OutputTotal(in_done_ + frames);
  const std::size_t n = static_cast<std::size_t>(end - out_done_);
  in_done_ += frames;
  out_done_ = end;
  return n;
}

std::size_t FrameConverter::Convert(const std::uint8_t* data, std::size_t length,
                                    std::vector<std::int16_t>& out) {
  if (!FormatSupported(in_)) return 0;
  const std::uint32_t fb = FrameBytes(in_);
  const std::uint64_t frames = length / fb;
  const std::uint64_t end = OutputTotal(in_done_ + frames);
  const std::size_t n = static_cast<std::size_t>(end - out_done_);
  // Room grows geometrically: a stream's backlog (minutes of speech handed over at
  // once) would be copied on every block by an exact reserve.
  const std::size_t need = out.size() + n * out_channels_;
  if (need > out.capacity()) out.reserve(std::max(need, 2 * out.capacity()));
  for (std::uint64_t t = out_done_; t < end; ++t) {
    // Output frame t sits at input position t * in / out: between input frames
    // i and i + 1, `num` parts of `out_rate_` past i. Past the block's last frame
    // the last frame is held.
    const std::uint64_t pos = t * in_.rate;
    const std::uint64_t i = pos / out_rate_ - in_done_;
    const std::uint64_t num = pos % out_rate_;
    const Frame a = ReadFrame(in_, data + i * fb);
    const Frame b = (num != 0 && i + 1 < frames) ? ReadFrame(in_, data + (i + 1) * fb) : a;
    const std::int32_t l = Lerp(a.left, b.left, num, out_rate_);
    const std::int32_t r = Lerp(a.right, b.right, num, out_rate_);
    if (out_channels_ == 1) {
      out.push_back(static_cast<std::int16_t>(in_.channels == 1 ? l : (l + r) / 2));
    } else {
      out.push_back(static_cast<std::int16_t>(l));
      out.push_back(static_cast<std::int16_t>(r));
    }
  }
  in_done_ += frames;
  out_done_ = end;
  return n;
}

}  // namespace sound
