// The builder's view of the phoneme inventory (see inventory.h).
#include "inventory.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

namespace marelabuild {

namespace {

// One row of the table that joins a name in the inventory file to its espeak-ng spelling and its
// kind. The kind decides which neighbours MakeCarrier gives the phoneme.
struct Known {
  const char* name;
  const char* espeak;
  Kind kind;
};

// How espeak-ng's pt-br voice says each name of the inventory. The pause is a
// long one ("_:") so that a phoneme next to it is said as at a phrase's edge.
constexpr Known kKnown[] = {
    {"_", "_:", Kind::kPause},     {"a", "a", Kind::kVowel},       {"e", "e", Kind::kVowel},
    {"eh", "E", Kind::kVowel},     {"i", "i", Kind::kVowel},       {"o", "o", Kind::kVowel},
    {"oh", "O", Kind::kVowel},     {"u", "u", Kind::kVowel},       {"an", "&~", Kind::kVowel},
    {"en", "e~", Kind::kVowel},    {"in", "i~", Kind::kVowel},     {"on", "o~", Kind::kVowel},
    {"un", "u~", Kind::kVowel},    {"p", "p", Kind::kStop},        {"b", "b", Kind::kStop},
    {"t", "t", Kind::kStop},       {"d", "d", Kind::kStop},        {"k", "k", Kind::kStop},
    {"g", "g", Kind::kStop},       {"ch", "tS", Kind::kAffricate}, {"dj", "dZ", Kind::kAffricate},
    {"f", "f", Kind::kFricative},  {"v", "v", Kind::kFricative},   {"s", "s", Kind::kFricative},
    {"z", "z", Kind::kFricative},  {"x", "S", Kind::kFricative},   {"j", "Z", Kind::kFricative},
    {"rr", "x", Kind::kFricative}, {"m", "m", Kind::kSonorant},    {"n", "n", Kind::kSonorant},
    {"nh", "n^", Kind::kSonorant}, {"l", "l", Kind::kSonorant},    {"lh", "l^", Kind::kSonorant},
    {"r", "*", Kind::kSonorant},   {"w", "w", Kind::kGlide},       {"y", "j", Kind::kGlide},
    {"r2", "r", Kind::kCoda},      {"s2", "s", Kind::kCoda},
};

// Also takes off the carriage return of a CRLF line. The casts are needed because isspace is
// undefined for negative char values.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The digit 2 is let in for "r2" and "s2". A hyphen is not a name character, so ReadPairs can use
// it as a separator.
bool IsNameChar(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '2' || c == '_' || c == '@'; }

}  // namespace

bool IsVowel(const Phoneme& p) { return p.kind == Kind::kVowel; }
// Affricates count as stops here, though they keep a kind of their own.
bool IsStop(const Phoneme& p) { return p.kind == Kind::kStop || p.kind == Kind::kAffricate; }

// Only the first column of the file is used; the spelling and kind come from kKnown. The result
// has each name once, in file order. On false the inventory may be partly filled.
bool ReadInventory(const std::string& path, std::vector<Phoneme>& inventory, std::string& why) {
  inventory.clear();
  std::ifstream in(path);
  if (!in) {
    why = path + ": cannot be read";
    return false;
  }
  int line_no = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_no;
    if (line.empty() || line[0] == '#') continue;
    // Without a tab, find gives npos and substr takes the whole line, so a bare list of names
    // works too.
    const std::string name = Trim(line.substr(0, line.find('\t')));
    // Passes over the column heading as well as lines with an empty first column.
    if (name.empty() || name == "name") continue;
    const Known* known = nullptr;
    for (const Known& k : kKnown)
      if (name == k.name) known = &k;
    if (!known) {
      why = path + ":" + std::to_string(line_no) + ": the builder does not know how to say \"" + name + "\"";
      return false;
    }
    // A repeated name is dropped without an error and the first one stays.
    if (FindPhoneme(inventory, name)) continue;
    inventory.push_back({known->name, known->espeak, known->kind});
  }
  // MakeCarrier uses the pause without a null test, and SelectDiphones puts "y" before every
  // phoneme, so neither may be missing.
  if (!FindPhoneme(inventory, "_") || !FindPhoneme(inventory, "y")) {
    why = path + ": the inventory lacks the pause \"_\" or the glide \"y\" the fillers need";
    return false;
  }
  return true;
}

