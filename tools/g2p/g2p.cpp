// g2p: the quickest way to check a word. Loads the rules and exceptions (from
// <data>/som/difones/ unless told otherwise) and prints, for each argument or
// each line of standard input, the phonetic string the synthesizer would speak.
//
//   g2p [-d DIR] [-r RULES] [-e EXCEPTIONS] [--] [WORD...]
//
// Input and output are UTF-8; the translator works on CP1252 inside.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/cp1252.h"
#include "platform/fileops.h"
#include "platform/paths.h"
#include "synth/txtradut.h"

namespace {

constexpr platform::OptionSpec kOptions[] = {{"-d", true}, {"-r", true}, {"-e", true}};

constexpr platform::ProgramSpec kProgram{
    "g2p", "usage: g2p [-d DIR] [-r RULES] [-e EXCEPTIONS] [--] [WORD...]",
    "Prints the phonetic string the synthesizer would speak for each WORD, or for\n"
    "each line of standard input when there is none. Input and output are UTF-8.\n"
    "\n"
    "  -d DIR          data directory (default <data>/som/difones)\n"
    "  -r RULES        rules file (default DIR/regras.rgr)\n"
    "  -e EXCEPTIONS   exceptions file (default DIR/portug.exc)\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"
    "  --              ends the options (for a word that starts with -)\n",
    kOptions, platform::MessageLanguage::kEnglish};

void Print(const std::string& utf8) {
  std::string out;
  txTradut::TranslateToPhonemes(platform::Utf8ToCp1252(utf8), out);
  std::cout << platform::Cp1252ToUtf8(out) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  const platform::CommandLine line = platform::ReadCommandLineOrExit(kProgram, argc, argv);
  std::string dir = line.Value("-d"), rules = line.Value("-r"), exceptions = line.Value("-e");
  const std::vector<std::string>& words = line.arguments;
  if (dir.empty()) dir = platform::JoinPath(platform::DataRoot(), "som/difones");
  if (rules.empty()) rules = platform::JoinPath(dir, "regras.rgr");
  if (exceptions.empty()) exceptions = platform::JoinPath(dir, "portug.exc");
  txTradut::StartTranslatorUnit();
  if (!txTradut::LoadRules(rules)) {
    std::fprintf(stderr, "g2p: cannot read %s\n", rules.c_str());
    return 1;
  }
  if (!txTradut::LoadExceptions(exceptions)) {
    std::fprintf(stderr, "g2p: cannot read %s\n", exceptions.c_str());
    return 1;
  }
  if (!words.empty()) {
    for (const std::string& w : words) Print(w);
  } else {
    std::string line;
    while (std::getline(std::cin, line)) Print(line);
  }
  txTradut::EndTranslatorUnit();
  return 0;
}
