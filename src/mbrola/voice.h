// A diphone database made ready for synthesis: the analysis period at each
// pitch mark, the phoneme names the input may use (with renamed and cloned
// names), and the lookup of the unit for a pair of phonemes.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "mbrola/diphone_db.h"

namespace mbrola_voice {

struct Voice {
  mbrola_db::Database db;
  double rate = 16000;
  double natural_pitch = 120;                // Hz; the database's, or 120 when it gives none
  int max_half = 400;                        // longest half grain: the period at 40 Hz
  int hop = 80;                              // 5 ms: half an unvoiced frame
  std::vector<std::vector<float>> periods;   // per diphone, per mark: the analysis period
  std::set<std::string> names;               // lower-case phoneme names of the database
  std::map<std::string, std::string> aliases;  // input name -> database name (lower case)
  std::set<std::string> hidden;              // database names renamed away
};

// Reads the database and prepares it. False with a reason.
bool LoadVoice(const std::string& path, Voice& voice, std::string& reason);

// Adds renames and clones, each a text of "old new" pairs. False with a reason
// when a text has an odd number of names or names a phoneme the database lacks.
bool AddAliases(Voice& voice, const std::string& renames, const std::string& clones, std::string& reason);

// The database's (lower-case) name for an input name, or "" when unknown. The
// pause "_" is always known.
std::string ResolveName(const Voice& voice, const std::string& name);

// The diphone index of a pair of database names, or -1.
int FindUnit(const Voice& voice, const std::string& first, const std::string& second);

// The nearest pitch mark of a diphone to a source position, and whether the
// position lies within that mark's period (voiced). -1 when the unit has none.
int NearestMark(const Voice& voice, int diphone, double position, bool& voiced);

}  // namespace mbrola_voice
