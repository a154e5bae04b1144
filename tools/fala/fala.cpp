// fala: speaks text with TALIXA as the programs of the suite do. The text comes
// from the arguments, or line by line from standard input (UTF-8); each line is
// written on the console and spoken. The quickest way to hear the voice.
//
//   fala [--audio sdl|null|file:PATH[,fast]] [--console terminal|window|headless] [--] [TEXT...]
//   fala --vozes [TIPO]   lists the voices of an outside engine (the "SERVFALA"
//                         "TIPOSAPI" of the settings, or TIPO): number, name and
//                         language, the number being what "VOZ" takes
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console_backend.h"
#include "console/txcrt.h"
#include "engines/linux_engines.h"
#include "engines/marela/txfonaro.h"
#include "platform/command_line.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/program.h"
#include "sound/txwav.h"
#include "speech/txwin.h"

namespace {

// Reads standard input (fd 0, not the console) line by line.
bool ReadLine(std::string& line) {
  line.clear();
  char c;
  ssize_t n;
  while ((n = read(0, &c, 1)) == 1) {
    if (c == '\n') return true;
    if (c != '\r') line += c;
  }
  return !line.empty();
}

constexpr platform::OptionSpec kOptions[] = {{"--audio", true}, {"--console", true}, {"--vozes", false}};

constexpr platform::ProgramSpec kProgram{
    "fala", "Uso: fala [opções] [--] [TEXTO...]\n     fala --vozes [TIPO]",
    "Fala o texto com a TALIXA: o dos argumentos, ou, sem eles, a entrada padrão\n"
    "linha a linha (UTF-8). Cada linha é escrita e falada; uma tecla termina a leitura.\n"
    "\n"
    "Opções:\n"
    "  --audio DISPOSITIVO  saída de som: sdl (padrão), null, file:ARQUIVO.wav\n"
    "                       (também --audio=DISPOSITIVO; sem ela, a variável TALIXA_AUDIO)\n"
    "  --console TIPO       onde o console aparece: terminal, window (uma janela\n"
    "                       própria) ou headless (sem tela); sem ela, a variável\n"
    "                       TALIXA_CONSOLE; padrão: o terminal, quando há um\n"
    "  --vozes [TIPO]       lista as vozes de um sintetizador externo (o TIPOSAPI da\n"
    "                       seção SERVFALA, ou TIPO): número, nome e idioma\n"
    "  -h, --help           mostra esta ajuda\n"
    "  --version            mostra a versão\n"
    "  --                   termina as opções: o resto é texto, mesmo começando com -\n",
    kOptions};

}  // namespace

// Prints the voices an engine offers; 1 with the reason when it cannot start.
int ListVoices(const std::int32_t type) {
  std::vector<txsapglb::VoiceChoice> voices;
  std::string reason;
  const bool marela = txsapglb::KindOfType(type) == txsapglb::EngineKind::Marela;
  const bool listed = marela ? txfonaro::ListMarelaVoices(txwin::ReadSuiteSetting, voices, reason)
                             : txsapglb::ListEngineVoices(type, voices, reason);
  if (!listed) {
    // Marela gives its reasons in CP1252, the outside engines in UTF-8.
    const std::string why = marela ? platform::Cp1252ToUtf8(reason) : reason;
    std::fprintf(stderr, "fala: o sintetizador %d não está disponível: %s\n", type, why.c_str());
    return 1;
  }
  for (const txsapglb::VoiceChoice& v : voices)
    std::printf("%d\t%s\t%s\n", v.number, v.name.c_str(), v.language.c_str());
  return 0;
}

// The engine type named on the command line: a whole number, nothing else.
bool ReadEngineType(const std::string& text, std::int32_t& type) {
  if (text.empty() || text.size() > 9) return false;
  std::int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  type = value;
  return true;
}

int main(int argc, char** argv) {
  const platform::CommandLine line = platform::ReadCommandLineOrExit(kProgram, argc, argv);
  if (line.Has("--vozes")) {
    if (line.arguments.size() > 1) platform::ExitWithUsageError(kProgram, "argumento a mais: " + line.arguments[1]);
    platform::InitPaths();
    std::int32_t type = platform::ProfileStringToInt(txwin::ReadSuiteSetting("SERVFALA", "TIPOSAPI"), 5);
    if (!line.arguments.empty() && !ReadEngineType(line.arguments[0], type))
      platform::ExitWithUsageError(kProgram, "tipo de sintetizador inválido: " + line.arguments[0]);
    return ListVoices(type);
  }
  const std::string audio = line.Value("--audio");
  const std::vector<std::string>& words = line.arguments;
  platform::InitPaths();
  // The console asked for; else the terminal, or without one a headless console
  // that shows its screen at the end. A window opens only when asked for.
  TxCrt::StartConsoleUnit(console::ProgramBackendFromCommandLine(kProgram, line).c_str());
  // Units start in dependency order and end in reverse: the console (and the
  // message queue) first, then the sound device and the wave unit on it.
  txwav::StartSoundUnits(audio.c_str());
  txwin::StartFrontEndUnit();
  txwin::InitSpeech(0, "");
  if (!words.empty()) {
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
    txwin::WriteLineAndSpeak(platform::Utf8ToCp1252(text));
  } else {
    for (std::string line; ReadLine(line);) {
      txwin::WriteLineAndSpeak(platform::Utf8ToCp1252(line));
      if (TxCrt::KeyWaiting()) break;  // a key ends the reading
    }
  }
  txwin::EndSpeech();
  platform::ExitProgram();
}
