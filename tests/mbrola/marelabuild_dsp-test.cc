// The database builder's signal steps: pitch marks where a signal repeats and
// nowhere else, rate conversion, loudness ramps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "dsp.h"

namespace {

using marelabuild::Samples;

// Glottal-like pulses (a short decaying ring) every rate/hz samples, from
// `begin` to `end`.
Samples PulseTrain(double hz, std::size_t size, std::size_t begin, std::size_t end, std::vector<std::size_t>* at) {
  Samples s(size, 0.0f);
  const double period = marelabuild::kDatabaseRate / hz;
  for (int k = 0;; ++k) {
    const auto p = begin + static_cast<std::size_t>(std::lround(k * period));
    if (p + 40 >= end) break;
    for (std::size_t i = 0; i < 40; ++i)
      s[p + i] += static_cast<float>(0.5 * std::exp(-0.15 * i) * std::cos(2 * std::numbers::pi * i / 16.0));
    if (at) at->push_back(p);
  }
  return s;
}

// A deterministic white noise (a linear congruential generator).
Samples Noise(std::size_t size, float level) {
  Samples s(size);
  std::uint32_t x = 12345;
  for (float& v : s) {
    x = x * 1664525u + 1013904223u;
    v = level * (static_cast<float>(x >> 8) / static_cast<float>(1 << 24) * 2 - 1);
  }
  return s;
}

TEST(MarelabuildDsp, PitchMarksFallOnEveryPulseOnePeriodApart) {
  for (const double hz : {89.0, 120.0}) {
    SCOPED_TRACE(hz);
    std::vector<std::size_t> pulses;
    const Samples s = PulseTrain(hz, 16000, 2000, 12000, &pulses);
    const double period = marelabuild::kDatabaseRate / hz;
    EXPECT_NEAR(marelabuild::EstimatePeriod(s, marelabuild::kDatabaseRate), period, 1.5);
    const std::vector<std::size_t> marks = marelabuild::FindPitchMarks(s, marelabuild::kDatabaseRate, period);
    ASSERT_GE(marks.size(), pulses.size() - 2);
    for (std::size_t k = 1; k < marks.size(); ++k) EXPECT_NEAR(marks[k] - marks[k - 1], period, 1.0) << k;
    // Each mark is on a pulse (its peak is the pulse's first sample); none in the
    // silence around the train.
    for (std::size_t m : marks) {
      EXPECT_GE(m, 2000u);
      EXPECT_LT(m, 12000u);
      bool on_pulse = false;
      for (std::size_t p : pulses) on_pulse = on_pulse || (m + 1 >= p && m <= p + 1);
      EXPECT_TRUE(on_pulse) << m;
    }
  }
}

TEST(MarelabuildDsp, NoiseAndSilenceHaveNoPitchMarks) {
  EXPECT_TRUE(marelabuild::FindPitchMarks(Noise(16000, 0.3f), marelabuild::kDatabaseRate, 180).empty());
  EXPECT_TRUE(marelabuild::FindPitchMarks(Samples(16000, 0.0f), marelabuild::kDatabaseRate, 180).empty());
  EXPECT_EQ(marelabuild::EstimatePeriod(Noise(16000, 0.3f), marelabuild::kDatabaseRate), 0);
  // Noise then a pulse train: marks only in the train.
  Samples mixed = Noise(8000, 0.2f);
  const Samples train = PulseTrain(89, 8000, 0, 8000, nullptr);
  mixed.insert(mixed.end(), train.begin(), train.end());
  for (std::size_t m : marelabuild::FindPitchMarks(mixed, marelabuild::kDatabaseRate, 16000 / 89.0))
    EXPECT_GE(m, 7900u);
}

TEST(MarelabuildDsp, ResamplingKeepsATonesFrequencyAndLevel) {
  // 22050 -> 16000 Hz: a 500 Hz tone stays a 500 Hz tone of the same amplitude,
  // at the expected length.
  Samples s(22050);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 500 * i / 22050.0));
  const Samples r = marelabuild::Resample(s, 22050, 16000);
  ASSERT_EQ(r.size(), 16000u);
  for (std::size_t i = 1000; i < 15000; i += 97)
    EXPECT_NEAR(r[i], 0.5 * std::sin(2 * std::numbers::pi * 500 * i / 16000.0), 0.01) << i;
  EXPECT_EQ(marelabuild::ConvertPosition(22050, 22050, 16000), 16000u);
  // A tone above the new Nyquist frequency is removed.
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 9500 * i / 22050.0));
  EXPECT_LT(marelabuild::CentreRms(marelabuild::Resample(s, 22050, 16000), 8000, 4000), 0.01);
}

TEST(MarelabuildDsp, GainRampGoesFromOneGainToTheOther) {
  Samples s(101, 0.5f);
  marelabuild::GainRamp(s, 2.0f, 0.0f);
  EXPECT_FLOAT_EQ(s.front(), 1.0f);
  EXPECT_FLOAT_EQ(s[50], 0.5f);
  EXPECT_FLOAT_EQ(s.back(), 0.0f);
  EXPECT_FLOAT_EQ(marelabuild::CentreRms(Samples(100, -0.25f), 50, 10), 0.25f);
  EXPECT_EQ(marelabuild::ToPcm16({1.5f, -1.5f, 0.5f}), (std::vector<std::int16_t>{32767, -32768, 16384}));
}

}  // namespace
