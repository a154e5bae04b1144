// Signal steps of the diphone database builder (see dsp.h).
#include "dsp.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace marelabuild {

Samples FromPcm16(const std::vector<std::int16_t>& pcm) {
  Samples out(pcm.size());
  for (std::size_t i = 0; i < pcm.size(); ++i) out[i] = static_cast<float>(pcm[i]) / 32768.0f;
  return out;
}

std::vector<std::int16_t> ToPcm16(const Samples& s) {
  std::vector<std::int16_t> out(s.size());
  for (std::size_t i = 0; i < s.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::clamp(std::lround(static_cast<double>(s[i]) * 32768.0), -32768L, 32767L));
  return out;
}

std::size_t ConvertPosition(std::size_t position, int from, int to) {
  if (from <= 0 || to <= 0) return position;
  return static_cast<std::size_t>(static_cast<unsigned long long>(position) * static_cast<unsigned>(to) /
                                  static_cast<unsigned>(from));
}

Samples Resample(const Samples& in, int from, int to) {
  if (from <= 0 || to <= 0 || from == to || in.empty()) return in;
  const int g = std::gcd(from, to);
  const long up = to / g, down = from / g;  // output instant n is input position n*down/up
  constexpr int kHalf = 24;                 // taps on each side
  // Cut-off a little below the lower Nyquist frequency, in cycles per input sample.
  const double fc = 0.46 * std::min(1.0, static_cast<double>(to) / from);
  // One set of taps per phase (the fraction of an input sample the output instant
  // falls at), each normalised to unity gain at 0 Hz.
  std::vector<std::vector<double>> taps(static_cast<std::size_t>(up), std::vector<double>(2 * kHalf));
  for (long phase = 0; phase < up; ++phase) {
    const double frac = static_cast<double>(phase) / up;
    double sum = 0;
    for (int j = 0; j < 2 * kHalf; ++j) {
      const double d = (j - kHalf + 1) - frac;  // input sample minus output instant
      const double x = 2 * fc * d;
      const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
      const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * d / kHalf) + 0.08 * std::cos(2 * std::numbers::pi * d / kHalf);
      taps[static_cast<std::size_t>(phase)][static_cast<std::size_t>(j)] = std::abs(d) < kHalf ? sinc * w : 0.0;
      sum += taps[static_cast<std::size_t>(phase)][static_cast<std::size_t>(j)];
    }
    for (double& t : taps[static_cast<std::size_t>(phase)]) t /= sum;
  }
  const long n_in = static_cast<long>(in.size());
  const long n_out = n_in * up / down;
  Samples out(static_cast<std::size_t>(n_out));
  for (long n = 0; n < n_out; ++n) {
    const long base = n * down / up;
    const auto& h = taps[static_cast<std::size_t>(n * down % up)];
    double acc = 0;
    for (int j = 0; j < 2 * kHalf; ++j) {
      const long k = base + j - kHalf + 1;
      if (k >= 0 && k < n_in) acc += h[static_cast<std::size_t>(j)] * in[static_cast<std::size_t>(k)];
    }
    out[static_cast<std::size_t>(n)] = static_cast<float>(acc);
  }
  return out;
}

