// g2p run as a program: its command line (options in any order, `--` before a
// word that starts with a dash, --help, --version and bad usage).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

TEST(G2p, CommandLine) {
  const std::string version = std::string("g2p ") + KELBRIS_VERSION + "\n";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string output;  // the whole output, or its start when `starts` is set
    bool starts;
  } cases[] = {
      {{"--version"}, 0, version, false},
      {{"casa", "--version"}, 0, version, false},
      {{"--help"}, 0, "usage: g2p [-d DIR] [-r RULES] [-e EXCEPTIONS] [--] [WORD...]\n", true},
      {{"-h"}, 0, "usage: g2p", true},
      {{"casa"}, 0, "[ k/A/ z/a^]\n", false},
      {{"--", "-casa"}, 0, "[ /_-][ k/A/ z/a^]\n", false},
      {{"-casa"}, 2, "g2p: unknown option: -casa\nusage: g2p", true},
      {{"--bogus", "casa"}, 2, "g2p: unknown option: --bogus\n", true},
      {{"casa", "-d"}, 2, "g2p: option -d needs a value\n", true},
      {{"-r", "/nonexistent/regras.rgr", "casa"}, 1, "g2p: cannot read /nonexistent/regras.rgr\n", false},
      {{"-r/nonexistent/regras.rgr", "casa"}, 1, "g2p: cannot read /nonexistent/regras.rgr\n", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {std::string(KELBRIS_BUILD_DIR) + "/bin/g2p"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const test_support::ProgramResult r = test_support::RunProgram(argv, {});
    const std::string where = ::testing::PrintToString(c.args);
    ASSERT_FALSE(r.timed_out) << where;
    EXPECT_EQ(r.status, c.status) << where << r.output;
    if (c.starts) {
      EXPECT_EQ(r.output.substr(0, c.output.size()), c.output) << where << r.output;
    } else {
      EXPECT_EQ(r.output, c.output) << where;
    }
  }
}

}  // namespace
