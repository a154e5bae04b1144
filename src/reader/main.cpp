// kelbris: reads a presentation aloud while its slide show runs.
//
//   kelbris [--audio DISPOSITIVO] [--help] [--version] [arquivo]
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "console/txcrt.h"
#include "platform/paths.h"
#include "presentation/application.h"
#include "reader/kelbris.h"
#include "sound/txwav.h"
#include "speech/txwin.h"

namespace {

void PrintUsage() {
  std::fputs(
      "Uso: kelbris [opções] [arquivo]\n"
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
      "  --help               mostra esta ajuda\n"
      "  --version            mostra a versão\n",
      stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const char* audio = nullptr;
  std::string file;
  bool have_file = false;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (!options_done && arg[0] == '-' && arg[1] == '-') {
      if (std::strcmp(arg, "--") == 0) {
        options_done = true;
      } else if (std::strcmp(arg, "--help") == 0) {
        PrintUsage();
        return 0;
      } else if (std::strcmp(arg, "--version") == 0) {
        std::puts("KELBRIS - v1.0 alfa");
        return 0;
      } else if (std::strncmp(arg, "--audio=", 8) == 0) {
        audio = arg + 8;
      } else if (std::strcmp(arg, "--audio") == 0 && i + 1 < argc) {
        audio = argv[++i];
      } else {
        std::fprintf(stderr, "kelbris: opção desconhecida: %s (veja kelbris --help)\n", arg);
        return 2;
      }
    } else if (!have_file) {
      file = arg;
      have_file = true;
    }
  }
  platform::InitPaths();
  // Without a terminal the console is headless and shows its screen at the end.
  TxCrt::StartConsoleUnit(isatty(0) && isatty(1) ? "terminal" : "headless,echo");
  // Units start in dependency order and end in reverse: the console (and the
  // message queue) first, then the sound device and the wave unit on it.
  txwav::StartSoundUnits(audio);
  txwin::StartFrontEndUnit();
  presentation::RegisterPresentationApplication();
  kelbris::RunReader(file);
}
