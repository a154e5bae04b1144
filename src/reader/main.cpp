// kelbris: reads a presentation aloud while its slide show runs.
//
//   kelbris [--audio DISPOSITIVO] [--console terminal|window|headless] [--help] [--version] [--] [arquivo]
#include <cstdio>
#include <string>

#include "console/console_backend.h"
#include "console/txcrt.h"
#include "platform/command_line.h"
#include "platform/paths.h"
#include "presentation/application.h"
#include "reader/kelbris.h"
#include "sound/txwav.h"
#include "speech/txwin.h"

namespace {

constexpr platform::OptionSpec kOptions[] = {{"--audio", true}, {"--console", true}};

constexpr platform::ProgramSpec kProgram{
    "kelbris", "Uso: kelbris [opções] [--] [arquivo]",
    "Lê em voz alta uma apresentação (.pptx, .ppsx, .odp; .ppt e .pps com o LibreOffice)\n"
    "enquanto a apresentação de slides é exibida. Sem arquivo, pergunta qual ler.\n"
    "\n"
    "Durante a apresentação:\n"
    "  Espaço, Enter, N, seta para a direita ou para baixo, Page Down: avança\n"
    "  Backspace, P, seta para a esquerda ou para cima, Page Up: volta\n"
    "  Home, End: primeiro e último slide; número e Enter: vai ao slide\n"
    "  Esc: termina a apresentação; qualquer outra tecla: cala a fala\n"
    "\n"
    "Opções:\n"
    "  --audio DISPOSITIVO  saída de som: sdl (padrão), null, file:ARQUIVO.wav\n"
    "                       (também --audio=DISPOSITIVO; sem ela, a variável TALIXA_AUDIO)\n"
    "  --console TIPO       onde o console aparece: terminal, window (uma janela\n"
    "                       própria) ou headless (sem tela); sem ela, a variável\n"
    "                       TALIXA_CONSOLE; padrão: o terminal, quando há um\n"
    "  -h, --help           mostra esta ajuda\n"
    "  --version            mostra a versão\n"
    "  --                   termina as opções (para um arquivo cujo nome começa com -)\n",
    kOptions};

}  // namespace

int main(int argc, char** argv) {
  const platform::CommandLine line = platform::ReadCommandLineOrExit(kProgram, argc, argv);
  if (line.arguments.size() > 1) platform::ExitWithUsageError(kProgram, "argumento a mais: " + line.arguments[1]);
  const std::string file = line.arguments.empty() ? "" : line.arguments[0];
  const std::string audio = line.Value("--audio");
  platform::InitPaths();
  // The console asked for; else the terminal, or without one a headless console
  // that shows its screen at the end. A window opens only when asked for.
  std::string console_error;
  const std::string console_name = console::RequestedBackend(line.Value("--console"), console_error);
  if (!console_error.empty()) {
    if (line.Has("--console")) platform::ExitWithUsageError(kProgram, console_error);
    std::fprintf(stderr, "%s: %s\n", kProgram.name, console_error.c_str());
  }
  TxCrt::StartConsoleUnit(console::ProgramBackendName(console_name).c_str());
  // Units start in dependency order and end in reverse: the console (and the
  // message queue) first, then the sound device and the wave unit on it.
  txwav::StartSoundUnits(audio.c_str());
  txwin::StartFrontEndUnit();
  presentation::RegisterPresentationApplication();
  kelbris::RunReader(file);
}
