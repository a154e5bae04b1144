// Telephone-key tones (see dtmf.h).
#include "dtmf.h"

#include <cmath>
#include <numbers>

#include "signal.h"

namespace voicebuild {

// Looks a key up in a 4 by 4 pad and adds two sines at its row and column frequencies. DtmfTone
// relies on DtmfFrequencies to refuse unknown keys, then hands the sum to the signal steps for
// fading and 8-bit conversion. Key '5', at row 1 and column 1, gives 770 and 1336 Hz.
bool DtmfFrequencies(char key, DtmfPair& pair) {
  static constexpr double kRows[4] = {697, 770, 852, 941};
  static constexpr double kColumns[4] = {1209, 1336, 1477, 1633};
  static constexpr char kPad[4][5] = {"123A", "456B", "789C", "*0#D"};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (kPad[r][c] == key) {
        pair = {kRows[r], kColumns[c]};
        return true;
      }
  return false;
}

std::vector<std::uint8_t> DtmfTone(char key, int rate, int samples) {
  DtmfPair pair;
  if (!DtmfFrequencies(key, pair) || rate <= 0 || samples <= 0) return {};
  Samples s(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / rate;
    // Two amplitudes of 0.38 peak at 0.76 at most, inside full scale.
    s[i] = static_cast<float>(0.38 * std::sin(2 * std::numbers::pi * pair.low * t) +
                              0.38 * std::sin(2 * std::numbers::pi * pair.high * t));
  }
  // 4 ms ramps: no click at the start or the end.
  const std::size_t ramp = static_cast<std::size_t>(rate / 250);
  return ToUnsigned8(CutAndFade(s, {0, s.size()}, 0, ramp, ramp));
}

}  // namespace voicebuild
