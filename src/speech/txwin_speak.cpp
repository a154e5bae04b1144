// Speaking text: the busy test and the stop that every speaking loop uses, and
// SpeakText, which hands text to an outside engine or reads it with the built-in
// synthesizer by playing the line's plan (txwin_plan.h).
#include <string>
#include <vector>

#include "console/txcrt.h"
#include "engines/txsapglb.h"
#include "platform/cp1252_literal.h"
#include "platform/message_queue.h"
#include "platform/trace.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "speech/txwin_internal.h"
#include "speech/txwin_plan.h"
#include "synth/txinter.h"
#include "synth/txlenum.h"
#include "synth/txtradut.h"

namespace txwin {
using namespace detail;

namespace {

// Translates and speaks a piece of a word run. Blanks alone make no sound: they
// are not traced as speech.
void SpeakWordPiece(std::string_view piece) {
  if (piece.find_first_not_of(' ') != std::string_view::npos) platform::Trace("speak", piece);
  std::string phonemes;
  txTradut::TranslateToPhonemes(piece, phonemes);
  txinter::SpeakPhonemes(phonemes, 0);
}

void SpeakBuiltIn(std::string_view input, Reading reading) {
  const std::vector<SpeechStep> steps = PlanBuiltInSpeech(input, reading);
  S().speech_stopped = false;
  PlaySteps(steps);
}

// An outside engine that gave up after starting (its service went away or
// stopped answering) is closed once; the user hears why, and the text it did not
// finish, with the built-in voice. True when that happened now.
bool DropFailedEngine() {
  FrontEndState& s = S();
  if (!s.engine_active || !txsapglb::EngineFailed()) return false;
  using namespace platform::literals;
  platform::Trace("engine-failed", std::to_string(s.chosen_engine_type));
  s.engine_active = false;
  txsapglb::EngineClose();
  ReportEngineFallback("O sintetizador externo parou de responder"_cp1252);
  std::string unfinished;
  unfinished.swap(s.engine_text);
  if (!unfinished.empty() && !TxCrt::KeyWaiting()) SpeakBuiltIn(unfinished, s.engine_reading);
  return true;
}

}  // namespace

void detail::ReportEngineFallback(std::string_view why) {
  using namespace platform::literals;
  std::string notice(why);
  notice += "; a fala continua com a voz da TALIXA."_cp1252;
  TxCrt::WriteToConsole(notice + "\r\n");
  SpeakBuiltIn(notice, Reading::kRunningText);
}

bool SpeechBusy() {
  if (TxCrt::KeyWaiting()) {
    StopSpeech();
    return false;
  }
  if (S().engine_active) {
    const bool busy = txsapglb::EngineBusy(0);
    if (!DropFailedEngine()) return txwav::WaveBusy() || busy;
  }
  return txwav::WaveBusy();
}

void WaitWhileSpeechBusy() { platform::msgq::WaitWhile(SpeechBusy); }

void StopSpeech() {
  FrontEndState& s = S();
  txwav::StopWave();
  s.speech_stopped = true;
  if (s.engine_active && (txsapglb::EngineBusy(0) || s.chosen_engine_type == 3)) txsapglb::EngineSilence();
  if (TxCrt::ConsoleWindow())
    platform::msgq::PostMessage(TxCrt::ConsoleWindow(), platform::WM_SPEECH_STOPPED, 0, 0);
}

namespace {

// SpeakText, with the line's UTF-8 form for an engine that takes it (empty: none).
void SpeakEitherForm(std::string_view text, std::string_view utf8_text, Reading reading) {
  // What the console needs the person to hear (its terminal is too small to show
  // the whole screen) is said first, once.
  if (const std::string notice = TxCrt::TakeSpokenNotice(); !notice.empty()) SpeakText(notice);
  FrontEndState& s = S();
  if (s.engine_active) {
    WaitWhileSpeechBusy();
    if (!s.engine_active) {  // the engine gave up while the earlier text was spoken
      SpeakBuiltIn(text, reading);
      return;
    }
    if (!TxCrt::KeyWaiting()) {
      s.engine_text.assign(text);
      s.engine_reading = reading;
      if (!utf8_text.empty() && txsapglb::EngineTakesUnicode()) {
        platform::TraceUtf8("engine", utf8_text);
        txsapglb::EngineSpeakUnicode(std::string(utf8_text));
      } else {
        platform::Trace("engine", text);
        if (reading == Reading::kAsWritten) txsapglb::EngineSpeakAsWritten(s.engine_text);
        else txsapglb::EngineSpeak(s.engine_text);
      }
      s.wait_armed = true;
      DropFailedEngine();  // speaks this text with the built-in voice if the engine gave up on it
    }
    return;
  }
  SpeakBuiltIn(text, reading);
}

}  // namespace

void SpeakText(std::string_view text, Reading reading) { SpeakEitherForm(text, {}, reading); }

void SpeakUnicode(std::string_view cp1252_text, std::string_view utf8_text) {
  SpeakEitherForm(cp1252_text, utf8_text, Reading::kRunningText);
}

void detail::PlaySteps(const std::vector<SpeechStep>& steps) {
  FrontEndState& s = S();
  bool skipping = false;  // a key cut the run short: on to the next run
  for (const SpeechStep& step : steps) {
    if (step.kind == StepKind::kKeyCheck) {
      if (s.speech_stopped) return;
      if (TxCrt::KeyWaiting()) {
        StopSpeech();
        return;
      }
      skipping = false;
      continue;
    }
    if (skipping || (step.unless_key && TxCrt::KeyWaiting())) {
      skipping = true;
      continue;
    }
    if (step.after_sound) WaitWhileSpeechBusy();
    switch (step.kind) {
      case StepKind::kWords:
        SpeakWordPiece(step.text);
        break;
      case StepKind::kNumber:
        platform::Trace("number", step.text);
        txlenum::SpeakWordRecordings(step.text, 0);
        break;
      case StepKind::kPrompt:
        PlayPrompt(step.text);
        break;
      case StepKind::kChar:
        PlayCharSound(step.code);
        break;
      case StepKind::kPause:
        PauseUnlessKey(step.ms);
        break;
      case StepKind::kClick:
        Click();
        break;
      case StepKind::kKeyCheck:
        break;
    }
  }
}

void SpeakPunctuation(std::string_view text) {
  std::vector<SpeechStep> steps;
  PlanPunctuation(text, steps);
  PlaySteps(steps);
}

void PauseUnlessKey(std::int32_t milliseconds) {
  if (milliseconds >= 50) platform::Trace("pause", std::to_string(milliseconds));
  for (std::int32_t n = milliseconds / 50; n > 0; --n)
    if (!TxCrt::KeyWaiting()) TxCrt::SleepAndPump(50);
}

void SpellText(std::string_view text) {
  for (char c : text) {
    if (TxCrt::KeyWaiting()) return;
    PlayCharSound(static_cast<std::uint8_t>(c));
  }
}

std::string UpperText(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    const auto c = static_cast<std::uint8_t>(ch);
    if ((c >= 'a' && c <= 'z') || c > 223) ch = static_cast<char>(c - 32);
  }
  return out;
}

void WriteAndSpeak(std::string_view text) {
  TxCrt::WriteToConsole(text);
  TxCrt::KeyWaiting();
  SpeakText(text);
}

void WriteLineAndSpeak(std::string_view text) {
  WriteAndSpeak(text);
  TxCrt::WriteToConsole("\r\n");
}

void WriteLineAndSpeakUnicode(std::string_view cp1252_text, std::string_view utf8_text) {
  TxCrt::WriteToConsole(cp1252_text);
  TxCrt::KeyWaiting();
  SpeakUnicode(cp1252_text, utf8_text);
  TxCrt::WriteToConsole("\r\n");
}

}  // namespace txwin
