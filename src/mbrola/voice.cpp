// Preparing a diphone database for synthesis.
#include "mbrola/voice.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace mbrola_voice {

namespace {

// Loads a diphone database into a Voice, works out a period for each pitch mark, and answers
// look-ups by name and by position. LoadVoice begins by emptying the Voice, so AddAliases has to
// come after it. ResolveName turns an input name into a database name fit for FindUnit, and
// NearestMark relies on the periods LoadVoice stored. Names are lower-cased before they are stored
// or resolved, so case makes no difference.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(mbrola_db::LowerName(w));
  return out;
}

}  // namespace

bool LoadVoice(const std::string& path, Voice& voice, std::string& reason) {
  voice = Voice();
  std::error_code ec;
  // With an error code this does not throw; a missing path gives false and goes on to
  // ReadDatabase.
  if (std::filesystem::is_directory(path, ec)) {
    reason = "a folder, not a database";
    return false;
  }
  if (!mbrola_db::ReadDatabase(path, voice.db, reason)) return false;
  voice.rate = voice.db.sample_rate;
  // A pitch below 40 Hz, zero included, gives way to 120, which also keeps the division for
  // fallback sound.
  voice.natural_pitch = voice.db.natural_pitch >= 40 ? voice.db.natural_pitch : 120;
  // The period of a 40 Hz voice, the longest half window: 400 samples at 16000 Hz, where hop is
  // 80.
  voice.max_half = static_cast<int>(std::lround(voice.rate / 40));
  voice.hop = static_cast<int>(std::lround(voice.rate * 0.005));
  const float fallback = static_cast<float>(std::min<double>(voice.rate / voice.natural_pitch, voice.max_half));
  voice.periods.reserve(voice.db.diphones.size());
  for (const mbrola_db::Diphone& d : voice.db.diphones) {
    voice.names.insert(mbrola_db::LowerName(d.first));
    voice.names.insert(mbrola_db::LowerName(d.second));
    // A mark's period is the mean of its gaps to neighbours that are close
    // enough to belong to the same voiced stretch; a lone mark gets the
    // database's natural period.
    std::vector<float> periods(d.marks.size(), fallback);
    for (std::size_t k = 0; k < d.marks.size(); ++k) {
      double sum = 0;
      int n = 0;
      // The subtraction is unsigned and relies on ascending marks. With max_half 400, marks 100,
      // 260 and 1000 get 160, 160 and the fallback, as the gap of 740 is too wide.
      if (k > 0 && d.marks[k] - d.marks[k - 1] <= static_cast<std::uint32_t>(voice.max_half)) {
        sum += d.marks[k] - d.marks[k - 1];
        ++n;
      }
      if (k + 1 < d.marks.size() && d.marks[k + 1] - d.marks[k] <= static_cast<std::uint32_t>(voice.max_half)) {
        sum += d.marks[k + 1] - d.marks[k];
        ++n;
      }
      if (n > 0) periods[k] = static_cast<float>(sum / n);
    }
    // Added even for a diphone without marks, so that periods and diphones share one index.
    voice.periods.push_back(std::move(periods));
  }
  return true;
}

bool AddAliases(Voice& voice, const std::string& renames, const std::string& clones, std::string& reason) {
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<std::string> words = Words(pass == 0 ? renames : clones);
    if (words.size() % 2 != 0) {
      reason = "a rename or clone list must hold pairs of names";
      return false;
    }
    for (std::size_t i = 0; i < words.size(); i += 2) {
      const std::string& old_name = words[i];
      // Checked against the database's names, not the aliases, so an alias cannot build on
      // another, while a renamed phoneme can still be cloned.
      if (!voice.names.count(old_name) && old_name != "_") {
        reason = "cannot rename or clone an unknown phoneme: " + old_name;
        return false;
      }
      if (words[i + 1].size() > mbrola_db::kMaxNameLength) {
        reason = "a new phoneme name is too long: " + words[i + 1];
        return false;
      }
      voice.aliases[words[i + 1]] = old_name;
      if (pass == 0 && words[i + 1] != old_name) voice.hidden.insert(old_name);
    }
  }
  return true;
}

std::string ResolveName(const Voice& voice, const std::string& name) {
  const std::string lower = mbrola_db::LowerName(name);
  // Aliases come before hidden names, so renaming "a b b a" swaps the two: both are hidden, yet
  // both resolve.
  if (const auto it = voice.aliases.find(lower); it != voice.aliases.end()) return it->second;
  if (voice.hidden.count(lower)) return "";
  if (lower == "_" || voice.names.count(lower)) return lower;
  return "";
}

int FindUnit(const Voice& voice, const std::string& first, const std::string& second) {
  return mbrola_db::FindDiphone(voice.db, first, second);
}

int NearestMark(const Voice& voice, int diphone, double position, bool& voiced) {
  voiced = false;
  const std::vector<std::uint32_t>& marks = voice.db.diphones[static_cast<std::size_t>(diphone)].marks;
  if (marks.empty()) return -1;
  auto it = std::lower_bound(marks.begin(), marks.end(), position,
                             [](std::uint32_t m, double p) { return static_cast<double>(m) < p; });
  std::size_t k = static_cast<std::size_t>(it - marks.begin());
  // For marks 100 and 260, position 170 steps back to 100, while 180 is a tie and stays at 260.
  // Past the last mark, the first test steps back before marks[k] is read.
  if (k == marks.size() || (k > 0 && position - marks[k - 1] < marks[k] - position)) --k;
  // Further than one period from the nearest mark counts as unvoiced, though the index is still
  // returned.
  voiced = std::fabs(position - marks[k]) <= voice.periods[static_cast<std::size_t>(diphone)][k];
  return static_cast<int>(k);
}

}  // namespace mbrola_voice
