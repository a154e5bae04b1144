// Prosody of the Marela voice: the prosody configuration (phoneme durations, key
// words, intonation patterns, pitch levels) and the list of the diphones the
// synthesizer's database holds, and the two pipeline stages around the
// transcription: before it, the text is cut into classed items and each item gets
// a three-digit intonation pattern; after it, the phoneme lines get durations,
// pitch targets and filler phonemes, ready for the diphone synthesizer.
//
// Texts are CP1252 bytes. Failures are results: the loaders return false and show
// what is wrong through the message box hook; the stages never fail.
#pragma once

#include <string>
#include <string_view>

#include "engines/marela/uttsTexto.h"

namespace uttsProsodia {

using uttsTexto::Lines;

// Capacities of the tables. A configuration file with more entries keeps the first
// ones in file order and ignores the rest without a message.
inline constexpr std::size_t kMaxDurations = 100;
inline constexpr std::size_t kMaxKeyWords = 1000;
inline constexpr std::size_t kMaxPatterns = 300;
// Data files are read up to this many bytes (real files are a few kilobytes); a
// longer file is taken as cut there. Lines are cut to kMaxLineLength bytes.
inline constexpr std::size_t kMaxFileBytes = 4u << 20;
inline constexpr std::size_t kMaxLineLength = 255;
// At most this many diphones are kept from the diphone list (a database holds a
// few thousand).
inline constexpr std::size_t kMaxDiphones = 65536;

// A key word (upper case) and its class code (two characters, upper case).
struct TChave {
  std::string word;
  std::string code;
};

// An intonation pattern entry: the classes of the previous, this and the next
// item (each at most three characters; empty matches any class) and the pattern
// (exactly three characters).
struct TProsodia {
  std::string previous;
  std::string self;
  std::string next;
  std::string pattern;
};

// ---- Unit state -----------------------------------------------------------------

// Back to the start state: all tables and the diphone list empty, BaseHertz 230,
// every pitch level 0, previous phoneme "_", current phoneme empty, and the
// default message box. For start-up and tests.
void ResetProsodia();

// ---- Messages -------------------------------------------------------------------

// Where the loader's messages go: a modal message box that shows the CP1252 text
// and returns when the user has closed it. nullptr restores the default, which
// writes the text (as UTF-8) and a line end to standard error.
using MessageBox = void (*)(const std::string& cp1252_text);
void SetMessageBox(MessageBox box);

// ---- Loading --------------------------------------------------------------------

// Loads the prosody configuration file (sections "[DURAÇÃO]", "[CHAVES]",
// "[PROSÓDIA]", in any order), emptying the tables first and setting BaseHertz to
// 230. Shows a message and returns false when the file cannot be read, a section
// is missing, or a duration, key-word or pattern line has no "=". Shows a message
// and goes on when a duration is not a whole number from 0 to 10000 (the phoneme
// gets 100 ms), a class code is shorter than two characters (the entry is
// skipped), a pattern is not three characters (it is cut, or filled up with "5"),
// "HERTZ=" is not a whole number from 1 to 1000 (BaseHertz keeps its value) or
// "TABHERTZ=" is not ten whole numbers from 0 to 1000 (the good leading values
// are taken, the other levels keep theirs).
bool LoadProsodyConfig(const std::string& path);

// Loads the diphone list file: one diphone per line, first phoneme name, separator
// characters, second phoneme name; lines beginning with "!", "*" or ";" and lines
// without two names are dropped. Stored as "first-second", sorted ignoring case.
// The list is emptied first. False, with no message, when the file cannot be
// read.
bool LoadDiphoneList(const std::string& path);

// Discards the diphone list.
void FreeDiphoneList();

// ---- Pipeline stages ------------------------------------------------------------

// Cuts the preprocessed text into items: "[--]" first; then for every token
// "[" + class + "]" + token, the class being the key word's code, "XX" for other
// words and the mark twice for punctuation (".-" with text "." for two or more
// dots); "[--]" after every item that begins with "!", "." or "?". Linear in the
// text's length.
Lines SplitIntoItems(std::string_view text);

// For each item the pattern of the first intonation entry matching the classes of
// the previous, this and the next item ("555" when none matches or when
// use_patterns is false); a leading "?" is replaced by the last digit of the
// previous item's pattern. Lines: pattern + "|" + the item's text.
Lines AssignIntonation(const Lines& items, bool use_patterns);

// Turns the transcription's phoneme lines into synthesizer lines: name, duration
// in ms and up to one pitch target "position pitch"; pauses "_ ms"; comments
// ";" + the item's text for word starts; empty lines between words; "_ 50" or
// "y 50" before a phoneme whose diphone with the previous one the database lacks.
// The previous phoneme is reset to "_" first. Durations are truncated to whole
// ms and kept within 0..100000; a pitch below 1 Hz gives no target.
Lines ComputeProsody(const Lines& lines, double duration_factor, double pitch_factor);

// ---- Inner operations (exposed for the stages' tests) ---------------------------

// The next token of the text from `pos` on (blanks and control characters
// skipped), with `pos` moved past it: a run of letters, ".-" for two or more
// dots, or any other character twice. Empty at the end of the text.
std::string NextToken(std::string_view text, std::size_t& pos);

// The class code of a word (compared in upper case) by halving the sorted
// key-word table; the first entry in file order among equal words; empty when
// the word is not a key word.
std::string FindKeyCode(std::string_view word);

// The duration in ms of the first DurationTable entry whose name equals `name`
// exactly; 100 when there is none.
int PhonemeDuration(std::string_view name);
// True when the duration table has an entry named `name`.
bool HasPhonemeDuration(std::string_view name);

// Word state of the phoneme walk: 0 before the item's first phoneme, 1 after it,
// 2 at the first phoneme of the stressed syllable, 3 after it.
struct PitchState {
  std::string pattern = "555";
  int word_state = 0;
};

// The pitch target for a phoneme line, " position pitch" to append, or empty:
// state 0 the pattern's first digit at 50 %, state 2 its second at 80 %, state 3
// on the word's last line its third at 50 %. Moves state 0 to 1 and 2 to 3. A
// non-digit pattern character or a level of 0 gives no target.
std::string PitchTarget(PitchState& state, bool last_in_word, double pitch_factor);

// Before `line` is added to `out`: adds the filler ("_ 50" or "y 50") the
// current phoneme needs after the previous one, then, unless the line is empty,
// makes the current phoneme the previous one. Nothing when the current phoneme
// is empty.
void CheckDiphone(const std::string& line, Lines& out);

// True when the diphone list holds `diphone` ("first-second"), ignoring case.
bool HasDiphone(std::string_view diphone);

// ---- Reading the tables ---------------------------------------------------------

int BaseHertz();
// The level for a pattern character, in percent of BaseHertz; 0 for a character
// that is not a digit.
int PitchLevel(char digit);
std::size_t DurationCount();
std::size_t KeyWordCount();
std::size_t PatternCount();
// The entry at `index` in file order; an empty entry past the end.
const TProsodia& Pattern(std::size_t index);
std::size_t DiphoneCount();
// The phonemes that persist between lines and texts.
const std::string& PreviousPhoneme();
const std::string& CurrentPhoneme();
void SetCurrentPhoneme(std::string_view name);
void SetPreviousPhoneme(std::string_view name);

}  // namespace uttsProsodia
