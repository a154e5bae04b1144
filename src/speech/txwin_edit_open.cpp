// Talking line editor: the keys that reach outside the line: a new speech speed,
// and opening the web address, document or program named under the cursor.
#include <unistd.h>

#include <string>

#include "console/txcrt.h"
#include "platform/cp1252.h"
#include "platform/fileops.h"
#include "platform/shell.h"
#include "speech/txwin.h"

namespace txwin {

namespace {

constexpr std::size_t kMaxOpenName = 255;

// Signs that often stand around a name in running text and are not part of it:
// " ( * - . < = > [ _ {
constexpr const char* kOpenTrimChars = "\"(*-.<=>[_{";

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string WorkingDirectory() {
  std::string dir(4096, '\0');
  if (getcwd(dir.data(), dir.size()) == nullptr) return ".";
  dir.resize(dir.find('\0'));
  return dir;
}

}  // namespace

void ChangeSpeechSpeed() {
  PlayPrompt("_VELOC");
  std::uint8_t c = 0;
  do {
    c = TxCrt::TakeKey();
    StopSpeech();
    PlayCharSound(c);
  } while (TxCrt::KeyWaiting());
  if (c == 27 || c == 13) return;
  // A digit 1 to 5 is the new speed, "0" takes it from the settings, any other
  // key gives the middle speed.
  const std::int32_t speed = c >= '0' && c <= '9' ? c - '0' : 3;
  const std::string prompt_dir = PromptDir();
  EndSpeech();
  InitSpeech(speed, prompt_dir);
}

void OpenWithShell(std::string_view name) {
  name = name.substr(0, kMaxOpenName);
  if (name.empty()) return;
  const std::string dir = WorkingDirectory();
  std::string program;  // CP1252, as the settings give it; empty: the desktop's opener
  std::string target;
  if (StartsWith(name, "http://") || StartsWith(name, "https://") || StartsWith(name, "www.")) {
    program = ReadSuiteSetting("TALIXA", "PROG.HTM");
    target = (StartsWith(name, "www.") ? "http://" : "") + std::string(name);
  } else {
    const std::size_t dot = name.find('.');
    const std::string ext = UpperText(dot == std::string_view::npos ? name.substr(0, 3) : name.substr(dot + 1, 3));
    const std::string file = platform::Cp1252ToUtf8(name);
    if (ext == "EXE" || ext == "COM") {
      // A program runs only when it is there and may be run.
      const std::string path = file[0] == '/' ? file : platform::JoinPath(dir, file);
      if (!platform::IsExecutableFile(path)) return;
      WaitWhileSpeechBusy();
      platform::ShellOpen(path, "");
      WaitWhileSpeechBusy();
      return;
    }
    program = ReadSuiteSetting("TALIXA", "PROG." + ext);
    // A document is named as a file of the working directory, so that no name
    // can be taken as an address or an option.
    target = name[0] == '/' ? std::string(name) : "./" + std::string(name);
  }
  WaitWhileSpeechBusy();
  platform::ShellOpen(platform::Cp1252ToUtf8(program), platform::Cp1252ToUtf8(target));
  WaitWhileSpeechBusy();
}

void OpenWordAtCursor(const LineEdit& line) {
  std::int32_t a = line.cursor;
  while (a > 1 && LineCharAt(line, a - 1) != ' ') --a;
  std::int32_t b = line.cursor;
  while (b < line.max_len && LineCharAt(line, b) != ' ') ++b;
  if (LineCharAt(line, b) == ' ') --b;
  std::string word;
  for (std::int32_t i = a; i <= b; ++i) word += static_cast<char>(LineCharAt(line, i));
  const std::size_t first = word.find_first_not_of(kOpenTrimChars);
  if (first == std::string::npos) {
    Beep();  // nothing to open
    return;
  }
  OpenWithShell(word.substr(first, word.find_last_not_of(kOpenTrimChars) - first + 1));
}

}  // namespace txwin
