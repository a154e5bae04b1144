// marela-pho: shows what the Marela voice's text side makes of words. Loads the
// Portuguese rules and exceptions (from <data>/marelatts/ unless told otherwise)
// and prints the phoneme lines of each word, one output line per word.
//
// Input and output are UTF-8; the text side works on CP1252 inside.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "engines/marela/uttsPortug.h"
#include "platform/cp1252.h"
#include "platform/fileops.h"
#include "platform/paths.h"

namespace {

constexpr const char* kUsage =
    "usage: marela-pho [-r RULES] [-e EXCEPTIONS] --palavras WORD...\n"
    "       marela-pho [-r RULES] [-e EXCEPTIONS] --palavras -   (words from standard input)\n"
    "\n"
    "Transcribes each word alone, as the intonation line \"555|WORD\", and prints one\n"
    "line per word: the word, a tab, and its phoneme lines separated by blanks. A\n"
    "\">\" in front of a phoneme marks the stressed syllable's first phoneme, a \"\xC2\xA8\"\n"
    "the syllable after it. A word with no phonemes prints the word and a tab.\n"
    "\n"
    "  -r RULES        rules file (default <data>/marelatts/portug.nrl)\n"
    "  -e EXCEPTIONS   exceptions file (default <data>/marelatts/portug.exc)\n"
    "  -h, --help      this text\n";

struct Options {
  std::string rules;
  std::string exceptions;
  bool palavras = false;
  std::vector<std::string> words;  // "-" reads standard input
};

int Usage(FILE* to, int code) {
  std::fputs(kUsage, to);
  return code;
}

// The phonemes of one word, joined by blanks.
std::string WordPhonemes(const std::string& utf8_word) {
  const uttsTexto::Lines lines = uttsPortug::TranscribeItems({"555|" + platform::Utf8ToCp1252(utf8_word)});
  std::string joined;
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {  // between the item line and the final "__"
    if (lines[i].empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += lines[i];
  }
  return platform::Cp1252ToUtf8(joined);
}

void PrintWord(const std::string& word) { std::cout << word << '\t' << WordPhonemes(word) << '\n'; }

int RunPalavras(const Options& options) {
  for (const std::string& w : options.words) {
    if (w == "-") {
      std::string line;
      while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        PrintWord(line);
      }
    } else {
      PrintWord(w);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "-r" || a == "-e") && i + 1 < argc) {
      (a == "-r" ? options.rules : options.exceptions) = argv[++i];
    } else if (a == "-h" || a == "--help") {
      return Usage(stdout, 0);
    } else if (a == "--palavras") {
      options.palavras = true;
    } else if (options.palavras && (a == "-" || a.empty() || a[0] != '-')) {
      options.words.push_back(a);
    } else {
      return Usage(stderr, 2);
    }
  }
  if (!options.palavras || options.words.empty()) return Usage(stderr, 2);
  platform::InitPaths();
  const std::string dir = platform::JoinPath(platform::DataRoot(), "marelatts");
  if (options.rules.empty()) options.rules = platform::JoinPath(dir, "portug.nrl");
  if (options.exceptions.empty()) options.exceptions = platform::JoinPath(dir, "portug.exc");
  if (!uttsPortug::LoadPortugueseRules(options.rules, options.exceptions)) {
    std::fprintf(stderr, "marela-pho: cannot read %s or %s\n", options.rules.c_str(), options.exceptions.c_str());
    return 1;
  }
  const int code = RunPalavras(options);
  uttsPortug::FreeTranscriber();
  return code;
}
