// txlenum: numbers in Portuguese words, and speaking a word list by joining the
// recordings of its words (LettersDir + "_" + word + ".wav", name cut to 8).
//
// The choice of recordings is kept apart from playing them: WordRecordingNames
// says which files a word list needs, SpeakWordRecordings reads and plays them
// through txinter's playing seam.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace txlenum {

// Words of a group of three digit characters (hundreds, tens, units), 0-999;
// "000" is empty. `inner_e`, when given, tells whether " e " went inside.
std::string ConvertGroup(std::string_view digits, bool* inner_e = nullptr);

// Group i (0 trillions .. 4 units) of a 15-digit text, with its scale word
// ("milhão ", "mil " ...) for groups 0-3 when not "000"; the thousands group
// "001" is "mil " alone.
std::string ConvertScaledGroup(std::string_view digits15, int group);

// The Portuguese words of n (CP1252). "e " goes before the last non-empty group
// when an earlier group is not empty and that group is below 100 or a whole
// number of hundreds: 1021 "mil e vinte e um", 1205 "mil duzentos e cinco".
void NumberToWords(std::uint32_t n, std::string& out);
std::string NumberToWords(std::uint32_t n);

// The recording names ("_" + word, cut to 8) a word list is spoken with, in order:
// "ã"/"õ" folded, "dezessete" as "_dezeset", and with `feminine` 1 a last word
// "um"/"dois" as "_uma"/"_duas".
std::vector<std::string> WordRecordingNames(std::string_view text, std::uint8_t feminine);

// Plays the recordings of the words in order, joined in buffers of at most 30000
// samples; missing or too short (under 44 bytes) recordings are skipped; a
// recording over 30000 samples is played in pieces.
void SpeakWordRecordings(std::string_view text, std::uint8_t feminine);

}  // namespace txlenum
