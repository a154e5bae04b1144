// The console exerciser: opens the console and writes what each key yields, one
// line per key; Esc ends. In review mode it writes a known screen and runs the
// screen review on it until Esc. In line mode it edits lines with the talking line
// editor and writes each result. In picker mode it asks for a file with the file
// picker. Terminal tests drive it under tmux, window tests under Xvfb.
//
//   console-exerciser [--backend=terminal|window|window,echo|headless] [--audio=sdl|null|file:PATH] [--mode=keys|review|line|picker]
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "console/txcrt.h"
#include "review/visorama.h"
#include "files/txarq.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "sound/txwav.h"
#include "speech/txwin.h"

namespace {

std::string Modifiers() {
  std::string m;
  if (TxCrt::CtrlHeld()) m += " Ctrl";
  if (TxCrt::AltHeld()) m += " Alt";
  if (TxCrt::ShiftHeld()) m += " Shift";
  return m;
}

void KeysMode() {
  std::cout << "KELBRIS - teste do console. Tecle algo; Esc termina.\n";
  for (;;) {
    const std::uint8_t k = TxCrt::TakeKey();
    if (k == 0) {
      const std::uint8_t code = TxCrt::TakeKey();
      std::cout << "tecla 0," << int(code) << Modifiers() << "\n";
      continue;
    }
    std::cout << "tecla " << int(k);
    if (k >= 32 && k != 127) {
      const char c[2] = {static_cast<char>(k), 0};
      std::cout << " '" << c << "'";
    }
    std::cout << Modifiers() << "\n";
    if (k == 27) break;
  }
  std::cout << "Fim.\n";
}

// A known screen, then the screen review from the start of its second row until
// Esc; the position where the review ended stays shown until the next key. The
// front end speaks without a voice: the audible-event trace shows what was said.
void ReviewMode() {
  txwin::StartFrontEndUnit();
  std::cout << "KELBRIS - revis\xe3o de tela. Esc termina.\n"
            << "O teste PPT\n"
            << "Nome: Maria\n"
            << "Procure PPT aqui" << std::flush;
  TxCrt::MoveCursor(1, 2);
  visorama::ScreenReview();
  TxCrt::MoveCursor(1, 6);
  std::cout << "Revis\xe3o terminou na linha " << visorama::ReviewRow() << ", coluna "
            << visorama::ReviewColumn() << ". Tecle algo.\n";
  TxCrt::TakeKey();
}

// Edits lines until one ends with Esc, writing each result as "resultado KEY [TEXT]".
// The front end speaks without a voice: the audible-event trace shows what was said.
void LineMode() {
  txwin::StartFrontEndUnit();
  std::cout << "KELBRIS - editor de linha. Esc termina.\n";
  for (;;) {
    std::cout << "Linha: " << std::flush;
    std::string text;
    const std::uint8_t key = txwin::ReadLineToEdge(text, 8, TxCrt::CursorRow(), 255, true);
    std::cout << "\nresultado " << int(key) << " [" << text << "]\n";
    if (key == 27) break;
  }
  std::cout << "Fim.\n";
}

// Asks for a file with the talking file picker and writes the answer as
// "Escolhido: [NAME]"; a key ends the program.
void PickerMode() {
  txwin::StartFrontEndUnit();
  txwin::ApplySynthesizerSettings(3);
  std::cout << "KELBRIS - escolha de arquivo.\nArquivo: " << std::flush;
  const std::string name = txarq::ChooseFile(10, "*.pp*");
  std::cout << "\nEscolhido: [" << name << "]\n" << std::flush;
  TxCrt::TakeKey();
}

}  // namespace

int main(int argc, char** argv) {
  const char* backend = nullptr;
  const char* audio = nullptr;
  std::string mode = "keys";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--backend=", 10) == 0) backend = argv[i] + 10;
    else if (std::strncmp(argv[i], "--audio=", 8) == 0) audio = argv[i] + 8;
    else if (std::strncmp(argv[i], "--mode=", 7) == 0) mode = argv[i] + 7;
  }
  platform::InitPaths();
  TxCrt::StartConsoleUnit(backend);
  // Units start in dependency order and end in reverse: the console (and the
  // message queue) first, then the sound device and the wave unit on it.
  txwav::StartSoundUnits(audio);
  if (std::strcmp(TxCrt::BackendName(), "headless") == 0) {
    // No terminal: there are no keys to show.
    std::fprintf(stderr, "console-exerciser: standard input is not a terminal\n");
    platform::SetExitCode(2);
  } else if (mode == "keys") {
    KeysMode();
  } else if (mode == "review") {
    ReviewMode();
  } else if (mode == "line") {
    LineMode();
  } else if (mode == "picker") {
    PickerMode();
  }
  platform::ExitProgram();
}
