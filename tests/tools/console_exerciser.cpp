// The console exerciser: opens the console and writes what each key yields, one
// line per key; Esc ends. Terminal tests drive it under tmux.
//
//   console-exerciser [--backend=terminal|headless] [--audio=sdl|null|file:PATH] [--mode=keys]
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "console/txcrt.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "sound/audio_device.h"
#include "sound/txwav.h"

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
  txwav::StartWaveUnit();
  sound::StartAudio(audio);
  if (std::strcmp(TxCrt::BackendName(), "headless") == 0) {
    // No terminal: there are no keys to show.
    std::fprintf(stderr, "console-exerciser: standard input is not a terminal\n");
    platform::SetExitCode(2);
  } else if (mode == "keys") {
    KeysMode();
  }
  platform::ExitProgram();
}
