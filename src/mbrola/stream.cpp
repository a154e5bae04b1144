// The synthesis stream's input side: queueing phonemes, the pitch contour, and
// cutting ready phonemes into segments.
#include "mbrola/stream.h"

#include <algorithm>
#include <cmath>

#include "mbrola/talixa_mbrola.h"

namespace mbrola_stream {

namespace {

// Turns phoneme lines into segments on a timeline of output samples and hands the finished samples
// out. Push queues a phoneme with its pitch points and fills in the right side of the one before;
// MakeReady then cuts phonemes from the front of the queue, in order. Flush closes a stretch by
// raising the epoch, which keeps the pitch contours of different stretches apart. Read runs
// Synthesize and copies from the shared buffer. Start has to set the voice first, since the others
// dereference it.
std::int64_t ToSamples(const Stream& s, double ms) { return std::llround(ms * s.voice->rate / 1000.0); }

// One count over three queues: a phoneme leaves phones when it is cut, but its segments and points
// still take room.
std::size_t PendingItems(const Stream& s) { return s.phones.size() + s.segments.size() + s.points.size(); }

// Cuts a ready phoneme into segments: the second part of diphone (previous,
// this) then the first part of (this, next), each given a share of the
// duration in proportion to its recorded length. A bridged side keeps a short
// silence instead of the missing unit.
void CutIntoSegments(Stream& s, const Phone& p, bool epoch_end) {
  const mbrola_voice::Voice& v = *s.voice;
  const std::int64_t n = p.end - p.start;
  // At most a quarter of the phoneme, so two gaps leave at least half for sound. At 16000 Hz, 100
  // ms (1600 samples) gets 160, while 20 ms (320 samples) gets 80.
  const std::int64_t gap = std::min<std::int64_t>(std::llround(v.rate * 0.010), n / 4);
  const std::int64_t gap_left = p.left_bridged ? gap : 0;
  const std::int64_t gap_right = p.right_bridged ? gap : 0;
  double l = 0, r = 0;
  double l_begin = 0, l_end = 0, r_end = 0;
  if (p.left >= 0) {
    const mbrola_db::Diphone& d = v.db.diphones[static_cast<std::size_t>(p.left)];
    l_begin = d.boundary;
    l_end = static_cast<double>(d.samples.size());
    l = l_end - l_begin;
  }
  if (p.right >= 0) {
    r_end = v.db.diphones[static_cast<std::size_t>(p.right)].boundary;
    r = r_end;
  }
  const std::int64_t a = p.start + gap_left;
  const std::int64_t b = p.end - gap_right;
  std::vector<Segment> out;
  auto add = [&](int diphone, double sb, double se, std::int64_t ob, std::int64_t oe) {
    // Empty pieces are dropped here because PlaceMark divides by a diphone segment's output
    // length.
    if (oe > ob) out.push_back({diphone, sb, se, ob, oe, p.epoch, false});
  };
  if (l + r <= 0) {
    add(-1, 0, 0, p.start, p.end);
  } else {
    // With l = 600, r = 400 and 1000 samples to fill, mid is a + 600. If one side is missing, mid
    // falls on a or b and the other side takes everything.
    const std::int64_t mid = a + static_cast<std::int64_t>(std::llround(static_cast<double>(b - a) * l / (l + r)));
    add(-1, 0, 0, p.start, a);
    if (l > 0) add(p.left, l_begin, l_end, a, mid);
    if (r > 0) add(p.right, 0, r_end, mid, b);
    add(-1, 0, 0, b, p.end);
  }
  if (epoch_end) {
    // A phoneme of zero length yields no segment, yet RetireSegments needs one that carries the
    // flag to end the stretch.
    if (out.empty()) out.push_back({-1, 0, 0, p.end, p.end, p.epoch, false});
    out.back().epoch_end = true;
  }
  for (const Segment& seg : out) s.segments.push_back(seg);
  // Synthesize places no mark at or beyond this point.
  s.ready_end = p.end;
}

// Cuts every phoneme at the front whose successor and pitch are known. The
// pitch over a phoneme is known when a target at or after its end has
// arrived, when its stretch was flushed, or when enough phonemes follow it
// without a target: the pitch is then held from its end on.
void MakeReady(Stream& s) {
  while (!s.phones.empty() && s.phones.front().right_known) {
    const Phone& p = s.phones.front();
    const bool closed = p.epoch < s.epoch;
    bool known = closed;
    // Points are ordered by epoch and time, so looking at the last one is enough.
    if (!known && !s.points.empty() && s.points.back().epoch == p.epoch && s.points.back().t >= static_cast<double>(p.end))
      known = true;
    if (!known && static_cast<double>(s.written_end - p.end) >= kPitchLookaheadSeconds * s.voice->rate) {
      // Storing the held pitch as a point fixes the contour up to p.end, so a target that arrives
      // later cannot bend what may already be synthesised. The order of points holds, as the last
      // one lies before p.end.
      s.points.push_back({p.epoch, static_cast<double>(p.end), PitchAt(s, p.epoch, static_cast<double>(p.end))});
      known = true;
    }
    if (!known) return;
    const bool epoch_end = closed && (s.phones.size() == 1 || s.phones[1].epoch != p.epoch);
    CutIntoSegments(s, p, epoch_end);
    s.phones.pop_front();
  }
}

}  // namespace

void Start(Stream& s, const mbrola_voice::Voice* voice) {
  // The two settings outlive the wipe; the timeline, queues and epoch start again from their
  // defaults.
  const bool no_error = s.no_error;
  const float volume = s.volume;
  s = Stream();
  s.voice = voice;
  s.no_error = no_error;
  s.volume = volume;
}

void Reset(Stream& s) { Start(s, s.voice); }

// Each check that can refuse the line comes before the first write to s, so a refusal cannot leave
// half a phoneme behind.
int Push(Stream& s, const mbrola_pho::Line& line, std::string& reason) {
  const mbrola_voice::Voice& v = *s.voice;
  const std::string name = mbrola_voice::ResolveName(v, line.name);
  if (name.empty()) {
    reason = "unknown phoneme: " + line.name;
    return TALIXA_MBR_ERR_UNKNOWN_PHONEME;
  }
  const std::int64_t read_at = s.buffer_start + static_cast<std::int64_t>(s.head);
  if (PendingItems(s) + line.pitch.size() + 1 > kMaxPendingItems ||
      static_cast<double>(s.written_end - read_at) > kMaxPendingSeconds * v.rate) {
    reason = "too much is queued and not read";
    return TALIXA_MBR_ERR_QUEUE_FULL;
  }
  Phone p;
  p.name = name;
  p.epoch = s.epoch;
  if (s.prev_open) {
    p.left = mbrola_voice::FindUnit(v, s.prev_name, name);
    // Silence after silence needs no unit, so its absence is neither an error nor a bridge.
    if (p.left < 0 && !(s.prev_name == "_" && name == "_")) {
      if (!s.no_error) {
        reason = "unknown diphone: " + s.prev_name + "-" + name;
        return TALIXA_MBR_ERR_UNKNOWN_DIPHONE;
      }
      p.left_bridged = true;
    }
    // The queue cannot be empty here: while prev_open is set, the last phoneme has no known right
    // side and MakeReady leaves it in place.
    Phone& before = s.phones.back();
    before.right = p.left;
    before.right_bridged = p.left_bridged;
    before.right_known = true;
  } else {
    p.left = mbrola_voice::FindUnit(v, "_", name);  // a missing start needs no bridge
  }
  p.start = ToSamples(s, s.written_ms);
  // The running total is rounded, not each duration, so errors do not add up. At 22050 Hz, two
  // phonemes of 10 ms (220.5 samples) end at 221 and 441, not 442.
  s.written_ms += line.duration_ms;
  p.end = ToSamples(s, s.written_ms);
  s.written_end = p.end;
  std::vector<std::pair<double, double>> pitch = line.pitch;
  // PitchAt searches points by bisection and needs them in time order; the stable sort keeps equal
  // positions as written.
  std::stable_sort(pitch.begin(), pitch.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [position, hz] : pitch)
    s.points.push_back({s.epoch, static_cast<double>(p.start) + position / 100.0 * static_cast<double>(p.end - p.start), hz});
  s.phones.push_back(p);
  s.prev_name = name;
  s.prev_open = true;
  MakeReady(s);
  return 0;
}

void Flush(Stream& s) {
  if (s.prev_open) {
    Phone& last = s.phones.back();
    last.right = mbrola_voice::FindUnit(*s.voice, last.name, "_");
    last.right_known = true;
  }
  s.prev_open = false;
  s.prev_name = "_";
  // Raised before MakeReady, which takes a phoneme of an older epoch as closed and so waits for no
  // further pitch target.
  ++s.epoch;
  MakeReady(s);
}

double PitchAt(const Stream& s, int epoch, double t) {
  const auto it = std::lower_bound(s.points.begin(), s.points.end(), std::make_pair(epoch, t),
                                   [](const PitchPoint& p, const std::pair<int, double>& key) {
                                     return p.epoch < key.first || (p.epoch == key.first && p.t < key.second);
                                   });
  // A neighbour counts only within the same epoch. With 100 Hz at 0 and 200 Hz at 1000, time 250
  // gives 125 Hz; outside the targets the nearest one holds, and without any the voice's natural
  // pitch serves.
  const bool has_after = it != s.points.end() && it->epoch == epoch;
  const bool has_before = it != s.points.begin() && std::prev(it)->epoch == epoch;
  if (has_after && has_before) {
    const PitchPoint& a = *std::prev(it);
    const PitchPoint& b = *it;
    if (b.t - a.t <= 0) return b.hz;
    return a.hz + (b.hz - a.hz) * (t - a.t) / (b.t - a.t);
  }
  if (has_after) return it->hz;
  if (has_before) return std::prev(it)->hz;
  return s.voice->natural_pitch;
}

std::size_t Read(Stream& s, std::int16_t* out, std::size_t wanted) {
  Synthesize(s, wanted);
  const std::int64_t read_at = s.buffer_start + static_cast<std::int64_t>(s.head);
  const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(wanted), std::max<std::int64_t>(0, s.final_end - read_at)));
  for (std::size_t i = 0; i < n; ++i) {
    const float x = s.buffer[s.head + i] * s.volume;
    // Clamped before the cast, which would otherwise wrap: 20000 at volume 2 would turn into
    // -25536.
    out[i] = static_cast<std::int16_t>(std::lround(std::clamp(x, -32768.0f, 32767.0f)));
  }
  s.head += n;
  // Waiting until at least half the buffer is read means an erase moves no more samples than it
  // removes. buffer_start grows by what head loses, so the read position on the timeline stays
  // put.
  if (s.head >= 65536 && s.head * 2 >= s.buffer.size()) {
    s.buffer.erase(s.buffer.begin(), s.buffer.begin() + static_cast<std::ptrdiff_t>(s.head));
    s.buffer_start += static_cast<std::int64_t>(s.head);
    s.head = 0;
  }
  return n;
}

}  // namespace mbrola_stream
