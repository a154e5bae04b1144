// What can be observed of the "sdl" back-end's device, for tests and measurements:
// the format it runs at and the count of its audio callbacks. Internal to the sound
// module and its tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>

#include "sound/audio_device.h"

namespace sound {

// The device format the mixer asks for; SDL may change the rate (never the sample
// format, the channel count or the buffer length).
constexpr int kSdlWantedRate = 22050;
constexpr std::uint16_t kSdlBufferFrames = 512;
// Blocks a stream can hold awaiting their report; a Write beyond fails.
constexpr std::size_t kSdlMaxPendingBlocks = 256;

struct SdlDeviceFacts {
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
  std::uint16_t buffer_frames = 0;
  std::string driver;  // SDL's audio driver ("alsa", "pulseaudio", "disk", ...)
};

// False when `backend` is not an "sdl" back-end.
bool GetSdlDeviceFacts(AudioBackend& backend, SdlDeviceFacts* facts);

// Audio callbacks begun so far (any thread). 0 for another back-end.
std::uint64_t SdlCallbackCount(AudioBackend& backend);
// The monotonic time (ns, std::chrono::steady_clock) at which the latest callback
// began.
std::uint64_t SdlLastCallbackStartNs(AudioBackend& backend);
// The number of the latest callback that mixed samples of `stream` (0: none yet).
std::uint64_t SdlLastCallbackWithSamples(WaveStream& stream);

}  // namespace sound
