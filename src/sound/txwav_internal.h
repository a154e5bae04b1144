// The wave output's state, shared by the files of the unit only.
#pragma once

#include <memory>

#include "sound/audio_device.h"
#include "sound/txwav.h"

namespace txwav::detail {

struct WaveState {
  bool started = false;
  bool stop_on_key = true;
  bool fast_playback = false;
  bool cut_speech = false;
  sound::WaveStream* device = nullptr;  // the logical stream, taken at the first open
  bool device_open = false;
  std::uint32_t rate = 0;
  std::uint16_t bits = 0, channels = 0;
  std::unique_ptr<std::uint8_t[]> blocks[kBlockCount];
  WaveHeader headers[kBlockCount];
  std::int32_t last_block = 0;
  std::int32_t queued_blocks = 0;
  std::unique_ptr<std::uint8_t[]> file_buffer;
};

WaveState& S();

}  // namespace txwav::detail
