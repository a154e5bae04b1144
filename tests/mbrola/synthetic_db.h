// Test support: a small synthetic diphone database. "a" and "i" are voiced
// (sums of harmonics of 100 Hz, with a pitch mark at each period's peak), "s" is unvoiced noise without marks, "_"
// is silence. Each half of a unit lasts 100 ms and the two phonemes cross-fade
// over 20 ms at the boundary, as in a recording; every unit has its own pulse
// phase and level, so that joining two units is a real join.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mbrola/diphone_db.h"

namespace synthetic_db {

inline constexpr int kRate = 16000;
inline constexpr int kHalf = 1600;   // samples in each half of a unit
inline constexpr int kPeriod = 160;  // 100 Hz

inline bool Voiced(const std::string& p) { return p == "a" || p == "i"; }

// A voiced phoneme's waveform: a sum of harmonics of 100 Hz (its own
// amplitudes), n samples after a pitch mark, where all of them peak.
inline double Harmonics(const std::string& p, int n) {
  static const double a_amp[] = {1.0, 0.8, 0.6, 0.4, 0.2}, i_amp[] = {1.0, 0.3, 0.1, 0.5, 0.6};
  double x = 0;
  for (int k = 0; k < 5; ++k) x += (p == "a" ? a_amp[k] : i_amp[k]) * std::cos(2 * M_PI * (k + 1) * n / kPeriod);
  return x / 3;
}

inline mbrola_db::Diphone Unit(const std::string& first, const std::string& second, int variant) {
  mbrola_db::Diphone d;
  d.first = first;
  d.second = second;
  d.boundary = kHalf;
  const int n = 2 * kHalf;
  std::vector<double> x(n, 0.0);
  const double level = 9000 * (0.85 + 0.1 * (variant % 4));
  auto weight = [&](const std::string& p, int i) {  // the share of phoneme p at sample i
    const double w2 = std::clamp((i - (kHalf - 160)) / 320.0, 0.0, 1.0);
    return p == first ? (p == second ? 1.0 : 1.0 - w2) : w2;
  };
  // Voiced: a mark at each period's peak where a voiced phoneme sounds.
  const int phase = 17 + 29 * (variant % 5);
  for (int m = phase; m < n; m += kPeriod) {
    const double w = (Voiced(first) ? weight(first, m) : 0.0) + (Voiced(second) && second != first ? weight(second, m) : 0.0);
    if (w >= 0.05) d.marks.push_back(static_cast<std::uint32_t>(m));
  }
  for (int i = 0; i < n; ++i) {
    const int since = ((i - phase) % kPeriod + kPeriod) % kPeriod;
    if (Voiced(first)) x[i] += level * weight(first, i) * Harmonics(first, since);
    if (Voiced(second) && second != first) x[i] += level * weight(second, i) * Harmonics(second, since);
  }
  // Unvoiced: noise where "s" sounds.
  std::uint32_t seed = 12345u + static_cast<std::uint32_t>(variant) * 7919u;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 6000;
    double w = 0;
    if (first == "s") w += weight("s", i);
    if (second == "s" && first != "s") w += weight("s", i);
    x[i] += w * noise;
  }
  for (int i = 0; i < n; ++i) d.samples.push_back(static_cast<std::int16_t>(std::lround(std::clamp(x[i], -32767.0, 32767.0))));
  return d;
}

// Every pair of "_", "a", "i", "s", except those in `missing` ("a-i" style).
inline mbrola_db::Database Make(const std::vector<std::string>& missing = {}) {
  mbrola_db::Database db;
  db.phoneme_set = "synthetic";
  db.sample_rate = kRate;
  db.natural_pitch = 100;
  const std::vector<std::string> names = {"_", "a", "i", "s"};
  int variant = 0;
  for (const std::string& f : names)
    for (const std::string& s : names) {
      ++variant;
      bool skip = false;
      for (const std::string& m : missing) skip = skip || m == f + "-" + s;
      if (!skip) db.diphones.push_back(Unit(f, s, variant));
    }
  return db;
}

inline bool Write(const std::string& path, const std::vector<std::string>& missing = {}) {
  return mbrola_db::WriteDatabase(path, Make(missing));
}

}  // namespace synthetic_db
