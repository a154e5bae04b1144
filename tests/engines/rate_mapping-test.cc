// The engines' rate and pitch scales on the Linux platforms.
#include "engines/rate_mapping.h"

#include <gtest/gtest.h>

namespace {
using namespace engines;

TEST(RateMapping, Sapi5RateToWordsPerMinute) {
  const struct {
    int rate, wpm;
  } cases[] = {{0, 175}, {10, 450}, {-10, 80}, {5, 303}, {-5, 101}, {1, 195}, {99, 450}, {-99, 80}};
  for (const auto& c : cases) EXPECT_EQ(Sapi5RateToWordsPerMinute(c.rate), c.wpm) << c.rate;
}

TEST(RateMapping, Sapi4SpeedAndPitch) {
  const struct {
    int given, wpm, pitch;
  } cases[] = {{0, 175, 50}, {5, 303, 75}, {-10, 80, 0}, {10, 450, 100}, {150, 150, 80},
               {11, 80, 0},  {600, 450, 100}, {-50, 80, 0}, {120, 120, 50}};
  for (const auto& c : cases) {
    EXPECT_EQ(Sapi4SpeedToWordsPerMinute(c.given), c.wpm) << c.given;
    EXPECT_EQ(Sapi4PitchToEspeak(c.given), c.pitch) << c.given;
  }
}

}  // namespace
