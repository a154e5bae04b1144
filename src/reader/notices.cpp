// What the reader says about what happened to the file and the show, besides the
// slides: a damaged file read in part, a conversion under way, a slide number
// that names no slide, a show with no visible slide, a looping show starting
// again, a missing sound device.
// All of it only with AVISOS=SIM, but that the slides stopped being shown on
// screen: the presenter must know that the audience sees nothing.
#include <string>

#include "automation/late_bound.h"
#include "console/txcrt.h"
#include "platform/cp1252.h"
#include "platform/cp1252_literal.h"
#include "platform/trace.h"
#include "reader/kelbris.h"
#include "sound/audio_device.h"
#include "speech/txwin.h"

using namespace platform::literals;

namespace kelbris {

namespace {

// The first argument of an event, as an integer (0 when there is none).
std::int32_t FirstArgument(const automation::Variant& params) {
  const automation::SafeArray& array = params.AsArray();
  if (array.UpperBound() < array.LowerBound()) return 0;
  return array.At(array.LowerBound()).AsInteger();
}

}  // namespace

void AnnounceDamage(const automation::Variant& presentation) {
  if (!State().Options.notices) return;
  if (!automation::Get(presentation, "Damaged").AsBool()) return;
  Announce("PPDANIF", 1);
  txwin::WaitWhileSpeechBusy();
}

void AnnounceNoVisibleSlide() {
  ReaderState& s = State();
  if (!s.Options.notices || !s.EndOfShow || s.SlideShown) return;
  Announce("PPSEMSLD", 1);
  txwin::WaitWhileSpeechBusy();
}

bool HandleNoticeEvent(const std::string& name, const automation::Variant& params) {
  ReaderState& s = State();
  if (HandleDisplayLost(name, params)) return true;
  if (name == "PresentationConverting") {
    if (!s.Options.notices) return true;
    // The announcement when LibreOffice starts, then a tick a second while it works
    // (none while the announcement is still being spoken).
    if (FirstArgument(params) == 0) {
      Announce("PPCONV", 1);
    } else if (!txwin::SpeechBusy()) {
      txwin::Click();
    }
    return true;
  }
  if (name == "SlideShowNoSuchSlide") {
    if (!s.Options.notices) return true;
    // Heard at once: the line being read stops, as for any other key.
    s.ItemQueue.push_front("MSG:" + std::string("Não existe o sláide "_cp1252) +
                           std::to_string(FirstArgument(params)));
    TxCrt::PushKey(0);
    return true;
  }
  return false;
}

namespace {

// Why the slides are not shown on screen (SlideShowDisplayLost's reason).
std::string DisplayLostText(std::int32_t reason) {
  switch (reason) {
    case 1: return std::string("Não há tela para mostrar os sláides; a leitura continua sem mostrá-los"_cp1252);
    case 2: return std::string("O LibreOffice não está instalado; a leitura continua sem mostrar os sláides"_cp1252);
    case 3: return std::string("O LibreOffice não iniciou; a leitura continua sem mostrar os sláides"_cp1252);
    default: return std::string("O LibreOffice parou; a leitura continua sem mostrar os sláides"_cp1252);
  }
}

}  // namespace

bool HandleDisplayLost(const std::string& name, const automation::Variant& params) {
  if (name != "SlideShowDisplayLost") return false;
  ReaderState& s = State();
  const std::string text = DisplayLostText(FirstArgument(params));
  if (s.SlideShown && !s.EndOfShow) {
    // During the show: heard at once, then the slide goes on; held until heard,
    // for a new slide may come before (its handling empties the queue).
    s.ScreenNotice = "MSG:" + text;
    s.ItemQueue.push_front(s.ScreenNotice);
    TxCrt::PushKey(0);
  } else {
    // Before the first slide (whose arrival empties the queue): said now.
    txwin::WriteLineAndSpeak(text);
    txwin::WaitWhileSpeechBusy();
  }
  return true;
}

void QueueRestartNotice(const automation::Variant& view) {
  ReaderState& s = State();
  if (!s.Options.notices || !automation::Get(view, "Restarted").AsBool()) return;
  s.ItemQueue.push_back("MSG:" + std::string("Voltando ao primeiro sláide"_cp1252));
}

void ShowSoundProblem() {
  const std::string& problem = sound::AudioStartProblem();
  if (!State().Options.notices || problem.empty()) return;
  // Written at once, for a sighted person nearby: without a device nothing is heard.
  const std::string text = platform::Utf8ToCp1252(problem);
  platform::Trace("notice", text);
  TxCrt::WriteToConsole(text);
  TxCrt::WriteToConsole("\r\n");
}

}  // namespace kelbris
