// The Marela voice's phonemes as the database builder sees them: each name of
// the inventory (data/marelatts/phonemes.tsv) with the espeak-ng pt-br phoneme
// that says it and its class; the diphones to record; and the carrier that
// makes espeak-ng say a diphone.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace marelabuild {

enum class Kind { kPause, kVowel, kGlide, kStop, kAffricate, kFricative, kSonorant, kCoda };

struct Phoneme {
  std::string name;    // as the phoneme lines write it: "nh"
  std::string espeak;  // espeak-ng's pt-br phoneme: "n^"
  Kind kind = Kind::kVowel;
};

using Pair = std::pair<std::string, std::string>;

// The inventory's names (the first column of phonemes.tsv, header and "#"
// comments skipped), each given its espeak-ng phoneme and class. False, with
// `why` set, when the file cannot be read or names a phoneme the builder does
// not know how to say.
bool ReadInventory(const std::string& path, std::vector<Phoneme>& inventory, std::string& why);

// The phoneme of that name, or null.
const Phoneme* FindPhoneme(const std::vector<Phoneme>& inventory, const std::string& name);

// Reads the list of pairs the language uses ("a b" or "a-b" a line; blank lines
// and lines beginning with "#" skipped). False, with `why` set, when the file
// cannot be read or a line names a phoneme outside the inventory.
bool ReadPairs(const std::string& path, const std::vector<Phoneme>& inventory, std::vector<Pair>& pairs,
               std::string& why);

// The diphones to record: the listed pairs, and every pair the prosody's fillers
// may make: each phoneme after and before the pause, and after the glide "y".
// Sorted, without repeats.
std::vector<Pair> SelectDiphones(const std::vector<Phoneme>& inventory, const std::vector<Pair>& listed);

// What espeak-ng is given to say a diphone, and where the pair sits in it.
struct Carrier {
  std::string text;                  // "[[_:|'a|t|'a|_:]]"
  std::vector<std::string> espeak;   // the phonemes in order: "_:", "a", "t", "a", "_:"
  std::vector<const Phoneme*> what;  // the same, as inventory entries (context ones too)
  std::size_t first = 0;             // index of the pair's first phoneme
};

// The carrier of first-second: the pair framed by pauses, with a stressed "a"
// before a consonant that begins it and after a consonant that ends it, so that
// both phonemes are said as in a word; every vowel stressed, so that all the
// vowel halves are alike.
Carrier MakeCarrier(const std::vector<Phoneme>& inventory, const Phoneme& first, const Phoneme& second);

bool IsVowel(const Phoneme& p);
bool IsStop(const Phoneme& p);  // stops and affricates: a closure, then a release

}  // namespace marelabuild
