// Recordings as the suite stores them: RIFF/WAVE, 8-bit unsigned mono PCM at
// 11025 Hz, the canonical 44-byte header and no other chunk.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace voicebuild {

// The canonical 44-byte header followed by the samples.
std::vector<std::uint8_t> WaveImage(const std::vector<std::uint8_t>& samples, std::uint32_t rate = 11025);

// Writes bytes to a file; false when it cannot be written whole.
bool WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Reads a recording written by WaveImage. False (and `why` set) when the file is
// missing or its header is not exactly the canonical one for 8-bit mono 11025 Hz.
bool ReadCanonicalWave(const std::string& path, std::vector<std::uint8_t>& samples, std::string& why);

}  // namespace voicebuild
