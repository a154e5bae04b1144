// The built-in voice's plan for a line: what it plays, in order, when it reads a
// text. The front end plays the plan; the check before presenting measures the
// same plan without sound, so the two cannot drift apart.
//
// The text is cut into runs: zeros and numbers of up to six digits from word
// recordings (a run of seven or more digits, or one with a hyphen, spelled),
// word runs through the translator and the diphones, other characters by their
// recordings, and pauses for punctuation. Running text follows the settings
// (PONTUACAO: the marks ( ) , . : ; by their pause alone or by their names;
// NORMALIZAR: the text normalised for speech first); text read as written says
// every mark's name and is not rewritten.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "speech/txwin.h"

namespace txwin {

enum class StepKind {
  kKeyCheck,  // the start of a run: a key waiting here stops the line
  kWords,     // a piece of a word run (text), translated and spoken by the diphones
  kNumber,    // a number's words (text), played from the word recordings
  kPrompt,    // a shared recording by its name (text): "_zero", "_MENOS"
  kChar,      // a character's recording (code)
  kPause,     // silence of ms milliseconds
  kClick,     // the click that stands for a long row of one sign
};

struct SpeechStep {
  StepKind kind = StepKind::kKeyCheck;
  std::string text;
  std::uint8_t code = 0;
  std::int32_t ms = 0;
  // A key waiting skips this step and the rest of its run (up to the next
  // kKeyCheck): spelling, the pieces of a long word run and the marks stop there.
  bool unless_key = false;
  // Waits until what is playing has ended before this step (the marks' pauses).
  bool after_sound = false;
};

// The plan for `text` (CP1252) read the given way, with the front end's
// settings as InitSpeech (or LoadReadingSettings) read them and the pauses of
// the current speed.
std::vector<SpeechStep> PlanBuiltInSpeech(std::string_view text, Reading reading);

}  // namespace txwin
