// The voice builder's signal steps on synthetic signals with known boundaries.
#include "signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace voicebuild {
namespace {

Samples Tone(double hz, int rate, std::size_t n, float amplitude) {
  Samples s(n);
  for (std::size_t i = 0; i < n; ++i)
    s[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
  return s;
}

// Silence, a tone, silence: the sound is found where the tone is, to within a frame.
TEST(FindSound, FindsTheToneBetweenSilences) {
  struct Case {
    std::size_t before, tone, after;
    float amplitude;
  } cases[] = {{1000, 2000, 1000, 0.5f}, {0, 500, 3000, 0.1f}, {2750, 300, 0, 0.9f}, {55, 55, 55, 0.3f}};
  for (const Case& c : cases) {
    Samples s(c.before, 0.0f);
    const Samples t = Tone(440, 11025, c.tone, c.amplitude);
    s.insert(s.end(), t.begin(), t.end());
    s.insert(s.end(), c.after, 0.0f);
    const Span span = FindSound(s);
    SCOPED_TRACE(testing::Message() << c.before << "/" << c.tone << "/" << c.after);
    EXPECT_LE(span.begin, c.before);
    EXPECT_GT(span.begin + 55, c.before);
    EXPECT_GE(span.end, c.before + c.tone);
    EXPECT_LT(span.end, c.before + c.tone + 55);
  }
}

// Faint noise far below the sound (a breath, dither) is not part of it.
TEST(FindSound, IgnoresAFaintFloorAndSilence) {
  Samples s(3000, 0.0005f);
  const Samples t = Tone(300, 11025, 1000, 0.5f);
  std::copy(t.begin(), t.end(), s.begin() + 1100);
  const Span span = FindSound(s);
  EXPECT_GE(span.begin, 1045u);
  EXPECT_LE(span.end, 2155u);
  EXPECT_EQ(FindSound(Samples(500, 0.0f)).end, 0u);  // nothing in digital silence
  EXPECT_EQ(FindSound(Samples{}).end, 0u);
}

TEST(CutAndFade, KeepsALeadOfSilenceAndEndsAtZero) {
  const Samples s = Tone(1000, 11025, 2000, 0.8f);
  const Samples out = CutAndFade(s, {100, 1100}, 330, 22, 110);
  ASSERT_EQ(out.size(), 330u + 1000u);
  for (std::size_t i = 0; i < 330; ++i) ASSERT_EQ(out[i], 0.0f);
  EXPECT_EQ(out[330], 0.0f);            // the fade-in starts at zero
  EXPECT_NEAR(out.back(), 0.0f, 1e-6);  // and the fade-out ends there
  // Between the ramps the sound is untouched.
  for (std::size_t i = 330 + 22; i < out.size() - 110; ++i) ASSERT_EQ(out[i], s[i - 330 + 100]);
  EXPECT_TRUE(CutAndFade(s, {500, 500}, 10, 2, 2).empty());
  EXPECT_EQ(CutAndFade(s, {1900, 5000}, 0, 2, 2).size(), 100u);  // clipped to the signal
}

// Halving the rate keeps a tone in the pass band and removes one that would fold.
TEST(Decimate2, PassesSpeechBandAndRejectsAliases) {
  struct Case {
    double hz;
    float min_rms, max_rms;
  } cases[] = {{500, 0.33f, 0.38f}, {3000, 0.33f, 0.38f}, {8000, 0.0f, 0.01f}, {10000, 0.0f, 0.005f}};
  for (const Case& c : cases) {
    const Samples out = Decimate2(Tone(c.hz, 22050, 22050, 0.5f));
    ASSERT_EQ(out.size(), 11025u);
    double e = 0;
    for (std::size_t i = 200; i < out.size() - 200; ++i) e += out[i] * out[i];
    const double rms = std::sqrt(e / (out.size() - 400));
    SCOPED_TRACE(c.hz);
    EXPECT_GE(rms, c.min_rms);
    EXPECT_LE(rms, c.max_rms);
  }
}

TEST(ToUnsigned8, CentresOn128RoundsAndClips) {
  const auto out = ToUnsigned8({0.0f, 1.0f, -1.0f, 2.0f, -2.0f, 0.6f / 127, -0.4f / 127});
  EXPECT_EQ(out, (std::vector<std::uint8_t>{128, 255, 1, 255, 1, 129, 128}));
}

TEST(Loudness, PeakFrameRmsAndPeak) {
  Samples s(1000, 0.0f);
  const Samples t = Tone(1000, 11025, 441, 0.5f);  // 40 ms, whole periods
  std::copy(t.begin(), t.end(), s.begin() + 300);
  EXPECT_NEAR(PeakFrameRms(s), 0.5 / std::sqrt(2.0), 0.01);
  EXPECT_NEAR(Peak(s), 0.5f, 0.01f);
  Scale(s, 2.0f);
  EXPECT_NEAR(Peak(s), 1.0f, 0.02f);
  EXPECT_EQ(PeakFrameRms({}), 0.0f);
}

}  // namespace
}  // namespace voicebuild
