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
               {600, 450, 100}, {-50, 80, 0}, {120, 120, 50}, {70, 450, 0},
               // Beyond the small scale and short of the large one: clamped to the
               // small scale's end, never wrapped round to its other end.
               {11, 450, 100}, {15, 450, 100}, {69, 450, 100}, {-11, 80, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Sapi4SpeedToWordsPerMinute(c.given), c.wpm) << c.given;
    EXPECT_EQ(Sapi4PitchToEspeak(c.given), c.pitch) << c.given;
  }
}

TEST(RateMapping, PitchOnSpeechDispatchersScaleMatchesEspeakNg) {
  const struct {
    int given, speechd;
  } cases[] = {{0, 0}, {10, 100}, {-10, -100}, {3, 30}, {15, 100}, {-40, -100}, {120, 0}, {170, 100}, {95, -50}};
  for (const auto& c : cases) EXPECT_EQ(PitchToSpeechd(c.given), c.speechd) << c.given;
}

}  // namespace
