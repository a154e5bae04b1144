// uttsPreproc: the first stage of the Marela voice's text pipeline. It spells out
// in Brazilian Portuguese words everything in a text that is not an ordinary word
// (numbers, ordinals, symbols, isolated characters, consonant-only words,
// abbreviations) and keeps ordinary words and the punctuation later stages phrase
// by. It also holds the abbreviations table read from the voice's ".abr" file.
//
// Texts are CP1252 bytes. Positions are 0-based byte offsets into the text.
// Failures are results: a loader returns false; no operation throws on bad input,
// and any byte sequence is accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace uttsPreproc {

// One line of the abbreviations file: the key in upper case (empty for a line
// without "=", which never matches) and its expansion as written.
struct TAbreviatura {
  std::string key;
  std::string expansion;
};

// An abbreviations table in file order, with an index from key to the first entry
// holding it so that a lookup costs the same whatever the table's size. The voice
// has one (below); another reader of the same file may keep its own.
struct AbbreviationTable {
  std::vector<TAbreviatura> entries;
  std::unordered_map<std::string, std::size_t> index;
};

// At most this many entries are kept; the entries after them are ignored.
inline constexpr std::size_t kMaxAbbreviations = 1000;
// An expansion longer than this is cut to this many bytes.
inline constexpr std::size_t kMaxExpansion = 999;
// Numbers are read with at most 15 digits of value; further digits start a new
// number.
inline constexpr std::uint64_t kMaxNumberValue = 999'999'999'999'999ULL;

// Reads the abbreviations file: one "KEY=expansion" per line, blanks around both
// parts ignored, the key matched in upper case; empty lines and lines beginning
// with ";" are skipped. Keeps the first kMaxAbbreviations entries in file order;
// control characters inside an expansion become blanks. The table is emptied
// first; false when the file does not exist or cannot be read (the table stays
// empty).
bool LoadAbbreviations(const std::string& path);
// The same reading into a table of the caller's.
bool ReadAbbreviations(const std::string& path, AbbreviationTable& table);
// The expansion of a word in a table of the caller's, as FindAbbreviation.
std::string_view FindAbbreviationIn(const AbbreviationTable& table, std::string_view word);
// The voice's own table.
const AbbreviationTable& VoiceAbbreviations();

// Empties the abbreviations table (unit end, and a reset for tests).
void ClearAbbreviations();

// The abbreviations table in file order.
const std::vector<TAbreviatura>& Abbreviations();

// The expansion of the first entry whose key equals the word in upper case, or
// the empty text when no entry has that key.
std::string_view FindAbbreviation(std::string_view word);

// The whole pipeline step: the text with numbers, symbols, consonant-only words
// and abbreviations spelled out in words. A text of exactly one character is that
// character's name. Tabs and line breaks are dropped.
std::string PreprocessText(std::string_view text);

// The Portuguese name of a character code ("arrôba" for "@", "A agudo" for "á");
// the empty text for codes without a name (controls, 127-160, 221-223, 253-255).
std::string_view CharacterName(unsigned char code);

// Reads the number that starts at `pos` (a digit) and returns its words, leaving
// `pos` after what was read: a run of digits and "-" holding a "-" is spelled digit
// by digit ("traço" for "-"); leading zeros are read "zero "; "." before exactly
// three digits separates thousands; an "º"/"o." or "ª"/"a." ("os."/"as." for the
// plural) after the digits makes an ordinal; otherwise the number is a cardinal.
std::string ReadNumberText(std::string_view text, std::size_t& pos);

// The cardinal words of a value up to kMaxNumberValue (larger values are read as
// that limit): "e" joins the words inside a group, and goes before the last
// non-empty group only when that group is below one hundred or a whole number of
// hundreds ("mil e um", "mil duzentos e cinqüenta", "um milhão e cem mil "); one
// thousand is "mil" wherever it stands. Every scale word ("mil", "milhão", ...)
// keeps a blank after it: 2000 is "dois mil ".
std::string CardinalWords(std::uint64_t value);

// The ordinal words of a value (masculine, or feminine when `feminine`):
// "vigésimo terceiro", "segunda". 0 is "zero"; values of 2000 or more are read as
// cardinals.
std::string OrdinalWords(bool feminine, std::uint64_t value);

// Reads the word that starts at `pos` (a letter; a "-" right after a letter belongs
// to the word) and leaves `pos` after it. A word made only of consonant letters is
// returned spelled (the names of its characters joined without blanks, "www" ->
// "dábliudábliudábliu") unless a "." follows it and it is a known abbreviation.
std::string ReadWord(std::string_view text, std::size_t& pos);

}  // namespace uttsPreproc
