// The 16-bit mono RIFF/WAVE file an engine speaks into. The name comes from the
// caller's settings, so it is opened the safe way: created or truncated as a
// regular file, never through a symbolic link, never a directory or a device.
// The samples are written by the sound module's growing-file writer, so the
// file is a valid WAV after every append. Internal to the engines module.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sound/audio_wav_writer.h"

namespace engines {

// Null when the file cannot be created.
std::unique_ptr<sound::WavWriter> CreateEngineWaveFile(const std::string& path, std::uint32_t rate);

}  // namespace engines
