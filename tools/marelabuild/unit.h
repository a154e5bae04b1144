// From a carrier's recording to its diphone: where each phoneme lies, where the
// diphone is cut, and the unit itself with its boundary, pitch marks and
// loudness. Everything here works on the recording at the database's rate.
#pragma once
#include <string>
#include <vector>

#include "dsp.h"
#include "inventory.h"
#include "mbrola/diphone_db.h"
#include "speaker.h"

namespace marelabuild {

struct Segment {
  const Phoneme* what = nullptr;
  std::size_t start = 0;  // first sample (a stop's closure included)
  std::size_t end = 0;    // one past the last
  std::size_t cut = 0;    // where a diphone is cut: the middle, a stop's release
};

// Gives each phoneme of the carrier its stretch of the recording, from the
// speaker's phoneme starts (at `speaker_rate`, taken to the database's rate)
// matched in order by name; phonemes the speaker adds on its own belong to the
// phoneme before them. A stop or affricate begins where the sound before it
// falls silent (its closure), not at its release. False, with `why` set, when a
// phoneme of the carrier is not found in the recording.
bool FindSegments(const Carrier& carrier, const std::vector<PhonemeStart>& starts, int speaker_rate,
                  const Samples& signal, std::vector<Segment>& segments, std::string& why);

// The closure before a release at `release`: the first sample of the quiet
// stretch (5 ms frames under a fifth of the loudest frame of [begin, release))
// that ends there, no earlier than a third of the way from `begin`.
std::size_t ClosureStart(const Samples& signal, std::size_t begin, std::size_t release);

constexpr float kVowelCentreRms = 0.12f;  // RMS of every vowel's centre (20 ms)
constexpr std::size_t kCentreHalf = 160;  // 10 ms at 16 kHz
constexpr float kPeakLimit = 0.97f;

// The diphone of segments[i] and segments[i+1]: the samples from the first's
// cut to the second's, the boundary where the second begins, the pitch marks
// (of the whole recording) that fall inside. Its loudness: a vowel at either end
// is brought to kVowelCentreRms at its centre, a consonant end takes
// `carrier_gain`, with a straight ramp between the ends, and nothing passes
// kPeakLimit.
mbrola_db::Diphone CutDiphone(const Samples& signal, const std::vector<Segment>& segments, std::size_t i,
                              const std::vector<std::size_t>& marks, float carrier_gain);

// The gain that brings the carrier's vowels (their centres' median RMS) to
// kVowelCentreRms; 1 when it has none or they are silent.
float CarrierGain(const Samples& signal, const std::vector<Segment>& segments);

}  // namespace marelabuild
