// marela-pho: shows what the Marela voice's text side makes of a text: the
// synthesizer's phoneme lines (with --etapas, what every stage gave), or, with
// --palavras, the phonemes of single words, one output line per word. The data
// files come from <data>/marelatts/ unless told otherwise.
//
// Input and output are UTF-8; the text side works on CP1252 inside.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "engines/marela/uttsEtapas.h"
#include "engines/marela/uttsPortug.h"
#include "platform/command_line.h"
#include "platform/cp1252.h"
#include "platform/fileops.h"
#include "platform/paths.h"

namespace {

constexpr const char* kSynopsis =
    "usage: marela-pho [-d DIR] [--etapas] [--velocidade N] [--tom N] [--normalizar SIM|NAO] [--] TEXT...\n"
    "       marela-pho [-r RULES] [-e EXCEPTIONS] --palavras [--] WORD...\n"
    "       marela-pho [-r RULES] [-e EXCEPTIONS] --palavras -   (words from standard input)\n";

// The escape \xC2\xA8 is the diaeresis in UTF-8, the same sign that Cp1252ToUtf8 makes of the
// CP1252 byte A8, so the help shows it as the output does.
constexpr const char* kHelp =
    "\n"
    "Takes the text (the arguments joined by blanks) through the Marela voice's text\n"
    "side and prints the synthesizer's phoneme lines: name, duration in ms and a\n"
    "position (%) and pitch (Hz) when the phoneme has a target; \";\" lines are the\n"
    "words, \"_\" lines pauses. --etapas first prints what each stage gave\n"
    "(preprocessed text, items, intonation, transcription). --velocidade (-10..10,\n"
    "default 0) and --tom (-10..10, default 0) are the speech settings' rate and\n"
    "pitch. --normalizar (SIM, the default, or NAO) is the speech settings'\n"
    "NORMALIZAR: SIM first rewrites numbers, money, dates, times, units and\n"
    "abbreviations in words, as the voice does; NAO takes the text straight to the\n"
    "preprocessing.\n"
    "\n"
    "With --palavras, transcribes each word alone, as the intonation line \"555|WORD\", and prints one\n"
    "line per word: the word, a tab, and its phoneme lines separated by blanks. A\n"
    "\">\" in front of a phoneme marks the stressed syllable's first phoneme, a \"\xC2\xA8\"\n"
    "the syllable after it. A word with no phonemes prints the word and a tab.\n"
    "\n"
    "  -d DIR          data directory (default <data>/marelatts)\n"
    "  -r RULES        rules file (default <data>/marelatts/portug.nrl)\n"
    "  -e EXCEPTIONS   exceptions file (default <data>/marelatts/portug.exc)\n"
    "  --etapas        first print what each stage gave\n"
    "  --palavras      transcribe single words, one output line per word\n"
    "  --velocidade N  the speech rate, -10..10 (also --velocidade=N)\n"
    "  --tom N         the pitch, -10..10 (also --tom=N)\n"
    "  --normalizar X  SIM (default) or NAO: normalise the text for speech first\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"
    "  --              ends the options (for text that starts with -)\n";

// The flag is true for the options whose value main reads with Value, and false for those it only
// tests with Has. A new option needs its row here, its reading in main and its line in kHelp.
constexpr platform::OptionSpec kOptions[] = {{"-d", true},         {"-r", true},  {"-e", true},       {"--etapas", false},
                                             {"--velocidade", true}, {"--tom", true}, {"--palavras", false},
                                             {"--normalizar", true}};

constexpr platform::ProgramSpec kProgram{"marela-pho", kSynopsis, kHelp, kOptions,
                                         platform::MessageLanguage::kEnglish};

// The command line once main has checked it. RunText and RunPalavras get their settings only from
// here, while the data files are loaded by main before either runs.
struct Options {
  // An empty path means the option was not given. main then fills in dir from the data root, and
  // leaves rules and exceptions to the names that DataFilesIn gives.
  std::string dir;
  std::string rules;
  std::string exceptions;
  bool palavras = false;
  bool etapas = false;
  bool normalize = true;
  // Steps from -10 to 10, not factors: RunText turns them into factors with DurationFactor and
  // PitchFactor. Zero is the default.
  int rate = 0;
  int pitch = 0;
  std::vector<std::string> words;  // "-" reads standard input
};

// A whole number in [-10, 10]; false otherwise.
bool SettingNumber(const char* text, int& value) {
  // strtol leaves end at the first character it did not use, which tells a missing number from one
  // with a tail.
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  // "" fails because nothing was read, "5x" because of its tail, and "11" because of the range. A
  // number too big for long comes back as the largest or smallest long, so the range test refuses
  // it too. On failure value keeps what it had.
  if (end == text || *end != '\0' || n < -10 || n > 10) return false;
  value = static_cast<int>(n);
  return true;
}

// The lines are CP1252 and are converted on the way out, but the title is printed as it is and so
// must already be UTF-8. A null title leaves out the heading, which keeps the plain output to
// phoneme lines alone.
void PrintLines(const char* title, const uttsTexto::Lines& lines) {
  if (title) std::cout << "== " << title << '\n';
  for (const std::string& line : lines) std::cout << platform::Cp1252ToUtf8(line) << '\n';
}

// Here a "-" among the words is ordinary text; only RunPalavras reads standard input for it.
int RunText(const Options& options) {
  std::string text;
  // The arguments "bom" and "dia" become "bom dia", so a sentence needs no quotes in the shell.
  for (const std::string& w : options.words) text += (text.empty() ? "" : " ") + w;
  // Passed on every run, but read only with --etapas. The returned lines are the last stage,
  // printed as "sintetizador".
  uttsEtapas::Stages stages;
  const uttsTexto::Lines synth =
      uttsEtapas::TextToSynthesizerLines(platform::Utf8ToCp1252(text), uttsEtapas::DurationFactor(options.rate),
                                         uttsEtapas::PitchFactor(options.pitch), &stages,
                                         options.normalize ? uttsEtapas::Normalization::kOn
                                                           : uttsEtapas::Normalization::kOff);
  if (options.etapas) {
    // With normalization off there is no such stage to show, so its heading is left out as well.
    if (options.normalize) PrintLines("normalizado", {stages.normalized});
    PrintLines("texto", {stages.preprocessed});
    PrintLines("itens", stages.items);
    PrintLines("entonação", stages.intonation);
    PrintLines("transcrição", stages.phonemes);
    PrintLines("sintetizador", synth);
  } else {
    PrintLines(nullptr, synth);
  }
  return 0;
}

// The phonemes of one word, joined by blanks.
std::string WordPhonemes(const std::string& utf8_word) {
  // The prefix makes the word look like a line of the intonation stage, so the transcriber runs
  // without the stages before it.
  const uttsTexto::Lines lines = uttsPortug::TranscribeItems({"555|" + platform::Utf8ToCp1252(utf8_word)});
  std::string joined;
  // Writing i + 1 < size() instead of i < size() - 1 matters: with no lines the subtraction would
  // wrap round to a huge unsigned number and the loop would read past the end. With two lines or
  // fewer the result is empty.
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {  // between the item line and the final "__"
    if (lines[i].empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += lines[i];
  }
  return platform::Cp1252ToUtf8(joined);
}

void PrintWord(const std::string& word) { std::cout << word << '\t' << WordPhonemes(word) << '\n'; }

// Words are handled in the order given, and a "-" may stand between others: "casa - bolo" prints
// casa, then every line of standard input, then bolo.
int RunPalavras(const Options& options) {
  for (const std::string& w : options.words) {
    if (w == "-") {
      std::string line;
      while (std::getline(std::cin, line)) {
        // getline removes only the newline, so a file with CRLF endings would otherwise pass a
        // carriage return on as part of the word and print it before the tab.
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
  const platform::CommandLine line = platform::ReadCommandLineOrExit(kProgram, argc, argv);
  Options options;
  options.dir = line.Value("-d");
  options.rules = line.Value("-r");
  options.exceptions = line.Value("-e");
  options.palavras = line.Has("--palavras");
  options.etapas = line.Has("--etapas");
  // The character after the two dashes tells the settings apart: 't' for --tom goes to the pitch,
  // and 'v' for --velocidade to the rate.
  for (const char* setting : {"--velocidade", "--tom"}) {
    // Has is asked first because SettingNumber refuses an empty string; an option that was not
    // given must keep its default of 0.
    if (line.Has(setting) && !SettingNumber(line.Value(setting).c_str(), setting[2] == 't' ? options.pitch : options.rate))
      platform::ExitWithUsageError(kProgram, std::string(setting) + " takes a whole number from -10 to 10");
  }
  if (line.Has("--normalizar")) {
    const std::string value = line.Value("--normalizar");
    if (value == "SIM" || value == "sim")
      options.normalize = true;
    else if (value == "NAO" || value == "nao")
      options.normalize = false;
    else
      platform::ExitWithUsageError(kProgram, "--normalizar takes SIM or NAO");
  }
  options.words = line.arguments;
  if (options.words.empty()) platform::ExitWithUsageError(kProgram, "no text");
  platform::InitPaths();
  if (options.dir.empty()) options.dir = platform::JoinPath(platform::DataRoot(), "marelatts");
  // The directory gives all the file names first, and -r and -e then replace single ones, so they
  // win over -d.
  uttsEtapas::DataFiles files = uttsEtapas::DataFilesIn(options.dir);
  if (!options.rules.empty()) files.rules = options.rules;
  if (!options.exceptions.empty()) files.exceptions = options.exceptions;
  int code = 0;
  if (options.palavras) {
    // Single words need just the rules and exceptions, so this mode works without the rest of the
    // text data.
    if (!uttsPortug::LoadPortugueseRules(files.rules, files.exceptions)) {
      std::fprintf(stderr, "marela-pho: cannot read %s or %s\n", files.rules.c_str(), files.exceptions.c_str());
      return 1;
    }
    code = RunPalavras(options);
  } else {
    const std::string error = uttsEtapas::LoadTextData(files);
    if (!error.empty()) {
      // The loader's message is CP1252 like the rest of the text side, hence the conversion.
      std::fprintf(stderr, "marela-pho: %s (%s)\n", platform::Cp1252ToUtf8(error).c_str(), options.dir.c_str());
      return 1;
    }
    code = RunText(options);
  }
  uttsEtapas::FreeTextData();
  return code;
}
