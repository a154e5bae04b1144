// Reading an in-memory RIFF/WAVE image (the looping sound's): its PCM format and
// its samples. Internal to the sound module. Every read is bounds-checked; a data
// chunk longer than the image is cut to what the image holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/audio_device.h"

namespace sound {

struct WaveImage {
  WaveFormat format;
  const std::uint8_t* samples = nullptr;  // inside the image
  std::size_t length = 0;                 // whole frames only, never 0
};

// False, with a short reason, when the image is not an 8- or 16-bit PCM WAVE
// with at least one frame in a supported format.
bool ParseWaveImage(const std::uint8_t* image, std::size_t length, WaveImage* out, const char** reason);

}  // namespace sound
