// Telephone-key tones: each key's two frequencies, checked with a Goertzel filter.
#include "dtmf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace voicebuild {
namespace {

// Power of one frequency in 8-bit unsigned samples (the Goertzel recurrence).
double Goertzel(const std::vector<std::uint8_t>& s, double hz, int rate) {
  const double w = 2 * std::numbers::pi * hz / rate;
  const double coeff = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::uint8_t v : s) {
    const double s0 = (v - 128.0) + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

TEST(Dtmf, EveryKeyHoldsItsRowAndColumnFrequencyAndNoOther) {
  const double all[] = {697, 770, 852, 941, 1209, 1336, 1477, 1633};
  struct Case {
    char key;
    double low, high;
  } cases[] = {{'1', 697, 1209}, {'2', 697, 1336}, {'3', 697, 1477}, {'4', 770, 1209},
               {'5', 770, 1336}, {'6', 770, 1477}, {'7', 852, 1209}, {'8', 852, 1336},
               {'9', 852, 1477}, {'*', 941, 1209}, {'0', 941, 1336}, {'#', 941, 1477}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto tone = DtmfTone(c.key);
    ASSERT_EQ(tone.size(), 1103u);  // 100 ms at 11025 Hz
    const double low = Goertzel(tone, c.low, 11025);
    const double high = Goertzel(tone, c.high, 11025);
    EXPECT_GT(std::min(low, high) / std::max(low, high), 0.5);  // the two are balanced
    for (double f : all) {
      if (f == c.low || f == c.high) continue;
      EXPECT_LT(Goertzel(tone, f, 11025), std::min(low, high) / 100) << f << " Hz";
    }
    // The ends are ramps from and to silence: no click.
    EXPECT_EQ(tone.front(), 128);
    EXPECT_NEAR(tone.back(), 128, 1);
  }
}

TEST(Dtmf, KeysWithoutATone) {
  for (char key : {'X', 'e', ',', ' ', '\0'}) EXPECT_TRUE(DtmfTone(key).empty()) << int(key);
}

}  // namespace
}  // namespace voicebuild
