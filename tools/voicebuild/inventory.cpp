// Reading the voice's tables (see inventory.h).
//
// phonemes.tsv, one entry a line, fields separated by tabs or blanks:
//   vowel NAME PHONEMES                 a vowel: unit "$"+NAME, and the vowel of every onset
//   onset NAME PHONEMES [stop] [only=V,V] [except=V,V]
//                                       units "$"+NAME+VOWEL for the vowels allowed
//   unit  NAME PHONEMES [stop] [voiced] a unit of its own
// Names are the phonetic alphabet's, with "CIRC" and "TIL" for the marks; units
// are named in upper case.
#include "inventory.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace voicebuild {

namespace {

// Turns the voice's text tables into units to synthesise and recordings to speak. ReadUnitTable
// first sorts the lines into vowels, onsets and single units, and combines onsets with vowels only
// after the last line, so a vowel may stand below the onsets that use it. ReadRecordingTable needs
// no second pass and appends as it reads. Both stop at the first malformed line and report its
// number.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Empty items are dropped, so "A,,E" gives A and E, and an empty "only=" gives an empty list,
// which restricts nothing.
std::vector<std::string> SplitList(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// The name stays as written in the table. Upper case is applied only when a unit is built, so the
// only= and except= lists must match the vowel's own spelling.
struct Entry {
  std::string name, phonemes;
};

}  // namespace

// `units` keeps its old content until the whole table has been parsed, then is replaced.
bool ReadUnitTable(const std::string& path, std::vector<UnitSource>& units, std::string& why) {
  std::ifstream in(path);
  if (!in) {
    why = path + ": cannot be read";
    return false;
  }
  struct Onset {
    Entry e;
    bool stop = false;
    std::vector<std::string> only, except;
  };
  std::vector<Entry> vowels;
  std::vector<Onset> onsets;
  std::vector<UnitSource> own;
  int line_no = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind, name, phonemes;
    // A line of blanks alone is skipped here, since it is not empty for the test above.
    if (!(fields >> kind)) continue;
    if (!(fields >> name >> phonemes)) {
      why = path + ":" + std::to_string(line_no) + ": a name and a phoneme string are needed";
      return false;
    }
    bool stop = false, voiced = false;
    std::vector<std::string> only, except;
    // Options are read before the kind is examined. A vowel uses none of them, and units made from
    // an onset count as voiced in any case.
    for (std::string opt; fields >> opt;) {
      if (opt == "stop")
        stop = true;
      else if (opt == "voiced")
        voiced = true;
      else if (opt.rfind("only=", 0) == 0)
        only = SplitList(opt.substr(5));
      else if (opt.rfind("except=", 0) == 0)
        except = SplitList(opt.substr(7));
      else {
        why = path + ":" + std::to_string(line_no) + ": unknown option " + opt;
        return false;
      }
    }
    if (kind == "vowel")
      vowels.push_back({name, phonemes});
    else if (kind == "onset")
      onsets.push_back({{name, phonemes}, stop, only, except});
    else if (kind == "unit")
      own.push_back({"$" + Upper(name), phonemes, stop, voiced});
    else {
      why = path + ":" + std::to_string(line_no) + ": unknown kind " + kind;
      return false;
    }
  }
  units.clear();
  for (const Entry& v : vowels) units.push_back({"$" + Upper(v.name), v.phonemes, false, true});
  for (const Onset& o : onsets)
    for (const Entry& v : vowels) {
      if (!o.only.empty() && !Contains(o.only, v.name)) continue;
      if (Contains(o.except, v.name)) continue;
      // Onset K with "k" and vowel A with "a" give "$KA" with "ka". The stop flag comes from the
      // onset, which begins the unit.
      units.push_back({"$" + Upper(o.e.name + v.name), o.e.phonemes + v.phonemes, o.stop, true});
    }
  units.insert(units.end(), own.begin(), own.end());
  // The limit counts the "$" and matches the 8 name bytes of an index record. Duplicate names pass
  // here and are refused by BuildDiphoneSet.
  for (const UnitSource& u : units)
    if (u.name.size() > 8) {
      why = path + ": unit name " + u.name + " is longer than 8 characters";
      return false;
    }
  return true;
}

// Appends to `out` without clearing it, so entries read before a failure remain.
bool ReadRecordingTable(const std::string& path, bool by_code, std::vector<RecordingSource>& out, std::string& why) {
  std::ifstream in(path);
  if (!in) {
    why = path + ": cannot be read";
    return false;
  }
  int line_no = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    // Refuses an empty name or an empty text. Only the first tab separates; later ones belong to
    // the text.
    if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) {
      why = path + ":" + std::to_string(line_no) + ": expected name<TAB>text";
      return false;
    }
    std::string name = line.substr(0, tab);
    if (by_code) {
      const bool digits = std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
      // The order matters: std::stoi is reached only with one to three digits, so it can neither
      // throw nor overflow.
      if (!digits || name.size() > 3 || std::stoi(name) > 255) {
        why = path + ":" + std::to_string(line_no) + ": " + name + " is not a character code";
        return false;
      }
      // Going through the number drops leading zeros: "065" becomes "_65".
      name = "_" + std::to_string(std::stoi(name));
    }
    out.push_back({name, line.substr(tab + 1)});
  }
  return true;
}

}  // namespace voicebuild
