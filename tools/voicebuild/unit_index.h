// The diphone set's two files: the index (.IND, 15-byte records sorted by name)
// and the samples (.DIF, raw 8-bit unsigned mono at 11025 Hz).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace voicebuild {

struct Unit {
  std::string name;                   // "$KA": at most 8 characters, upper case
  std::vector<std::uint8_t> samples;  // 8-bit unsigned; at most 65535
};

// The bytes of both files. Units are stored in name order (byte by byte, a name
// before its own extensions), which is the order the player's halving search needs.
// False (and `why` set) for a name longer than 8 characters, a duplicate name or a
// unit longer than an index record can hold.
bool BuildDiphoneSet(std::vector<Unit> units, std::vector<std::uint8_t>& index, std::vector<std::uint8_t>& samples,
                     std::string& why);

}  // namespace voicebuild
