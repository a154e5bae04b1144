// Signal steps of the diphone database builder: the speaker's output brought to
// the database's rate, pitch marks found in its voiced parts, and loudness.
// Samples are floats, full scale -1 .. 1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace marelabuild {

using Samples = std::vector<float>;

constexpr int kDatabaseRate = 16000;

Samples FromPcm16(const std::vector<std::int16_t>& pcm);
// Rounded and clipped to 16 bits.
std::vector<std::int16_t> ToPcm16(const Samples& s);

// Changes the sample rate from `from` to `to` Hz (both positive, their ratio
// reduced to whole numbers): a windowed-sinc low-pass below the lower Nyquist
// frequency, evaluated at each output instant. Deterministic.
Samples Resample(const Samples& in, int from, int to);

// A sample position at rate `from` taken to rate `to` (rounded down).
std::size_t ConvertPosition(std::size_t position, int from, int to);

// The pitch period (in samples) of the most periodic stretch of `s`, searched
// between `min_hz` and `max_hz`; 0 when nothing is periodic.
double EstimatePeriod(const Samples& s, int rate, double min_hz = 60, double max_hz = 300);

// The pitch marks of `s`: in each voiced stretch (a frame is voiced when it is
// not quiet and repeats itself after about `period` samples), one mark per
// period at the largest sample, each found within 15 % of one period from the
// one before (and after), starting from the stretch's largest sample.
// Increasing; none in silence, noise or unvoiced sound.
std::vector<std::size_t> FindPitchMarks(const Samples& s, int rate, double period);

// The RMS of `s` over `half` samples on either side of `at` (clipped to `s`).
float CentreRms(const Samples& s, std::size_t at, std::size_t half);

// Scales `s` by a gain that goes in a straight line from `begin_gain` at the
// first sample to `end_gain` at the last.
void GainRamp(Samples& s, float begin_gain, float end_gain);

float Peak(const Samples& s);

}  // namespace marelabuild