// The pointer goes into the vector itself: adding to or clearing the inventory can leave it
// dangling, along with those a Carrier keeps.
const Phoneme* FindPhoneme(const std::vector<Phoneme>& inventory, const std::string& name) {
  for (const Phoneme& p : inventory)
    if (p.name == name) return &p;
  return nullptr;
}

// Adds to pairs without clearing it first. Repeats are kept here and drop out later in
// SelectDiphones.
bool ReadPairs(const std::string& path, const std::vector<Phoneme>& inventory, std::vector<Pair>& pairs,
               std::string& why) {
  std::ifstream in(path);
  if (!in) {
    why = path + ": cannot be read";
    return false;
  }
  int line_no = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_no;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    // Reads a name, skips whatever separates, and reads a second name: "a-p" and "a p" both give a
    // and p, and anything after that is ignored. A line with one name leaves second empty, which
    // the lookup below refuses.
    std::size_t i = 0;
    std::string first, second;
    while (i < line.size() && IsNameChar(line[i])) first += line[i++];
    while (i < line.size() && !IsNameChar(line[i])) ++i;
    while (i < line.size() && IsNameChar(line[i])) second += line[i++];
    if (!FindPhoneme(inventory, first) || !FindPhoneme(inventory, second)) {
      why = path + ":" + std::to_string(line_no) + ": not a pair of the inventory's phonemes: " + line;
      return false;
    }
    pairs.emplace_back(first, second);
  }
  return true;
}

// The set removes repeats and sorts by name, so the order of the list file does not matter. An
// inventory of "_", "a" and "y" with nothing listed makes nine insertions but seven pairs, since
// "_"-"_" and "y"-"_" each come up twice.
std::vector<Pair> SelectDiphones(const std::vector<Phoneme>& inventory, const std::vector<Pair>& listed) {
  std::set<Pair> chosen(listed.begin(), listed.end());
  for (const Phoneme& p : inventory) {
    chosen.insert({"_", p.name});
    chosen.insert({p.name, "_"});
    chosen.insert({"y", p.name});
  }
  return {chosen.begin(), chosen.end()};
}

// For p and a the carrier is "[[_:|'a|p|'a|_:]]" and first is 2. For a and the pause it is
// "[[_:|'a|_:]]" and first is 1, the closing pause being the second phoneme itself.
Carrier MakeCarrier(const std::vector<Phoneme>& inventory, const Phoneme& first, const Phoneme& second) {
  const Phoneme* pause = FindPhoneme(inventory, "_");
  const Phoneme* a = FindPhoneme(inventory, "a");
  Carrier c;
  auto add = [&c](const Phoneme* p) {
    c.espeak.push_back(p->espeak);
    c.what.push_back(p);
  };
  add(pause);
  if (first.kind != Kind::kPause) {
    // A consonant, glide or coda is said after a vowel.
    if (!IsVowel(first) && a) add(a);
    // Taken just before the phoneme is added, so it is its index in both espeak and what; the
    // second phoneme always follows at the next index.
    c.first = c.espeak.size();
    add(&first);
  }
  add(&second);
  if (second.kind != Kind::kPause) {
    // A consonant or glide that would begin a syllable is said before a vowel;
    // a coda and a vowel end the word.
    if (!IsVowel(second) && second.kind != Kind::kCoda && a) add(a);
    add(pause);
  }
  c.text = "[[";
  // The bar keeps neighbours apart: t and S written together would be read as the affricate tS.
  // The quote stresses each vowel, including the added ones.
  for (std::size_t i = 0; i < c.espeak.size(); ++i) {
    if (i) c.text += '|';
    if (IsVowel(*c.what[i])) c.text += '\'';
    c.text += c.espeak[i];
  }
  c.text += "]]";
  return c;
}

}  // namespace marelabuild
