// marela-pho run as a program: its command line (--tom and --velocidade in both
// spellings and their bounds, `--` and `-`, --help, --version and bad usage), and
// --normalizar: NAO gives the text side's output of before, SIM reads in words.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

test_support::ProgramResult MarelaPho(const std::vector<std::string>& args, const std::string& input = "") {
  std::vector<std::string> argv = {std::string(KELBRIS_BUILD_DIR) + "/bin/marela-pho"};
  argv.insert(argv.end(), args.begin(), args.end());
  return test_support::RunProgram(argv, {}, input);
}

TEST(MarelaPho, CommandLine) {
  const std::string version = std::string("marela-pho ") + KELBRIS_VERSION + "\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string output;  // the start of the output
  } cases[] = {
      {{"--version"}, 0, version},
      {{"--help"}, 0, "usage: marela-pho [-d DIR]"},
      {{"-h"}, 0, "usage: marela-pho [-d DIR]"},
      {{"--palavras", "casa"}, 0, "casa\tk >a z a\n"},
      {{"casa", "--palavras"}, 0, "casa\tk >a z a\n"},
      {{"--palavras", "--", "-casa"}, 0, "-casa\tk >a z a\n"},
      {{"--palavras", "-"}, 0, "casa\tk >a z a\nbola\t"},  // words from standard input
      {{"--tom=-3", "--velocidade", "-2", "casa"}, 0, ";"},
      {{"--tom", "11", "casa"}, 2, "marela-pho: --tom takes a whole number from -10 to 10\nusage:"},
      {{"--velocidade=x", "casa"}, 2, "marela-pho: --velocidade takes a whole number from -10 to 10\n"},
      {{"--palavras", "-casa"}, 2, "marela-pho: unknown option: -casa\n"},
      {{"--bogus", "casa"}, 2, "marela-pho: unknown option: --bogus\n"},
      {{"casa", "--tom"}, 2, "marela-pho: option --tom needs a value\n"},
      {{"--etapas=1", "casa"}, 2, "marela-pho: option --etapas takes no value\n"},
      {{}, 2, "marela-pho: no text\nusage:"},
      {{"--normalizar", "talvez", "casa"}, 2, "marela-pho: --normalizar takes SIM or NAO\n"},
      {{"--normalizar=NAO", "casa"}, 0, ";"},
  };
  for (const auto& c : cases) {
    const test_support::ProgramResult r = MarelaPho(c.args, "casa\r\nbola\n");
    const std::string where = ::testing::PrintToString(c.args);
    ASSERT_FALSE(r.timed_out) << where;
    EXPECT_EQ(r.status, c.status) << where << r.output;
    EXPECT_EQ(r.output.substr(0, c.output.size()), c.output) << where << r.output;
  }
}

// A slide line with money, percent, a date, a time, an ordinal, units, an
// abbreviation and a telephone number.
constexpr const char* kLine =
    "Sr. Silva pagou R$ 1.250,50 (15%) em 21/03/2026 às 15h30: 2º lugar, 5 km e 25°C; tel. 1234567.";

// With --normalizar NAO every stage gives exactly what it gave before the text
// was normalised (the file holds the earlier program's output).
TEST(MarelaPho, WithoutNormalisingEveryStageIsAsBefore) {
  std::ifstream in(std::string(KELBRIS_SOURCE_DIR) + "/tests/tools/marela_pho_etapas_sem_normalizar.txt");
  ASSERT_TRUE(in) << "no reference output";
  std::stringstream before;
  before << in.rdbuf();
  const test_support::ProgramResult r = MarelaPho({"--etapas", "--normalizar", "NAO", kLine});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, before.str());
}

TEST(MarelaPho, NormalisingReadsTheLineInWords) {
  const test_support::ProgramResult r = MarelaPho({"--etapas", kLine});
  EXPECT_EQ(r.status, 0);
  const std::string normalised =
      "== normalizado\nsenhor Silva pagou mil duzentos e cinqüenta reais e cinqüenta centavos (quinze por cento) em "
      "vinte e um de março de dois mil e vinte e seis às quinze horas e trinta minutos: segundo lugar, cinco "
      "quilômetros e vinte e cinco graus Celsius; telefone 1 2 3 4 5 6 7.\n== texto\n";
  EXPECT_EQ(r.output.substr(0, normalised.size()), normalised) << r.output.substr(0, 400);
  EXPECT_NE(r.output.find("um  dois  três  quatro  cinco  seis  sete"), std::string::npos) << "digit by digit";
  EXPECT_EQ(MarelaPho({"--normalizar", "SIM", kLine}).output, MarelaPho({kLine}).output) << "SIM is the default";
}

}  // namespace
