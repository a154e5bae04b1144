// Signal steps of the voice builder: the speaker's 22050 Hz output brought down
// to the suite's 11025 Hz, cut to where the sound is, faded at both ends so that
// joins do not click, matched in loudness and turned into 8-bit unsigned samples.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace voicebuild {

using Samples = std::vector<float>;  // full scale is -1 .. 1

constexpr int kOutputRate = 11025;

// 16-bit signed samples to floats.
Samples FromPcm16(const std::vector<std::int16_t>& pcm);

// Halves the sample rate: a windowed-sinc low-pass below the new Nyquist
// frequency, then every second sample.
Samples Decimate2(const Samples& in);

// Where the sound is: the first and one past the last sample of the frames whose
// energy rises above a threshold relative to the loudest frame.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};
Span FindSound(const Samples& s, std::size_t frame = 55, float relative_db = -36.0f);

// Cuts `s` to `span`, keeping `lead` samples of silence before it (written as
// exact zeros: the closure of a stop), and fades the first `fade_in` and the last
// `fade_out` samples of the sound to zero.
Samples CutAndFade(const Samples& s, Span span, std::size_t lead, std::size_t fade_in, std::size_t fade_out);

// The loudness of a recording: the RMS of its loudest frame.
float PeakFrameRms(const Samples& s, std::size_t frame = 220);
float Peak(const Samples& s);

// Multiplies every sample by `gain`.
void Scale(Samples& s, float gain);

// 8-bit unsigned, 128 = silence, rounded and clipped.
std::vector<std::uint8_t> ToUnsigned8(const Samples& s);

}  // namespace voicebuild
