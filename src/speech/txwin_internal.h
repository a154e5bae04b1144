// The speech front end's state, shared by the files of the unit only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engines/marela/uttsPreproc.h"
#include "speech/txwin.h"
#include "speech/txwin_plan.h"

namespace txwin::detail {

struct FrontEndState {
  std::int32_t speech_speed = 0;
  bool engine_active = false;
  std::int32_t chosen_engine_type = 4;
  std::string engine_text;  // the last text handed to the outside engine
  Reading engine_reading = Reading::kRunningText;  // how the built-in voice reads it if it must finish it
  bool wait_armed = true;
  bool speech_stopped = false;
  std::string prompt_dir;
  std::string shared_prompt_dir;
  std::int32_t period_pause = 0;
  std::int32_t comma_pause = 0;
  std::int32_t colon_pause = 0;
  // [TRADUTOR] PONTUACAO and NORMALIZAR, read by InitSpeech; until then running
  // text is read as the design reads it (names of marks, no normalisation).
  bool marks_as_pauses = false;
  bool normalize = false;
  uttsPreproc::AbbreviationTable abbreviations;  // for normalising, read by InitSpeech
  std::uint8_t click[44 + 256] = {};  // the Click image; samples set at unit start
};

FrontEndState& S();

// How running text is read (txwin_reading): the [TRADUTOR] settings PONTUACAO
// and NORMALIZAR, read by InitSpeech with the abbreviations normalising expands.
void ReadReadingSettings();
// The text the built-in voice reads: normalised for speech when it is running
// text and NORMALIZAR is on, else the text as it is.
std::string TextToRead(std::string_view text, Reading reading);
// The steps of a pause mark of running text read with PONTUACAO=PAUSA (text
// begins with it), and of a mark read by its name and pause (SpeakPunctuation).
void PlanPauseMark(std::string_view text, std::vector<SpeechStep>& steps);
void PlanPunctuation(std::string_view text, std::vector<SpeechStep>& steps);
// Plays a plan (PlanBuiltInSpeech): each step in turn, as SpeechStep says; at a
// run's start a key waiting stops the speech (StopSpeech), and so does speech
// already stopped.
void PlaySteps(const std::vector<SpeechStep>& steps);

// Tells the user, on the console and with the built-in voice, that the outside
// engine is not speaking (`why`, CP1252) and that the built-in voice goes on.
void ReportEngineFallback(std::string_view why);

}  // namespace txwin::detail
