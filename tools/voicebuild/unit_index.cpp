// The diphone set's index and sample files (see unit_index.h).
#include "unit_index.h"

#include <algorithm>

namespace voicebuild {

// Sorts its own copy of the units, then walks it once, appending a record to the index and the
// unit's bytes to the samples. Both must grow in the same loop, because a record finds its sound
// by offset. A refused unit ends the walk and leaves the output of the units before it.
bool BuildDiphoneSet(std::vector<Unit> units, std::vector<std::uint8_t>& index, std::vector<std::uint8_t>& samples,
                     std::string& why) {
  std::sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.name < b.name; });
  index.clear();
  samples.clear();
  for (std::size_t i = 0; i < units.size(); ++i) {
    const Unit& u = units[i];
    if (u.name.empty() || u.name.size() > 8) {
      why = "unit name \"" + u.name + "\" is not 1 to 8 characters";
      return false;
    }
    // After sorting, equal names are neighbours, so comparing with the previous one finds any
    // duplicate.
    if (i > 0 && units[i - 1].name == u.name) {
      why = "unit " + u.name + " twice";
      return false;
    }
    if (u.samples.size() > 0xffff) {
      why = "unit " + u.name + " is longer than 65535 samples";
      return false;
    }
    // Taken before the unit's samples are appended: after a first unit of 1000 samples, the second
    // starts at 1000.
    const auto offset = static_cast<std::uint32_t>(samples.size());
    const auto length = static_cast<std::uint16_t>(u.samples.size());
    index.push_back(static_cast<std::uint8_t>(u.name.size()));
    // Short names are padded with zeros to keep the record at 1 + 8 + 2 + 4 = 15 bytes.
    for (std::size_t k = 0; k < 8; ++k) index.push_back(k < u.name.size() ? static_cast<std::uint8_t>(u.name[k]) : 0);
    index.push_back(static_cast<std::uint8_t>(length & 0xff));
    index.push_back(static_cast<std::uint8_t>(length >> 8));
    for (int k = 0; k < 4; ++k) index.push_back(static_cast<std::uint8_t>((offset >> (8 * k)) & 0xff));
    samples.insert(samples.end(), u.samples.begin(), u.samples.end());
  }
  return true;
}

}  // namespace voicebuild
