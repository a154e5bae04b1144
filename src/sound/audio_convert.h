// Format checks and the conversion of a stream's blocks to 16-bit output samples
// (8-bit unsigned or 16-bit signed, mono or stereo, any rate -> 16-bit signed at the
// output's rate and channel count). Internal to the sound module.
//
// Resampling is linear interpolation whose phase runs on from block to block, and a
// block yields exactly ceil(total input * out rate / in rate) minus what earlier
// blocks yielded, so where a block's last frame lands is known when it is written and
// nothing of it is held back. (SDL 2.26's SDL_AudioStream holds back 512 input frames
// when it resamples, and flushing it after each block loses frames.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/audio_device.h"

namespace sound {

// Rates a stream may be opened with.
constexpr std::uint32_t kMinRate = 1000;
constexpr std::uint32_t kMaxRate = 192000;

// 8 or 16 bits, 1 or 2 channels, a rate in [kMinRate, kMaxRate].
bool FormatSupported(const WaveFormat& format);
// Bytes per frame of a supported format.
std::uint32_t FrameBytes(const WaveFormat& format);

class FrameConverter {
 public:
  // Starts a new run of input in `in` (a supported format) for output at
  // `out_rate` with `out_channels` (1 or 2).
  void Reset(const WaveFormat& in, std::uint32_t out_rate, std::uint16_t out_channels);
  // Converts the whole frames of a block (a trailing part frame is ignored),
  // appending interleaved samples to `out`; returns the output frames appended.
  std::size_t Convert(const std::uint8_t* data, std::size_t length, std::vector<std::int16_t>& out);
  // The output frames a block of `length` bytes yields, counted as Convert would
  // without producing them.
  std::size_t Skip(std::size_t length);

 private:
  std::uint64_t OutputTotal(std::uint64_t input_frames) const;

  WaveFormat in_{};
  std::uint32_t out_rate_ = 0;
  std::uint16_t out_channels_ = 1;
  std::uint64_t in_done_ = 0;   // input frames taken since Reset
  std::uint64_t out_done_ = 0;  // output frames produced since Reset
};

}  // namespace sound
