// The Marela voice's text side as one pipeline: its data files loaded in the
// driver's order, and a text taken through the five stages, from raw text to the
// diphone synthesizer's phoneme lines:
//   1 PreprocessText     (uttsPreproc)   numbers, symbols, abbreviations in words
//   2 SplitIntoItems     (uttsProsodia)  words and marks with their classes
//   3 AssignIntonation   (uttsProsodia)  an intonation pattern per item
//   4 TranscribeItems    (uttsPortug)    phoneme lines per word, stress, pauses
//   5 ComputeProsody     (uttsProsodia)  durations, pitch targets, fillers
// With normalisation on, the text first goes through NormalizeForSpeech
// (uttsNormaliza) with the voice's abbreviations; off, the five stages alone.
// Texts are CP1252 bytes.
#pragma once

#include <string>
#include <string_view>

#include "engines/marela/uttsTexto.h"

namespace uttsEtapas {

using uttsTexto::Lines;

// The five data files.
struct DataFiles {
  std::string rules;          // .nrl
  std::string exceptions;     // .exc
  std::string abbreviations;  // .abr
  std::string prosody;        // .pro
  std::string diphones;       // .dfn
};
// directory + stem + each extension ("portug" when the stem is empty).
DataFiles DataFilesIn(const std::string& directory, const std::string& stem = "portug");

// Loads the rules and exceptions, the abbreviations, the prosody configuration
// and the diphone list, in that order, after freeing what was loaded before.
// The empty text when all loaded; otherwise the reason, as the engine reports a
// failed start: "Erro na base de dados de português", "Erro no arquivo de
// abreviaturas" or "Erro no arquivo de prosódia" (the prosody loader shows its
// own message first).
std::string LoadTextData(const DataFiles& files);
// Frees the transcriber and the diphone list.
void FreeTextData();

// The engine's factors from the speech settings: the duration factor
// 0.8 - rate / 15 and the pitch factor (pitch + 11) / 11.
double DurationFactor(int rate);
double PitchFactor(int pitch);

// Whether the text is normalised for speech before stage 1.
enum class Normalization { kOff, kOn };

// What each stage gave, for tools that show the pipeline at work.
struct Stages {
  std::string normalized;  // the text normalisation gave (empty when off)
  std::string preprocessed;
  Lines items;
  Lines intonation;
  Lines phonemes;
};

// The synthesizer lines of a text (stages 1 to 5, after normalisation when
// asked); `stages`, when given, keeps what the first four stages gave.
Lines TextToSynthesizerLines(std::string_view text, double duration_factor, double pitch_factor,
                             Stages* stages = nullptr, Normalization normalization = Normalization::kOff);

}  // namespace uttsEtapas
