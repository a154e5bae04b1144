// The voice's inventory, read from the authored tables under data/voice/:
// the units of the diphone sets (phonemes.tsv: vowels, onsets, units of their
// own, each with the speaker's phoneme string) and the recordings spoken from
// text (characters.tsv, words.tsv, prompts.tsv: a file name and what it says).
#pragma once
#include <string>
#include <vector>

namespace voicebuild {

struct UnitSource {
  std::string name;      // "$KA"
  std::string phonemes;  // the speaker's phoneme string, "ka"
  bool stop = false;     // begins with a stop: keep its closure
  bool voiced = false;   // holds a vowel or glide: its loudness is matched
};

struct RecordingSource {
  std::string name;  // file name without ".wav": "_65", "_um", "_DEL"
  std::string text;  // UTF-8 text, or "[[...]]" phonemes
};

// False (and `why` set: file and line) when a table cannot be read or a line is malformed.
bool ReadUnitTable(const std::string& path, std::vector<UnitSource>& units, std::string& why);
// characters.tsv lines are "code<TAB>text" and name "_<code>"; the others "name<TAB>text".
bool ReadRecordingTable(const std::string& path, bool by_code, std::vector<RecordingSource>& out, std::string& why);

}  // namespace voicebuild
