// The program's spine: start-up, the choice of the file, the main loop that
// presents the queued items, and the shutdown.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "automation/error.h"
#include "console/txcrt.h"
#include "files/txarq.h"
#include "platform/cp1252.h"
#include "platform/cp1252_literal.h"
#include "platform/fileops.h"
#include "platform/program.h"
#include "platform/trace.h"
#include "reader/kelbris.h"
#include "sound/txwav.h"
#include "speech/txwin.h"

using namespace platform::literals;

namespace kelbris {

namespace {

constexpr std::int32_t kLeadSilenceSamples = 512;

void Write(std::string_view cp1252_text) { TxCrt::WriteToConsole(cp1252_text); }
void WriteLine(std::string_view cp1252_text) {
  Write(cp1252_text);
  Write("\r\n");
}

// Plays the program's prompt when its recording exists; true when it did.
bool PlayPromptIfAny(std::string_view name) {
  if (!txwin::PromptExists(name)) return false;
  txwin::PlayPrompt(name);
  return true;
}

std::string CurrentDirectory() {
  std::string dir(4096, '\0');
  while (getcwd(dir.data(), dir.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    dir.resize(dir.size() * 2);
  }
  dir.resize(std::strlen(dir.c_str()));
  return dir;
}

// The cue of a slide with speaker notes: two short rising tones (about 0.1 s),
// unlike the beep of a title and the click of a line.
void PlayNotesCue() {
  constexpr std::int32_t kRate = 11025;
  constexpr std::int32_t kToneSamples = 550;  // 50 ms each
  constexpr std::int32_t kSamples = 2 * kToneSamples;
  static std::uint8_t image[44 + kSamples];
  for (std::int32_t i = 0; i < kSamples; ++i) {
    const std::int32_t period = i < kToneSamples ? kRate / 660 : kRate / 990;
    const std::int32_t at = i % kToneSamples;
    // A short fade at each tone's ends keeps it from clicking.
    const std::int32_t level = std::min({24, at, kToneSamples - 1 - at});
    image[44 + i] = static_cast<std::uint8_t>(128 + ((i % period) < period / 2 ? level : -level));
  }
  txwin::BuildWaveHeader(image, kSamples, kRate, 8, 1);
  platform::Trace("tone", "anotacoes");
  txwin::PlayBufferAndWait(image);
}

}  // namespace

std::string AnnouncementText(std::string_view name) {
  if (name == "PPNOMARQ") return std::string("Informe o arquivo PPT ou PPS a ler: ");
  if (name == "PPDESIST") return std::string("Desistiu");
  if (name == "PPARQNAO") return std::string("Arquivo inexistente");
  if (name == "PPFIMAPR") return std::string("Fim da apresentação"_cp1252);
  if (name == "PPGRANDE") return std::string("A apresentação é grande demais; parte foi omitida"_cp1252);
  if (name == "PPDANIF") return std::string("O arquivo está danificado; lendo o que foi possível"_cp1252);
  if (name == "PPCONV") return std::string("Convertendo a apresentação..."_cp1252);
  if (name == "PPSEMSLD") return std::string("A apresentação não tem sláides visíveis"_cp1252);
  return std::string(name);
}

void Announce(std::string_view name, std::int32_t line_ends) {
  const std::string text = AnnouncementText(name);
  if (line_ends >= 0) Write(text);
  for (std::int32_t i = 0; i < line_ends; ++i) Write("\r\n");
  if (!PlayPromptIfAny(name)) txwin::SpeakText(text);
}

bool ChoosePresentation(std::string_view argument) {
  ReaderState& s = State();
  TxCrt::SetTextBackground(1);
  WriteLine("KELBRIS - v1.0 alfa");
  TxCrt::SetTextBackground(0);
  WriteLine("");
  if (!argument.empty()) {
    s.PresentationFile = std::string(argument);
  } else {
    Announce("PPNOMARQ", 1);
    s.PresentationFile = txarq::ChooseFile(10, "*.pp*");
    WriteLine(platform::Utf8ToCp1252(s.PresentationFile));
    if (s.PresentationFile.empty()) {
      for (int i = 0; i < 3; ++i) txwin::Beep();
      Announce("PPDESIST", 1);
      return false;
    }
  }
  if (s.PresentationFile.find('/') == std::string::npos)
    s.PresentationFile = CurrentDirectory() + "/" + s.PresentationFile;
  if (platform::IsRegularFile(s.PresentationFile)) return true;
  for (int i = 0; i < 3; ++i) txwin::Beep();
  Announce("PPARQNAO", 2);
  return false;
}

void PlayLeadSilence() {
  txwin::WaitSpeech();
  // The keys that stopped the last item are dropped; one of the reader's own
  // is kept for the caller.
  State().PendingKey = TakeWaitingKeys();
  static std::uint8_t image[44 + kLeadSilenceSamples];
  std::memset(image + 44, 128, kLeadSilenceSamples);
  txwin::BuildWaveHeader(image, kLeadSilenceSamples, 11025, 8, 1);
  txwav::PlayWaveBuffer(image, sizeof image);
  txwin::WaitWhileSpeechBusy();
}

void ClearItems() {
  ReaderState& s = State();
  s.ItemQueue.clear();
  if (!s.ScreenNotice.empty()) s.ItemQueue.push_back(s.ScreenNotice);
}

void ProcessNextItem() {
  ReaderState& s = State();
  if (s.ItemQueue.empty()) return;
  const std::string item = std::move(s.ItemQueue.front());
  s.ItemQueue.pop_front();
  const std::string_view tag = std::string_view(item).substr(0, 4);
  const std::string_view payload = item.size() > 4 ? std::string_view(item).substr(4) : std::string_view();
  PlayLeadSilence();
  const ShowKey key = static_cast<ShowKey>(std::exchange(s.PendingKey, kNoShowKey));
  // The key ends this reading and what it asks for comes instead; after the
  // end of the show it asks nothing, and the end is still heard.
  if (RunShowKey(key)) return;
  platform::Trace("item", Cp1252Form(item));
  if (!s.ScreenNotice.empty() && item == s.ScreenNotice) {
    // Heard now: a clearing while it was being started may have queued it again.
    s.ScreenNotice.clear();
    std::erase(s.ItemQueue, item);
  }
  if (tag == "SLD:") {
    if (!PlayPromptIfAny("PPNOVO")) txwin::SpeakText("Novo sláide"_cp1252);
    WriteLine(std::string(37, '-'));
  } else if (tag == "TIT:") {
    if (!PlayPromptIfAny("PPTIT")) txwin::Beep();
  } else if (tag == "TXT:") {
    if (!PlayPromptIfAny("PPTXT")) txwin::Click();
    txwin::WaitWhileSpeechBusy();
    WriteLineAndSpeakItem(payload);
  } else if (tag == "BLD:") {
    WriteLineAndSpeakItem(payload);
    PlayPromptIfAny("PPBLD");
  } else if (tag == "ALT:") {
    if (s.Options.figure_descriptions && payload.empty()) {
      // A picture described only by its file name.
      PlayPromptIfAny("PPALT");
      txwin::WriteLineAndSpeak("Figura sem descrição"_cp1252);
    } else {
      // "Figura" first, so that a description is not taken for the slide's text.
      if (!PlayPromptIfAny("PPALT") && s.Options.figure_descriptions) txwin::SpeakText("Figura");
      WriteLineAndSpeakItem(payload);
    }
  } else if (tag == "MSG:") {
    txwin::Beep();
    txwin::WriteLineAndSpeak(payload);
  } else if (tag == "ETP:") {
    txwin::Click();
  } else if (tag == "COM:") {
    if (!PlayPromptIfAny("PPANOT")) PlayNotesCue();
  } else if (tag == "ANO:" || tag == "INF:") {
    WriteLineAndSpeakItem(payload);
  } else if (tag == "TEC:") {
    const std::int32_t line = std::atoi(std::string(payload).c_str());
    WriteLine(KeyHelpShown(line));
    txwin::SpeakText(KeyHelpSpoken(line));
  } else if (tag == "FIM:") {
    if (!PlayPromptIfAny("PPFIM")) {
      txwin::Beep();
      txwin::Click();
      txwin::Beep();
      txwin::Click();
      txwin::Beep();
    }
  } else {
    txwin::Click();
    txwin::Click();
  }
}

bool AnswerIdleKeys() {
  if (!TxCrt::KeyWaiting()) return false;
  txwin::SpeechBusy();  // a waiting key silences speech
  const ShowKey key = TakeWaitingKeys();
  return RunShowKey(key);
}

void PresentUntilEndOfShow() {
  ReaderState& s = State();
  for (;;) {
    while (!s.ItemQueue.empty()) ProcessNextItem();
    if (s.EndOfShow) return;
    if (AnswerIdleKeys()) continue;
    ReportReadingEnded();
    TxCrt::SleepAndPump(100);
  }
}

void RunReader(std::string_view argument) {
  ReaderState& s = State();
  const std::string dir = txwin::ReadSuiteSetting("KELBRIS", "DIRKELBRIS");
  txwin::InitSpeech(0, dir);
  s.Options = ReadReadingOptions();
  ShowSoundProblem();
  if (ChoosePresentation(argument)) {
    s.ScreenNotice.clear();
    s.ItemQueue.clear();
    s.BuildTexts.clear();
    s.BuildDescriptions.clear();
    // Lowered before the show starts: a show with no visible slide ends inside
    // its start, and the end must not be forgotten.
    s.EndOfShow = false;
    s.SlideShown = false;
    try {
      StartPowerPoint();
      PresentUntilEndOfShow();
    } catch (const automation::AutomationError& e) {
      s.ScreenNotice.clear();
      s.ItemQueue.clear();
      for (int i = 0; i < 3; ++i) txwin::Beep();
      txwin::WriteLineAndSpeak(std::string("Não foi possível abrir a apresentação: "_cp1252) + e.what());
      platform::SetExitCode(1);
    }
  } else if (!s.PresentationFile.empty()) {
    // A file was named but is not there: scripts see the failure.
    platform::SetExitCode(1);
  }
  QuitPowerPoint();
  TxCrt::SleepAndPump(1000);
  Announce("PPFIMAPR", 1);
  txwin::EndSpeech();
  s.PresentationFile.clear();
  s.PowerPointApp.Reset();
  TxCrt::CloseConsole();
}

}  // namespace kelbris
