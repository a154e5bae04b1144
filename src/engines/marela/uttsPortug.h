// Portuguese transcription for the Marela voice: turns the intonation lines of
// the text (one per word, punctuation mark or phrase boundary) into phoneme
// lines grouped by word, with the letter-to-sound rules file (".nrl") and the
// exceptions file (".exc") it loads. Texts are CP1252 bytes; words are compared
// in upper case. Failures are results: the loader returns false, a word the
// rules cannot read produces fewer phonemes, nothing throws.
//
// Output lines of TranscribeItems:
//   ";" + intonation line   start of an item ("555|casa")
//   phoneme name            one phoneme of the word; ">" in front marks the first
//                           phoneme written at or after the stressed letter; a
//                           "¨" (168) written by the rules marks the syllable
//                           boundary after the stressed syllable
//   ""                      end of a word
//   "_" + mark              pause for ! ( ) , . : ; ?
//   "__"                    pause at a phrase boundary and at the end of the text
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engines/marela/uttsTexto.h"

namespace uttsPortug {

// Field limits of a rule and of the exceptions dictionary.
inline constexpr std::size_t kContextLimit = 5;    // left and right context
inline constexpr std::size_t kTargetLimit = 5;
inline constexpr std::size_t kOutputLimit = 20;    // kept from the file
inline constexpr std::size_t kOutputUsed = 11;     // written by a rule
inline constexpr std::size_t kMaxExceptions = 15000;
inline constexpr std::size_t kMaxLine = 255;

// A stress position meaning "no stressed letter" for TranscribeWord.
inline constexpr std::size_t kNoStress = 0;

// Loads the rules file and then, only if it could be read, the exceptions file.
// Empties the exceptions first and the rule chains as the rules load. Rules lines:
// left(target)right=output|comment, ";" first for a comment line; lines without a
// target are kept out (they could never match). Exceptions lines: WORD=ALIAS,
// upper-cased, at most 15000 entries, no comment lines. True when both files
// could be read.
bool LoadPortugueseRules(const std::string& rules_path, const std::string& exceptions_path);

// Releases every rule and exception.
void FreeTranscriber();

// The phoneme lines of the intonation lines ("555|casa", "555|,", "555|"), ending
// with "__", after the linking pass.
uttsTexto::Lines TranscribeItems(const uttsTexto::Lines& intonation_lines);

// Replaces an upper-case word by its exception alias. A word not found loses its
// final S or M letters one at a time until a stem is found; the letters taken off
// are put back after the stem's alias (TAXIS -> alias of TAXI + "S"). A word with
// no alias is left as it is.
void FindAlias(std::string& word);

// True for the words spoken without stress: at most two characters, and POR, DAS,
// DOS, COM, NÃO, SIM.
bool IsUnstressedWord(std::string_view word);

// The 1-based position of the letter carrying the stress, or 0 when the word has
// no vowel: the last accented vowel, else the vowel the ending points to (casa ->
// 2, papel -> 4, lingua -> 2, rua -> 2; "gu"/"qu" before a vowel are no vowel).
std::size_t FindStressPosition(std::string_view word);

// Appends the phoneme lines of an upper-case word, the rules applied from its
// first letter on, and the empty line that ends the word. `stress` is the 1-based
// stressed letter (kNoStress for none): the first phoneme written by a rule that
// starts at or after it gets a ">" in front. A letter no rule matches is dropped.
void TranscribeWord(std::string_view word, std::size_t stress, uttsTexto::Lines& out);

// Appends "_" + c for the pause marks ! ( ) , . : ; ? and nothing for any other
// character.
void PunctuationPause(char c, uttsTexto::Lines& out);

// Links words: a word ending in "r2" or "s2" followed by a word whose first
// phoneme begins with a vowel or semivowel (a e i o u w y) gets "r" or "z"
// instead. Stress and syllable marks in front of the phonemes are kept.
void ApplyLinking(uttsTexto::Lines& lines);

}  // namespace uttsPortug
