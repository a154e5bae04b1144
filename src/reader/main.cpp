// kelbris: reads a presentation aloud while its slide show runs.
//
//   kelbris [--audio DISPOSITIVO] [--console terminal|window|headless] [--mostrar]
//           [--help] [--version] [--] [arquivo]
//   kelbris --verificar [--formato texto|json] [--] arquivo
//   kelbris --exportar SAIDA.wav [--] arquivo
#include <algorithm>
#include <cstdlib>
#include <string>

#include "console/console_backend.h"
#include "console/txcrt.h"
#include "platform/command_line.h"
#include "platform/paths.h"
#include "presentation/application.h"
#include "reader/check.h"
#include "reader/export.h"
#include "reader/kelbris.h"
#include "sound/txwav.h"
#include "speech/txwin.h"

namespace {

constexpr platform::OptionSpec kOptions[] = {{"--audio", true},   {"--console", true}, {"--verificar", false},
                                             {"--formato", true}, {"--exportar", true}, {"--mostrar", false}};

constexpr platform::ProgramSpec kProgram{
    "kelbris", "Uso: kelbris [opções] [--] [arquivo]",
    "Lê em voz alta uma apresentação (.pptx, .ppsx, .odp; .ppt e .pps com o LibreOffice)\n"
    "enquanto a apresentação de slides é exibida. Sem arquivo, pergunta qual ler.\n"
    "Com --verificar, só verifica a apresentação: kelbris --verificar [--formato json] arquivo\n"
    "\n"
    "Durante a apresentação:\n"
    "  Espaço, Enter, N, seta para a direita ou para baixo, Page Down: avança\n"
    "  Backspace, P, seta para a esquerda ou para cima, Page Up: volta\n"
    "  Home, End: primeiro e último slide; número e Enter: vai ao slide\n"
    "  Esc: termina a apresentação; qualquer outra tecla: cala a fala\n"
    "  A: anotações do slide; S: onde estou; R: lê o slide de novo;\n"
    "  T: lista dos títulos; F1: lista das teclas\n"
    "\n"
    "Opções:\n"
    "  --audio DISPOSITIVO  saída de som: sdl (padrão), null, file:ARQUIVO.wav\n"
    "                       (também --audio=DISPOSITIVO; sem ela, a variável TALIXA_AUDIO)\n"
    "  --console TIPO       onde o console aparece: terminal, window (uma janela\n"
    "                       própria) ou headless (sem tela); sem ela, a variável\n"
    "                       TALIXA_CONSOLE; padrão: o terminal, quando há um\n"
    "  --verificar          verifica a apresentação antes de apresentar: sem título,\n"
    "                       figuras e gráficos sem descrição, tabelas, texto só nas\n"
    "                       etapas, slides ocultos, caixas vazias, tempos curtos\n"
    "                       (saída 0 nada encontrado, 1 algo encontrado, 3 arquivo ilegível)\n"
    "  --formato FORMATO    com --verificar: texto (padrão) ou json\n"
    "  --exportar SAIDA.wav grava a apresentação inteira, como é lida, em SAIDA.wav,\n"
    "                       com a transcrição em SAIDA.srt e SAIDA.txt, sem terminal\n"
    "  --mostrar            mostra os slides em tela cheia com o LibreOffice Impress, para\n"
    "                       a plateia (num projetor: MONITOR= na seção [KELBRIS]); o mesmo\n"
    "                       que APRESENTADOR=LIBREOFFICE\n"
    "  -h, --help           mostra esta ajuda\n"
    "  --version            mostra a versão\n"
    "  --                   termina as opções (para um arquivo cujo nome começa com -)\n",
    kOptions};

// The first letters of a setting, in upper case.
std::string Upper(std::string value) {
  for (char& c : value) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const std::size_t start = value.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : value.substr(start);
}

// The presentation application: ours, or ours shown on screen by LibreOffice
// (--mostrar, or APRESENTADOR=LIBREOFFICE) on the screen MONITOR names.
void RegisterApplication(bool show) {
  show = show || Upper(txwin::ReadSuiteSetting("KELBRIS", "APRESENTADOR")).rfind("LIBREOFFICE", 0) == 0;
  if (!show) {
    presentation::RegisterPresentationApplication();
    return;
  }
  presentation::OfficeShowOptions options;
  const std::string monitor = txwin::ReadSuiteSetting("KELBRIS", "MONITOR");
  options.monitor = static_cast<int>(std::clamp(std::strtol(monitor.c_str(), nullptr, 10), 0L, 64L));
  presentation::RegisterOfficeApplication(options);
}

}  // namespace

int main(int argc, char** argv) {
  const platform::CommandLine line = platform::ReadCommandLineOrExit(kProgram, argc, argv);
  if (line.Has("--exportar") && (line.Has("--verificar") || line.Has("--formato")))
    platform::ExitWithUsageError(kProgram, "--exportar e --verificar não vão juntas");
  if (line.Has("--console") && (line.Has("--exportar") || line.Has("--verificar") || line.Has("--formato")))
    platform::ExitWithUsageError(kProgram, "--console é para apresentar: não vai com --exportar nem --verificar");
  if (line.Has("--mostrar") && (line.Has("--exportar") || line.Has("--verificar") || line.Has("--formato")))
    platform::ExitWithUsageError(kProgram, "--mostrar é para apresentar: não vai com --exportar nem --verificar");
  if (line.Has("--verificar") || line.Has("--formato")) kelbris::check::RunFromCommandLine(kProgram, line);
  if (line.arguments.size() > 1) platform::ExitWithUsageError(kProgram, "argumento a mais: " + line.arguments[1]);
  const std::string file = line.arguments.empty() ? "" : line.arguments[0];
  const std::string audio = line.Value("--audio");
  platform::InitPaths();
  if (line.Has("--exportar")) kelbris::RunExport(kProgram, line, presentation::RegisterPresentationApplication);
  // The console asked for; else the terminal, or without one a headless console
  // that shows its screen at the end. A window opens only when asked for.
  TxCrt::StartConsoleUnit(console::ProgramBackendFromCommandLine(kProgram, line).c_str());
  // Units start in dependency order and end in reverse: the console (and the
  // message queue) first, then the sound device and the wave unit on it.
  txwav::StartSoundUnits(audio.c_str());
  txwin::StartFrontEndUnit();
  RegisterApplication(line.Has("--mostrar"));
  kelbris::RunReader(file);
}
