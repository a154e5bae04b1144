// g2p: the quickest way to check a word. Loads the rules and exceptions (from
// <data>/som/difones/ unless told otherwise) and prints, for each argument or
// each line of standard input, the phonetic string the synthesizer would speak.
//
//   g2p [-d DIR] [-r RULES] [-e EXCEPTIONS] [WORD...]
//
// Input and output are UTF-8; the translator works on CP1252 inside.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "platform/fileops.h"
#include "platform/paths.h"
#include "synth/txtradut.h"

namespace {

int Usage() {
  std::fputs("usage: g2p [-d DIR] [-r RULES] [-e EXCEPTIONS] [WORD...]\n", stderr);
  return 2;
}

void Print(const std::string& utf8) {
  std::string out;
  txTradut::TranslateToPhonemes(platform::Utf8ToCp1252(utf8), out);
  std::cout << platform::Cp1252ToUtf8(out) << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, rules, exceptions;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "-d" || a == "-r" || a == "-e") && i + 1 < argc) {
      (a == "-d" ? dir : a == "-r" ? rules : exceptions) = argv[++i];
    } else if (a == "-h" || a == "--help" || (a.size() > 1 && a[0] == '-')) {
      return Usage();
    } else {
      words.push_back(a);
    }
  }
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
