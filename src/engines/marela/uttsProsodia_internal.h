// The prosody unit's state, shared by its source files only.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engines/marela/uttsProsodia.h"

namespace uttsProsodia::internal {

struct DurationEntry {
  std::string name;
  int ms = 100;
};

struct State {
  std::vector<DurationEntry> durations;  // file order
  std::vector<TChave> key_words;         // sorted by word (stable: file order among equals)
  std::vector<TProsodia> patterns;       // file order
  int base_hertz = 230;
  std::array<int, 10> pitch_levels{};
  std::vector<std::string> diphones;     // lower case, sorted
  std::string previous_phoneme = "_";
  std::string current_phoneme;
  MessageBox message_box = nullptr;
};

State& Prosodia();

// Shows a message through the installed message box.
void Show(const std::string& cp1252_text);

// The lines of a data file, at most kMaxFileBytes read, each cut to
// kMaxLineLength. False when the file cannot be read.
bool ReadBoundedLines(const std::string& path, Lines& lines);

// A whole number from the trimmed text, within [low, high]; false for anything
// else (empty, signs alone, other characters, out of range).
bool ParseInt(std::string_view text, long low, long high, int& value);

}  // namespace uttsProsodia::internal
