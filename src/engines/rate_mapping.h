// How the engines' rate and pitch settings map onto the Linux platforms' scales.
//
//   SAPI 5 rate -10..10 (0 normal; each step about 11.6% faster, 10 three times
//   as fast, -10 a third):
//     espeak-ng words per minute = 175 * 3^(rate/10), within 80..450
//     Speech Dispatcher rate     = rate * 10, within -100..100
//   SAPI 4 speed: words per minute (espeak-ng's own unit, within 80..450) from 80
//   up; anything below 80 is on the SAPI 5 scale, as users of both engines write
//   it, and is clamped to it (15 is as fast as 10, never as slow as -10).
//   Pitch, every engine: base pitch in Hz from 70 up, mapped linearly with 120 Hz
//   at espeak-ng's normal 50 (espeak-ng = Hz - 70, within 0..100); anything below
//   70 is a step of 5 around 50, clamped to -10..10. Speech Dispatcher's pitch is
//   the same point on its -100..100 scale.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engines {

inline int Sapi5RateToWordsPerMinute(std::int32_t rate) {
  const double r = std::clamp(rate, -10, 10);
  const int wpm = static_cast<int>(std::lround(175.0 * std::pow(3.0, r / 10.0)));
  return std::clamp(wpm, 80, 450);
}

inline int Sapi5RateToSpeechd(std::int32_t rate) { return std::clamp(rate, -10, 10) * 10; }

inline int Sapi4SpeedToWordsPerMinute(std::int32_t speed) {
  if (speed >= 80) return std::min(speed, 450);
  return Sapi5RateToWordsPerMinute(speed);
}

inline int Sapi4PitchToEspeak(std::int32_t pitch) {
  if (pitch >= 70) return std::min(pitch - 70, 100);
  return 50 + 5 * std::clamp(pitch, -10, 10);
}

inline int PitchToSpeechd(std::int32_t pitch) { return (Sapi4PitchToEspeak(pitch) - 50) * 2; }

}  // namespace engines