namespace {

// Normalised autocorrelation of the window [begin, begin+len) with itself `lag`
// samples later (the window clipped to `s`).
double Correlation(const Samples& s, std::size_t begin, std::size_t len, std::size_t lag) {
  if (begin + lag >= s.size()) return 0;
  len = std::min(len, s.size() - begin - lag);
  double xy = 0, xx = 0, yy = 0;
  for (std::size_t i = begin; i < begin + len; ++i) {
    const double x = s[i], y = s[i + lag];
    xy += x * y;
    xx += x * x;
    yy += y * y;
  }
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

double Rms(const Samples& s, std::size_t begin, std::size_t end) {
  end = std::min(end, s.size());
  if (begin >= end) return 0;
  double e = 0;
  for (std::size_t i = begin; i < end; ++i) e += static_cast<double>(s[i]) * s[i];
  return std::sqrt(e / static_cast<double>(end - begin));
}

constexpr double kVoicedCorrelation = 0.6;
constexpr double kQuietFloor = 0.002;          // about -54 dB of full scale
constexpr double kQuietRelative = 0.01;        // -40 dB under the loudest frame
constexpr double kMarkTolerance = 0.15;        // of a period
constexpr float kEdgePeak = 0.1f;              // of the neighbouring mark's peak

std::size_t ArgMax(const Samples& s, std::size_t begin, std::size_t end) {
  end = std::min(end, s.size());
  std::size_t best = begin;
  for (std::size_t i = begin; i < end; ++i)
    if (s[i] > s[best]) best = i;
  return best;
}

// A period's peak next to the mark at `known`: above zero and not lost in the
// silence at a voiced stretch's edge (the frames there are judged on windows
// that reach into the voice).
bool IsPeakAfter(const Samples& s, std::size_t candidate, std::size_t known) {
  return s[candidate] > 0 && s[candidate] >= kEdgePeak * s[known];
}

}  // namespace

double EstimatePeriod(const Samples& s, int rate, double min_hz, double max_hz) {
  const auto min_lag = static_cast<std::size_t>(rate / max_hz);
  const auto max_lag = static_cast<std::size_t>(rate / min_hz) + 1;
  const std::size_t window = 2 * max_lag;
  double best_r = kVoicedCorrelation, best_lag = 0;
  for (std::size_t begin = 0; begin + window + max_lag <= s.size(); begin += window / 2) {
    if (Rms(s, begin, begin + window) < kQuietFloor) continue;
    // The first lag that comes close to the best correlation is the period, not
    // a multiple of it.
    std::vector<double> r(max_lag + 1, 0.0);
    double top = 0;
    for (std::size_t lag = min_lag; lag <= max_lag; ++lag) top = std::max(top, r[lag] = Correlation(s, begin, window, lag));
    for (std::size_t lag = min_lag + 1; lag < max_lag; ++lag) {
      if (r[lag] >= 0.9 * top && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
        if (r[lag] > best_r) best_r = r[lag], best_lag = static_cast<double>(lag);
        break;
      }
    }
  }
  return best_lag;
}

std::vector<std::size_t> FindPitchMarks(const Samples& s, int rate, double period) {
  std::vector<std::size_t> marks;
  if (period < 2 || s.size() < 4 * period) return marks;
  const auto hop = static_cast<std::size_t>(rate / 200);  // 5 ms
  const auto window = static_cast<std::size_t>(2.2 * period);
  const auto lo = static_cast<std::size_t>(period * (1 - kMarkTolerance));
  const auto hi = static_cast<std::size_t>(std::ceil(period * (1 + kMarkTolerance)));
  // A frame covers [f*hop, f*hop+hop) and is judged on the window starting at
  // its centre less a period.
  const std::size_t frames = s.size() / hop;
  std::vector<double> rms(frames);
  double loudest = 0;
  for (std::size_t f = 0; f < frames; ++f) {
    const std::size_t c = f * hop + hop / 2;
    const std::size_t begin = c > window / 2 ? c - window / 2 : 0;
    rms[f] = Rms(s, begin, begin + window);
    loudest = std::max(loudest, rms[f]);
  }
  std::vector<bool> voiced(frames, false);
  for (std::size_t f = 0; f < frames; ++f) {
    if (rms[f] < kQuietFloor || rms[f] < kQuietRelative * loudest) continue;
    const std::size_t c = f * hop + hop / 2;
    const std::size_t begin = c > window / 2 ? c - window / 2 : 0;
    double best = 0;
    for (std::size_t lag = lo; lag <= hi; ++lag) best = std::max(best, Correlation(s, begin, window, lag));
    voiced[f] = best >= kVoicedCorrelation;
  }
  // One stretch at a time: from its largest sample, a mark every period forward
  // and backward while inside the stretch.
  for (std::size_t f = 0; f < frames;) {
    if (!voiced[f]) {
      ++f;
      continue;
    }
    std::size_t g = f;
    while (g < frames && voiced[g]) ++g;
    const std::size_t begin = f * hop, end = g == frames ? s.size() : g * hop;
    f = g;
    if (end - begin < period) continue;  // shorter than a period: not a voiced part
    std::vector<std::size_t> run{ArgMax(s, begin, end)};
    while (run.back() + lo < end) {
      const std::size_t next = ArgMax(s, run.back() + lo, std::min(end, run.back() + hi + 1));
      if (next <= run.back() || !IsPeakAfter(s, next, run.back())) break;
      run.push_back(next);
    }
    for (std::size_t m = run.front(); m >= begin + lo;) {
      const std::size_t from = std::max(begin, m >= hi ? m - hi : 0);
      const std::size_t prev = ArgMax(s, from, m - lo + 1);
      if (prev >= m || !IsPeakAfter(s, prev, m)) break;
      run.insert(run.begin(), prev);
      m = prev;
    }
    marks.insert(marks.end(), run.begin(), run.end());
  }
  return marks;
}

float CentreRms(const Samples& s, std::size_t at, std::size_t half) {
  const std::size_t begin = at > half ? at - half : 0;
  return static_cast<float>(Rms(s, begin, at + half));
}

void GainRamp(Samples& s, float begin_gain, float end_gain) {
  const std::size_t n = s.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double t = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
    s[i] = static_cast<float>(s[i] * (begin_gain + (end_gain - begin_gain) * t));
  }
}

float Peak(const Samples& s) {
  float p = 0;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

}  // namespace marelabuild
