// The synthesis stream's output side: TD-PSOLA. Synthesis marks advance along
// the output timeline by the target pitch period (voiced) or by a fixed 5 ms
// (unvoiced and silence). Each mark maps into its segment's source by a linear
// time warp; a voiced mark takes the nearest analysis mark's grain (a Hann
// window two periods wide: the shorter of the analysis and target periods), an
// unvoiced one a 10 ms frame at the warped position. Grains overlap-add, so
// the joins between diphones are cross-faded by the windows.
#include <algorithm>
#include <cmath>

#include "mbrola/stream.h"

namespace mbrola_stream {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMinPitch = 40, kMaxPitch = 1000;

void Grow(Stream& s, std::int64_t upto) {
  const std::int64_t need = upto - s.buffer_start;
  if (need > static_cast<std::int64_t>(s.buffer.size())) s.buffer.resize(static_cast<std::size_t>(need), 0.0f);
}

void AddGrain(Stream& s, const std::vector<std::int16_t>& x, std::int64_t src_center, std::int64_t out_center, int h) {
  Grow(s, out_center + h);
  const double step = kPi / h;
  const std::int64_t lowest = std::max(s.floor, s.final_end);
  for (int k = -h + 1; k < h; ++k) {
    const std::int64_t o = out_center + k;
    const std::int64_t i = src_center + k;
    if (o < lowest || i < 0 || i >= static_cast<std::int64_t>(x.size())) continue;
    s.buffer[static_cast<std::size_t>(o - s.buffer_start)] +=
        static_cast<float>(x[static_cast<std::size_t>(i)] * 0.5 * (1.0 + std::cos(step * k)));
  }
}

// Drops the segments the marks have passed. At the end of a flushed stretch
// the last grains' tails are cut and the last 2 ms fade out, so that the
// stretch lasts exactly its duration and the next starts clean.
void RetireSegments(Stream& s) {
  while (!s.segments.empty() && static_cast<double>(s.segments.front().out_end) <= s.mark) {
    const Segment seg = s.segments.front();
    s.segments.pop_front();
    if (!seg.epoch_end) continue;
    const std::int64_t end = seg.out_end;
    Grow(s, end);
    const std::int64_t fade = std::llround(s.voice->rate * 0.002);
    for (std::int64_t i = std::max(s.final_end, end - fade); i < end; ++i)
      s.buffer[static_cast<std::size_t>(i - s.buffer_start)] *= static_cast<float>(end - i) / static_cast<float>(fade + 1);
    s.buffer.resize(static_cast<std::size_t>(end - s.buffer_start));
    s.final_end = end;
    s.floor = end;
    s.mark = static_cast<double>(end);
  }
}

void PlaceMark(Stream& s, const Segment& seg) {
  const mbrola_voice::Voice& v = *s.voice;
  if (seg.diphone < 0) {
    s.mark += v.hop;
    return;
  }
  const mbrola_db::Diphone& d = v.db.diphones[static_cast<std::size_t>(seg.diphone)];
  const double span = static_cast<double>(seg.out_end - seg.out_begin);
  const double src = seg.src_begin + (s.mark - static_cast<double>(seg.out_begin)) * (seg.src_end - seg.src_begin) / span;
  bool voiced = false;
  const int k = mbrola_voice::NearestMark(v, seg.diphone, src, voiced);
  const std::int64_t center = std::llround(s.mark);
  if (voiced) {
    const double hz = std::clamp(PitchAt(s, seg.epoch, s.mark), kMinPitch, kMaxPitch);
    const double period = std::min<double>(v.rate / hz, v.max_half);
    const double analysis = v.periods[static_cast<std::size_t>(seg.diphone)][static_cast<std::size_t>(k)];
    const int h = std::max(1, static_cast<int>(std::lround(std::min(period, analysis))));
    AddGrain(s, d.samples, d.marks[static_cast<std::size_t>(k)], center, h);
    s.mark += period;
  } else {
    AddGrain(s, d.samples, std::llround(src), center, v.hop);
    s.mark += v.hop;
  }
}

void PrunePoints(Stream& s) {
  const int current = !s.segments.empty() ? s.segments.front().epoch : !s.phones.empty() ? s.phones.front().epoch : s.epoch;
  while (!s.points.empty()) {
    const PitchPoint& a = s.points[0];
    if (a.epoch < current || (s.points.size() >= 2 && s.points[1].epoch == a.epoch && s.points[1].t <= s.mark))
      s.points.pop_front();
    else
      break;
  }
}

}  // namespace

void Synthesize(Stream& s, std::size_t wanted) {
  const std::int64_t max_half = s.voice->max_half;
  for (;;) {
    RetireSegments(s);
    const std::int64_t waiting = s.final_end - (s.buffer_start + static_cast<std::int64_t>(s.head));
    if (waiting >= static_cast<std::int64_t>(wanted) || s.segments.empty() || s.mark >= static_cast<double>(s.ready_end))
      break;
    PlaceMark(s, s.segments.front());
    s.final_end = std::max(s.final_end, static_cast<std::int64_t>(std::floor(s.mark)) - max_half - 1);
  }
  PrunePoints(s);
}

}  // namespace mbrola_stream
