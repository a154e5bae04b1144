// Speaking text: the busy test and the stop that every speaking loop uses, and
// SpeakText, which hands text to an outside engine or reads it with the built-in
// synthesizer: zeros and numbers from recorded words, word runs through the
// translator and the diphones, other characters by their recordings and pauses.
#include <string>

#include "console/txcrt.h"
#include "engines/txsapglb.h"
#include "platform/cp1252_literal.h"
#include "platform/message_queue.h"
#include "platform/trace.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "speech/txwin_internal.h"
#include "synth/txinter.h"
#include "synth/txlenum.h"
#include "synth/txtradut.h"

namespace txwin {
using namespace detail;

namespace {

// Word runs go to the translator in pieces of at most this many characters.
constexpr std::size_t kWordPiece = 999;

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
bool IsLetterChar(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }
bool IsWordChar(std::uint8_t c) { return c == ' ' || IsLetterChar(c); }

// Translates and speaks a word run, in pieces cut at a blank where there is one,
// stopping between pieces when a key is waiting.
void SpeakWordRun(std::string_view run) {
  std::string phonemes;
  while (!run.empty()) {
    std::size_t n = run.size();
    if (n > kWordPiece) {
      const std::size_t blank = run.rfind(' ', kWordPiece - 1);
      n = (blank != std::string_view::npos && blank > 0) ? blank + 1 : kWordPiece;
    }
    // Blanks alone make no sound: they are not traced as speech.
    if (run.substr(0, n).find_first_not_of(' ') != std::string_view::npos) platform::Trace("speak", run.substr(0, n));
    txTradut::TranslateToPhonemes(run.substr(0, n), phonemes);
    txinter::SpeakPhonemes(phonemes, 0);
    run.remove_prefix(n);
    if (!run.empty() && TxCrt::KeyWaiting()) return;
  }
}

void SpeakBuiltIn(std::string_view input, Reading reading) {
  FrontEndState& s = S();
  const bool marks_as_pauses = reading == Reading::kRunningText && s.marks_as_pauses;
  std::string text = TextToRead(input, reading);
  text += ' ';
  s.speech_stopped = false;
  std::uint8_t last = ' ';
  int repeats = 0;
  std::size_t pos = 0;  // the text still to read starts here
  auto at = [&](std::size_t i) -> std::uint8_t { return pos + i < text.size() ? static_cast<std::uint8_t>(text[pos + i]) : 0; };
  while (!s.speech_stopped && pos < text.size()) {
    if (TxCrt::KeyWaiting()) {
      StopSpeech();
      break;
    }
    while (pos < text.size() && text[pos] == '0') {
      PlayPrompt("_zero");
      ++pos;
    }
    if (pos >= text.size()) break;
    const std::uint8_t first = at(0);
    if (first >= '1' && first <= '9') {
      std::size_t end = pos;
      bool hyphen = false;
      while (end < text.size() && (IsDigit(static_cast<std::uint8_t>(text[end])) || text[end] == '-')) {
        hyphen |= text[end] == '-';
        ++end;
      }
      const std::string run = text.substr(pos, end - pos);
      pos = end;
      if (hyphen || run.size() >= 7) {
        SpellText(run);
      } else {
        const std::string words = txlenum::NumberToWords(static_cast<std::uint32_t>(std::stoul(run)));
        platform::Trace("number", words);
        txlenum::SpeakWordRecordings(words, 0);
      }
      continue;
    }
    if (IsWordChar(first)) {
      std::size_t end = pos;
      while (end < text.size() && IsWordChar(static_cast<std::uint8_t>(text[end]))) ++end;
      const std::string run = text.substr(pos, end - pos);
      pos = end;
      if (!run.empty()) {
        if (UpperText(run) == "WWW")
          SpellText(run);
        else
          SpeakWordRun(run);
      }
      // A hyphen inside a compound word is silent.
      if (at(0) == '-' && IsLetterChar(at(1))) ++pos;
      continue;
    }
    std::uint8_t c = first;
    if (c == last) {
      if (++repeats > 3) {
        Click();
        c = ' ';
      }
    } else {
      repeats = 0;
      last = c;
    }
    const std::string_view rest(text.data() + pos, text.size() - pos);
    if (first == '-') {
      const std::uint8_t next = rest.size() > 2 ? static_cast<std::uint8_t>(rest[1]) : ' ';
      if (next == ' ' || next == '-')
        SpeakPunctuation(rest);
      else if (IsDigit(next))
        PlayPrompt("_MENOS");
      else
        PlayCharSound('-');
    } else if (rest.substr(0, 3) == "://") {
      SpellText(rest.substr(0, 1));
    } else if (c == '\t' || c == ' ') {
      // silent
    } else if (c == '(' || c == ')' || c == ',' || c == '.' || c == ':' || c == ';') {
      if (marks_as_pauses)
        SpeakPauseMark(rest);
      else
        SpeakPunctuation(rest);
    } else if (!TxCrt::KeyWaiting()) {
      PlayCharSound(c);
    }
    ++pos;
  }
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

void WaitWhileSpeechBusy() {
  while (SpeechBusy()) platform::msgq::WaitMessage();
}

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
        txsapglb::EngineSpeak(s.engine_text);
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

void SpeakPunctuation(std::string_view text) {
  if (text.empty() || TxCrt::KeyWaiting()) return;
  const FrontEndState& s = S();
  WaitWhileSpeechBusy();
  const char m = text[0];
  PlayCharSound(static_cast<std::uint8_t>(m));
  const bool blank_after = text.size() > 1 && text[1] == ' ';
  if (m == '(' || m == ')' || m == ':' || m == ';')
    PauseUnlessKey(s.colon_pause);
  else if ((m == ',' || m == '-') && blank_after)
    PauseUnlessKey(s.comma_pause);
  else if (m == '.' && blank_after)
    PauseUnlessKey(s.period_pause);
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
