// txTradut: the built-in synthesizer's text side. Loads the rules file (context
// rules from letter groups to phoneme units, in 64 chains by first character) and
// the exceptions file (whole words with a replacement spelling), and turns CP1252
// text into the phonetic string the diphone player speaks: bracketed words of
// "/"-separated units, the stressed vowel in upper case.
//
// Errors are results: the loaders return false for a file they cannot open; bad
// lines are cut or skipped, never reported. Translation never fails. The unit is
// not re-entrant: it keeps the current word in its own state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace txTradut {

constexpr int kChainCount = 64;           // chains for the characters 32 (space) to 95 ("_")
constexpr unsigned char kFirstChainChar = 32;
constexpr std::size_t kLeftLimit = 5;     // field limits of a rule
constexpr std::size_t kGroupLimit = 5;
constexpr std::size_t kRightLimit = 5;
constexpr std::size_t kPhonemeLimit = 11;
constexpr std::size_t kMaxExceptions = 15000;
constexpr std::size_t kMaxLineLength = 255;  // longer lines of both files are cut here
constexpr std::size_t kMaxWordLength = 255;  // longer runs of letters are read as several words
constexpr char kUnreadableMark = '\x01';     // stands for a character that cannot be read

// One line of the rules file.
struct Rule {
  std::string left;      // left context, read leftwards from the group
  std::string group;     // grapheme group, in capitals
  std::string right;     // right context
  std::string phonemes;  // output, may be empty
  Rule* next = nullptr;  // next rule of the same chain
};

// One line of the exceptions file: the written word and its replacement spelling.
struct palavra_alias {
  std::string palavra;
  std::string alias;
};

// Unit start and end; the reset empties every table and the word state (tests).
void StartTranslatorUnit();
void EndTranslatorUnit();
void ResetTranslatorForTests();

// Empties the chains (releasing the rules held before), sets ExceptionCount to 0
// and reads the rules file. False when the file cannot be opened. Rules whose
// group is empty or starts outside the chains' range are skipped.
bool LoadRules(const std::string& file_name);

// Reads at most kMaxExceptions entries and sorts them by written word (byte
// order). False when the file cannot be opened.
bool LoadExceptions(const std::string& file_name);

// Releases every rule and empties the 64 chains; the exceptions stay.
void FreeTranslator();

// The whole translation; `out` is emptied first.
void TranslateToPhonemes(std::string_view text, std::string& out);

// The stages, in the order TranslateToPhonemes runs them.
std::string NormaliseText(std::string_view text);
bool NextWord(std::string_view text, std::size_t& position);  // position is 1-based
void LookupException();
void MarkStress();
bool IsSpelledWord();
void SpellWord(std::string& out);
void ApplyRules(std::string& out);

// The word state the stages share.
std::string_view WordBuffer();
int VowelCount();
bool AccentFlag();
// Sets the word state directly, as NextWord would leave it (tests).
void SetWordForTests(std::string_view word, int vowel_count, bool accent_flag);

// The tables.
std::size_t ExceptionCount();
const palavra_alias& ExceptionEntry(std::size_t number);  // 1 to ExceptionCount()
const Rule* RuleChain(unsigned char first_char);         // nullptr outside 32-95 or when empty

// The replacement of a character code from 128 to 255 (empty for other codes).
std::string_view AccentTable(unsigned char code);

// The character classes.
bool IsVowel(unsigned char c);        // A E I O U a e i o u
bool IsConsonant(unsigned char c);    // the other ASCII letters, y and w included
bool IsLetter(unsigned char c);
bool IsAccentMark(unsigned char c);   // " ' ^ ` ~
bool IsWordChar(unsigned char c);     // letters and accent marks
bool IsPauseChar(unsigned char c);    // space ! , . : ; ?
bool IsGOrQ(unsigned char c);
bool IsFrontVowel(unsigned char c);   // E I e i
bool IsBackVowel(unsigned char c);    // A O a o

}  // namespace txTradut
