// The check before presenting as a command: open the deck through the
// presentation application, walk it, write the report, and in a terminal show
// and speak it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/late_bound.h"
#include "console/txcrt.h"
#include "platform/command_line.h"
#include "platform/cp1252.h"
#include "platform/fileops.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "presentation/application.h"
#include "reader/check.h"
#include "sound/txwav.h"
#include "speech/txwin.h"

namespace kelbris::check {

using automation::Call;
using automation::Get;
using automation::Variant;

namespace {

constexpr int kNothingFound = 0;
constexpr int kFound = 1;
constexpr int kUnreadable = 3;

[[noreturn]] void Unreadable(const std::string& file, const std::string& why_utf8) {
  std::fprintf(stderr, "kelbris: não foi possível ler %s: %s\n", platform::ValidUtf8(file).c_str(), why_utf8.c_str());
  std::fflush(stderr);
  platform::ExitProgramWithCode(kUnreadable);
}

// Speaking needs a person at a terminal that can show the console.
bool CanSpeak() {
  const char* term = std::getenv("TERM");
  return isatty(0) && isatty(1) && term != nullptr && *term != '\0' && std::string(term) != "dumb";
}

// The console's screen shows each line while it is spoken. A key silences the
// line being spoken and the next one follows; Esc ends the reading.
void ShowAndSpeak(const std::vector<std::string>& lines, const std::string& audio) {
  TxCrt::StartConsoleUnit("terminal");
  txwav::StartSoundUnits(audio.c_str());
  txwin::InitSpeech(0, txwin::ReadSuiteSetting("KELBRIS", "DIRKELBRIS"));
  for (const std::string& line : lines) {
    txwin::WriteLineAndSpeak(SpokenLine(line));
    txwin::WaitWhileSpeechBusy();
    bool escape = false;
    while (TxCrt::KeyWaiting()) escape |= TxCrt::TakeKey() == 27;
    if (escape) break;
  }
  txwin::EndSpeech();
}

}  // namespace

void RunCheck(const std::string& file, bool json, const std::string& audio) {
  if (!platform::IsRegularFile(file)) {
    std::error_code error;
    const bool exists = std::filesystem::exists(file, error);
    Unreadable(file, exists ? "não é um arquivo" : "arquivo inexistente");
  }
  txwin::StartFrontEndUnit();
  Report report;
  report.file = file;
  bool voice = false;
  try {
    const automation::ComPtr<automation::IDispatch> app = presentation::CreatePresentationApplication();
    const Variant deck = Call(Get(Variant(app), "Presentations"), "Open",
                              {Variant(file), Variant(true), Variant(false), Variant(false)});
    voice = StartVoiceForEstimates();
    Report walked = CheckPresentation(deck, voice ? ReadingTime(SpokenSeconds) : ReadingTime());
    walked.file = file;
    report = std::move(walked);
    StopVoiceForEstimates();
    Call(deck, "Close");
    Call(Variant(app), "Quit");
  } catch (const automation::AutomationError& e) {
    Unreadable(file, platform::Cp1252ToUtf8(e.what()));
  }
  const std::vector<std::string> lines = PlainLines(report);
  if (json) {
    std::fputs(JsonReport(report).c_str(), stdout);
  } else {
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  }
  std::fflush(stdout);
  const int status = report.FindingCount() > 0 ? kFound : kNothingFound;
  // The report stays on the terminal once the console's screen is gone. Without
  // the built-in voice speech cannot start: the report is only written.
  if (!json && voice && CanSpeak()) {
    ShowAndSpeak(lines, audio);
    platform::SetExitCode(status);
    TxCrt::CloseConsole();
  }
  platform::ExitProgramWithCode(status);
}

void RunFromCommandLine(const platform::ProgramSpec& program, const platform::CommandLine& line) {
  if (!line.Has("--verificar")) platform::ExitWithUsageError(program, "a opção --formato vale só com --verificar");
  const std::string format = line.Value("--formato", "texto");
  if (format != "texto" && format != "json")
    platform::ExitWithUsageError(program, "formato desconhecido: " + format + " (use texto ou json)");
  if (line.arguments.empty()) platform::ExitWithUsageError(program, "falta o arquivo a verificar");
  if (line.arguments.size() > 1) platform::ExitWithUsageError(program, "argumento a mais: " + line.arguments[1]);
  platform::InitPaths();
  RunCheck(line.arguments[0], format == "json", line.Value("--audio"));
}

}  // namespace kelbris::check
