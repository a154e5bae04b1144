// fala: speaks text with TALIXA as the programs of the suite do. The text comes
// from the arguments, or line by line from standard input (UTF-8); each line is
// written on the console and spoken. The quickest way to hear the voice.
//
//   fala [--audio=sdl|null|file:PATH[,fast]] [TEXT...]
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/txcrt.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "sound/audio_device.h"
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

}  // namespace

int main(int argc, char** argv) {
  const char* audio = nullptr;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--audio=", 8) == 0)
      audio = argv[i] + 8;
    else
      words.emplace_back(argv[i]);
  }
  platform::InitPaths();
  // Without a terminal the console is headless and shows its screen at the end.
  TxCrt::StartConsoleUnit(isatty(0) && isatty(1) ? "terminal" : "headless,echo");
  txwav::StartWaveUnit();
  sound::StartAudio(audio);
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
