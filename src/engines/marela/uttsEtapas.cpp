// The Marela text side's pipeline: loading its data and running its stages.
#include "engines/marela/uttsEtapas.h"

#include "engines/marela/uttsNormaliza.h"
#include "engines/marela/uttsPortug.h"
#include "engines/marela/uttsPreproc.h"
#include "engines/marela/uttsProsodia.h"
#include "platform/cp1252_literal.h"
#include "platform/fileops.h"

using namespace platform::literals;

namespace uttsEtapas {

// Loads the text side's data files, which share one stem, and runs a text through the stages that
// turn it into synthesizer lines. The loaded data stay inside the stage modules, so LoadTextData
// must succeed before TextToSynthesizerLines is called. Each stage works on the result of the one
// before it, which fixes their order.
DataFiles DataFilesIn(const std::string& directory, const std::string& stem) {
  const std::string base = platform::JoinPath(directory, stem.empty() ? std::string("portug") : stem);
  return {base + ".nrl", base + ".exc", base + ".abr", base + ".pro", base + ".dfn"};
}

// Stops at the first file that fails and leaves the earlier ones loaded; FreeTextData is the
// caller's next step then.
std::string LoadTextData(const DataFiles& files) {
  FreeTextData();
  if (!uttsPortug::LoadPortugueseRules(files.rules, files.exceptions))
    return std::string("Erro na base de dados de português"_cp1252);
  if (!uttsPreproc::LoadAbbreviations(files.abbreviations)) return "Erro no arquivo de abreviaturas";
  if (!uttsProsodia::LoadProsodyConfig(files.prosody)) return std::string("Erro no arquivo de prosódia"_cp1252);
  if (!uttsProsodia::LoadDiphoneList(files.diphones)) return std::string("Erro no arquivo de prosódia"_cp1252);
  return {};
}

void FreeTextData() {
  uttsPortug::FreeTranscriber();
  uttsProsodia::FreeDiphoneList();
}

// Rate 0 gives 0.8 and rate 3 gives 0.6; the factor reaches zero at rate 12.
double DurationFactor(int rate) { return 0.8 - rate / 15.0; }
// Pitch 0 gives 1.0, pitch 11 gives 2.0, and -11 gives zero.
double PitchFactor(int pitch) { return (pitch + 11) / 11.0; }

Lines TextToSynthesizerLines(std::string_view text, double duration_factor, double pitch_factor, Stages* stages,
                             Normalization normalization) {
  std::string normalized;
  if (normalization == Normalization::kOn)
    normalized = uttsNormaliza::NormalizeForSpeech(text, uttsPreproc::VoiceAbbreviations());
  std::string preprocessed =
      uttsPreproc::PreprocessText(normalization == Normalization::kOn ? std::string_view(normalized) : text);
  Lines items = uttsProsodia::SplitIntoItems(preprocessed);
  Lines intonation = uttsProsodia::AssignIntonation(items, true);
  Lines phonemes = uttsPortug::TranscribeItems(intonation);
  Lines synth = uttsProsodia::ComputeProsody(phonemes, duration_factor, pitch_factor);
  // The results are moved out only now, because ComputeProsody still had to read the phonemes.
  if (stages)
    *stages = {std::move(normalized), std::move(preprocessed), std::move(items), std::move(intonation), std::move(phonemes)};
  return synth;
}

}  // namespace uttsEtapas
