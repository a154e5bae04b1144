// marela-pho run as a program: its command line (--tom and --velocidade in both
// spellings and their bounds, `--` and `-`, --help, --version and bad usage).
#include <gtest/gtest.h>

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
  };
  for (const auto& c : cases) {
    const test_support::ProgramResult r = MarelaPho(c.args, "casa\r\nbola\n");
    const std::string where = ::testing::PrintToString(c.args);
    ASSERT_FALSE(r.timed_out) << where;
    EXPECT_EQ(r.status, c.status) << where << r.output;
    EXPECT_EQ(r.output.substr(0, c.output.size()), c.output) << where << r.output;
  }
}

}  // namespace
