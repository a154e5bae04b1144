// Signal steps of the voice builder (see signal.h).
#include "signal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace voicebuild {

// Works on float samples in separate steps that share no state beyond a filter table computed
// once. The speaker's 16-bit samples become floats, with -32768 mapping to exactly -1, and
// Decimate2 halves their rate. FindSound yields the Span that CutAndFade takes, the level
// functions measure and scale, and ToUnsigned8 comes last because it rounds and clips.
Samples FromPcm16(const std::vector<std::int16_t>& pcm) {
  Samples out(pcm.size());
  for (std::size_t i = 0; i < pcm.size(); ++i) out[i] = static_cast<float>(pcm[i]) / 32768.0f;
  return out;
}

namespace {

// A low-pass FIR for halving the rate: cut-off at 0.43 of the new rate's band
// (about 4.75 kHz from 22050 Hz), Blackman window, odd length so it is symmetric.
std::vector<double> HalfBandLowPass() {
  constexpr int kTaps = 63;
  constexpr double kCutoff = 0.43 * 0.5;  // of the input rate
  std::vector<double> h(kTaps);
  const int mid = kTaps / 2;
  double sum = 0;
  for (int i = 0; i < kTaps; ++i) {
    const double x = i - mid;
    // At the centre tap the quotient would be 0/0, so its limit, 2 * kCutoff = 0.43, is used.
    const double sinc = x == 0 ? 2 * kCutoff : std::sin(2 * std::numbers::pi * kCutoff * x) / (std::numbers::pi * x);
    // The window is 0 at both end taps and 1 at the middle one (0.42 + 0.5 + 0.08).
    const double w = 0.42 - 0.5 * std::cos(2 * std::numbers::pi * i / (kTaps - 1)) +
                     0.08 * std::cos(4 * std::numbers::pi * i / (kTaps - 1));
    h[i] = sinc * w;
    sum += h[i];
  }
  for (double& v : h) v /= sum;  // unity gain at 0 Hz
  return h;
}

}  // namespace

Samples Decimate2(const Samples& in) {
  static const std::vector<double> h = HalfBandLowPass();
  const long mid = static_cast<long>(h.size() / 2);
  const long n = static_cast<long>(in.size());
  Samples out;
  out.reserve(in.size() / 2 + 1);
  // The filter is centred on input sample `c`, so the output is not delayed. Five inputs give
  // three outputs, centred on 0, 2 and 4.
  for (long c = 0; c < n; c += 2) {
    double acc = 0;
    for (long k = 0; k < static_cast<long>(h.size()); ++k) {
      const long j = c + k - mid;
      // Neighbours beyond either end count as silence.
      if (j >= 0 && j < n) acc += h[k] * in[j];
    }
    out.push_back(static_cast<float>(acc));
  }
  return out;
}

Span FindSound(const Samples& s, std::size_t frame, float relative_db) {
  if (s.empty() || frame == 0) return {};
  // Rounded up so that a partial last frame counts: 120 samples in frames of 55 make 3 frames.
  const std::size_t frames = (s.size() + frame - 1) / frame;
  std::vector<double> energy(frames, 0.0);
  for (std::size_t i = 0; i < s.size(); ++i) energy[i / frame] += static_cast<double>(s[i]) * s[i];
  double loudest = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    // The last frame is averaged over its real length, 10 samples in that example, so a short tail
    // is not underrated.
    energy[f] /= static_cast<double>(std::min(frame, s.size() - f * frame));
    loudest = std::max(loudest, energy[f]);
  }
  // Digital silence and a floor far below anything audible in 8 bits.
  const double threshold = std::max(loudest * std::pow(10.0, relative_db / 10.0), 1e-7);
  // Beyond this test at least one frame exceeds the threshold, which is what stops both loops
  // below.
  if (loudest <= threshold) return {};
  std::size_t first = 0, last = frames - 1;
  while (energy[first] <= threshold) ++first;
  while (energy[last] <= threshold) --last;
  return {first * frame, std::min(s.size(), (last + 1) * frame)};
}

Samples CutAndFade(const Samples& s, Span span, std::size_t lead, std::size_t fade_in, std::size_t fade_out) {
  span.end = std::min(span.end, s.size());
  // An empty span gives an empty result, without the lead silence.
  if (span.begin >= span.end) return {};
  Samples out(lead, 0.0f);
  out.insert(out.end(), s.begin() + static_cast<long>(span.begin), s.begin() + static_cast<long>(span.end));
  const std::size_t n = span.end - span.begin;
  // Each ramp is held to half the sound so that they cannot overlap: 10 samples with ramps of 44
  // get 5 and 5.
  fade_in = std::min(fade_in, n / 2);
  fade_out = std::min(fade_out, n / 2);
  // Raised-cosine ramps that reach exactly zero at the outer sample.
  for (std::size_t i = 0; i < fade_in; ++i) {
    // A ramp of 4 gives gains of 0, 0.146, 0.5 and 0.854.
    const double g = 0.5 - 0.5 * std::cos(std::numbers::pi * i / fade_in);
    out[lead + i] = static_cast<float>(out[lead + i] * g);
  }
  for (std::size_t i = 0; i < fade_out; ++i) {
    const double g = 0.5 - 0.5 * std::cos(std::numbers::pi * i / fade_out);
    float& v = out[out.size() - 1 - i];
    v = static_cast<float>(v * g);
  }
  return out;
}

float PeakFrameRms(const Samples& s, std::size_t frame) {
  if (s.empty() || frame == 0) return 0;
  double best = 0;
  // Frames overlap by half, so a loud stretch across a frame border is still caught.
  for (std::size_t start = 0; start < s.size(); start += frame / 2) {
    const std::size_t end = std::min(s.size(), start + frame);
    double e = 0;
    for (std::size_t i = start; i < end; ++i) e += static_cast<double>(s[i]) * s[i];
    // Divides by the full frame length even when fewer samples remain: 55 samples of 0.5 in a
    // frame of 220 give an RMS of 0.25, not 0.5.
    best = std::max(best, e / static_cast<double>(frame));
    if (end == s.size()) break;
  }
  return static_cast<float>(std::sqrt(best));
}

float Peak(const Samples& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

void Scale(Samples& s, float gain) {
  for (float& v : s) v *= gain;
}

std::vector<std::uint8_t> ToUnsigned8(const Samples& s) {
  std::vector<std::uint8_t> out(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // 1 becomes 255, 0 becomes 128 and -1 becomes 1. Louder samples are clamped, since 256 would
    // wrap to 0 in a byte.
    const long v = std::lround(static_cast<double>(s[i]) * 127.0) + 128;
    out[i] = static_cast<std::uint8_t>(std::clamp(v, 1L, 255L));
  }
  return out;
}

}  // namespace voicebuild
