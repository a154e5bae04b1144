// How the built-in voice reads running text: the pause marks ( ) , . : ; by
// their pause alone or by their names (PONTUACAO), and the text normalised for
// speech or as written (NORMALIZAR). Tools that read a text character-true (the
// line editor, the screen review) ask for Reading::kAsWritten and get the
// names and the text as written whatever the settings.
#include <string>
#include <vector>

#include "engines/marela/txfonaro.h"
#include "engines/marela/uttsEtapas.h"
#include "engines/marela/uttsNormaliza.h"
#include "speech/txwin.h"
#include "speech/txwin_internal.h"
#include "speech/txwin_plan.h"

namespace txwin {
using namespace detail;

namespace {

// A setting that is on unless it begins with "N".
bool OnUnlessN(const std::string& value) { return value.empty() || (value[0] != 'N' && value[0] != 'n'); }

}  // namespace

// PONTUACAO: PAUSA (the default) or NOMES; NORMALIZAR: SIM (the default) or NAO.
// Normalising expands the abbreviations of the Marela voice's file ([MARELATTS]
// DIR and BASE), so that both voices expand the same ones; without that file it
// goes on without abbreviations.
void detail::ReadReadingSettings() {
  FrontEndState& s = S();
  s.marks_as_pauses = OnUnlessN(ReadSuiteSetting("TRADUTOR", "PONTUACAO"));
  s.normalize = OnUnlessN(ReadSuiteSetting("TRADUTOR", "NORMALIZAR"));
  s.abbreviations = {};
  if (s.normalize) {
    const txfonaro::MarelaSettings& marela = txfonaro::Settings();
    uttsPreproc::ReadAbbreviations(uttsEtapas::DataFilesIn(marela.directory, marela.stem).abbreviations,
                                   s.abbreviations);
  }
}

std::string detail::TextToRead(std::string_view text, Reading reading) {
  const FrontEndState& s = S();
  if (reading == Reading::kRunningText && s.normalize) return uttsNormaliza::NormalizeForSpeech(text, s.abbreviations);
  return std::string(text);
}

// Where the mark parts the text it gives its pause alone. A "," or "." glued to
// what follows ("1.5", "casa.com", "12,50") parts nothing and keeps its name, as
// written; a "." before another "." belongs to an ellipsis, whose last dot gives
// the pause. The pause waits for what is playing to end; a key waiting skips it.
void detail::PlanPauseMark(std::string_view text, std::vector<SpeechStep>& steps) {
  if (text.empty()) return;
  const FrontEndState& s = S();
  const char m = text[0];
  const char next = text.size() > 1 ? text[1] : ' ';
  const bool parts = next == ' ' || static_cast<std::uint8_t>(next) < 32;
  SpeechStep pause;
  pause.kind = StepKind::kPause;
  pause.unless_key = true;
  pause.after_sound = true;
  if (m == '(' || m == ')' || m == ':' || m == ';') {
    pause.ms = s.colon_pause;
  } else if (m == '.' && next == '.') {
    return;
  } else if (!parts) {
    PlanPunctuation(text, steps);
    return;
  } else {
    pause.ms = m == ',' ? s.comma_pause : s.period_pause;
  }
  steps.push_back(pause);
}

void LoadReadingSettings() { ReadReadingSettings(); }
bool MarksAsPauses() { return S().marks_as_pauses; }
bool Normalizing() { return S().normalize; }

}  // namespace txwin
