// Telephone-key tones: the two standard frequencies of a key, summed.
#pragma once
#include <cstdint>
#include <vector>

namespace voicebuild {

struct DtmfPair {
  double low = 0;   // row frequency, Hz
  double high = 0;  // column frequency, Hz
};

// The row and column frequencies of '0'-'9', '*', '#', 'A'-'D'; false for any other key.
bool DtmfFrequencies(char key, DtmfPair& pair);

// The tone of a key: `samples` samples at `rate` Hz, 8-bit unsigned, with short
// ramps at both ends; empty for a key that has no tone.
std::vector<std::uint8_t> DtmfTone(char key, int rate = 11025, int samples = 1103);

}  // namespace voicebuild
