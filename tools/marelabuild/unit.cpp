// From a carrier's recording to its diphone (see unit.h).
#include "unit.h"

#include <algorithm>
#include <cmath>

namespace marelabuild {

namespace {

constexpr std::size_t kFrame = kDatabaseRate / 200;       // 5 ms
constexpr std::size_t kNominalClosure = kDatabaseRate / 33;  // 30 ms, after a pause
constexpr std::size_t kShortest = kDatabaseRate / 100;       // 10 ms: shorter is merged

}  // namespace

std::size_t ClosureStart(const Samples& signal, std::size_t begin, std::size_t release) {
  release = std::min(release, signal.size());
  if (begin + 2 * kFrame > release) return release;
  auto frame_rms = [&signal](std::size_t end) { return CentreRms(signal, end - kFrame / 2, kFrame / 2); };
  float loudest = 0;
  for (std::size_t end = begin + kFrame; end <= release; end += kFrame) loudest = std::max(loudest, frame_rms(end));
  const float quiet = loudest / 5;
  const std::size_t earliest = begin + (release - begin) / 3;
  std::size_t at = release;
  while (at >= earliest + kFrame && frame_rms(at) < quiet) at -= kFrame;
  return at;
}

bool FindSegments(const Carrier& carrier, const std::vector<PhonemeStart>& starts, int speaker_rate,
                  const Samples& signal, std::vector<Segment>& segments, std::string& why) {
  segments.clear();
  std::size_t e = 0;
  for (std::size_t i = 0; i < carrier.espeak.size(); ++i) {
    while (e < starts.size() && starts[e].name != carrier.espeak[i]) ++e;
    if (e == starts.size()) {
      why = carrier.text + ": the speaker did not say \"" + carrier.espeak[i] + "\"";
      return false;
    }
    const std::size_t at = std::min(ConvertPosition(starts[e++].sample, speaker_rate, kDatabaseRate), signal.size());
    if (!segments.empty() && at < segments.back().start) {
      why = carrier.text + ": phoneme starts out of order";
      return false;
    }
    segments.push_back({carrier.what[i], at, at, at});
  }
  for (std::size_t i = 0; i < segments.size(); ++i)
    segments[i].end = i + 1 < segments.size() ? segments[i + 1].start : signal.size();
  // A stop's closure is counted by the speaker in the phoneme before it; move it
  // to the stop, whose cut is its release.
  for (std::size_t i = 1; i < segments.size(); ++i) {
    Segment& s = segments[i];
    if (!IsStop(*s.what)) {
      continue;
    }
    Segment& before = segments[i - 1];
    const std::size_t release = s.start;
    std::size_t closure = before.what->kind == Kind::kPause
                              ? (release > before.start + 2 * kNominalClosure ? release - kNominalClosure
                                                                              : release - (release - before.start) / 2)
                              : ClosureStart(signal, before.start, release);
    // At least a frame of closure, so that the stop begins before its release.
    if (closure + kFrame > release) closure = release - std::min(kFrame, (release - before.start) / 2);
    before.end = closure;
    s.start = closure;
    s.cut = release;
  }
  // A phoneme the speaker merges into the one before it (a dark "l" before a
  // consonant or a pause is heard in the vowel before it, and its own stretch is
  // empty or the next stop's closure) takes the last part of that one's stretch.
  for (std::size_t i = 1; i < segments.size(); ++i) {
    Segment& s = segments[i];
    Segment& before = segments[i - 1];
    if (IsStop(*s.what) || s.what->kind == Kind::kPause || IsStop(*before.what) || before.what->kind == Kind::kPause)
      continue;
    // A sonorant is never near silence; when its stretch is, the speaker has said
    // it within the phoneme before.
    const bool silent_sonorant = (s.what->kind == Kind::kSonorant || s.what->kind == Kind::kGlide) &&
                                 CentreRms(signal, s.start + (s.end - s.start) / 2, (s.end - s.start) / 2) <
                                     0.05f * CentreRms(signal, before.start + (s.start - before.start) / 2,
                                                       (s.start - before.start) / 2);
    if ((s.end - s.start < 2 * kShortest || silent_sonorant) && s.start - before.start >= 5 * kShortest) {
      s.start = before.start + (s.start - before.start) * 3 / 5;
      before.end = s.start;
    }
  }
  for (Segment& s : segments)
    if (!IsStop(*s.what)) s.cut = s.start + (s.end - s.start) / 2;
  for (const Segment& s : segments) {
    if (!(s.start <= s.cut && s.cut < std::max(s.end, s.start + 1))) {
      why = carrier.text + ": a phoneme has no length";
      return false;
    }
  }
  return true;
}

float CarrierGain(const Samples& signal, const std::vector<Segment>& segments) {
  std::vector<float> centres;
  for (const Segment& s : segments)
    if (IsVowel(*s.what)) centres.push_back(CentreRms(signal, s.cut, kCentreHalf));
  if (centres.empty()) return 1.0f;
  std::sort(centres.begin(), centres.end());
  const float median = centres[centres.size() / 2];
  return median > 1e-4f ? kVowelCentreRms / median : 1.0f;
}

mbrola_db::Diphone CutDiphone(const Samples& signal, const std::vector<Segment>& segments, std::size_t i,
                              const std::vector<std::size_t>& marks, float carrier_gain) {
  const Segment& a = segments[i];
  const Segment& b = segments[i + 1];
  mbrola_db::Diphone d;
  d.first = a.what->name;
  d.second = b.what->name;
  const std::size_t begin = std::min(a.cut, signal.size());
  const std::size_t end = std::max(begin, std::min(b.cut, signal.size()));
  Samples unit(signal.begin() + static_cast<long>(begin), signal.begin() + static_cast<long>(end));
  d.boundary = static_cast<std::uint32_t>(std::clamp(b.start, begin, end) - begin);
  for (std::size_t m : marks)
    if (m >= begin && m < end) d.marks.push_back(static_cast<std::uint32_t>(m - begin));
  auto edge_gain = [&](const Segment& s) {
    if (!IsVowel(*s.what)) return carrier_gain;
    const float rms = CentreRms(signal, s.cut, kCentreHalf);
    return rms > 1e-4f ? kVowelCentreRms / rms : carrier_gain;
  };
  GainRamp(unit, edge_gain(a), edge_gain(b));
  const float peak = Peak(unit);
  if (peak > kPeakLimit) GainRamp(unit, kPeakLimit / peak, kPeakLimit / peak);
  d.samples = ToPcm16(unit);
  return d;
}

}  // namespace marelabuild
