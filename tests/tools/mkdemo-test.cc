// mkdemo run as a program: its command line and the decks it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "presentation/deck_fixture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

TEST(Mkdemo, CommandLine) {
  presentation_test::TempDir dir;
  const std::string program = std::string(KELBRIS_BUILD_DIR) + "/bin/mkdemo";
  const std::string dump = std::string(KELBRIS_BUILD_DIR) + "/bin/kelbris-dump";
  const std::string deck = dir.File("demo.pptx");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string output;  // the start of the output
    std::string slides;  // what kelbris-dump then says of the deck ("" when none is written)
  } cases[] = {
      {{"--version"}, 0, std::string("mkdemo ") + KELBRIS_VERSION + "\n", ""},
      {{"--help"}, 0, "Uso: mkdemo [--show N] [--] ARQUIVO.pptx\n", ""},
      {{deck}, 0, "", "slides: 6\n"},
      {{"--show", "3", deck}, 0, "", "slides: 3\n"},
      {{deck, "--show=2"}, 0, "", "slides: 2\n"},
      {{"--show", "0", deck}, 2, "mkdemo: --show pede um número de 1 a 100000: 0\n", ""},
      {{"--show", "3x", deck}, 2, "mkdemo: --show pede um número de 1 a 100000: 3x\n", ""},
      {{"--show", deck}, 2, "mkdemo: falta o arquivo\n", ""},
      {{}, 2, "mkdemo: falta o arquivo\nUso: mkdemo", ""},
      {{deck, deck}, 2, "mkdemo: argumento a mais: ", ""},
      {{"--bogus", deck}, 2, "mkdemo: opção desconhecida: --bogus\n", ""},
  };
  for (const auto& c : cases) {
    fs::remove(deck);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const test_support::ProgramResult r = test_support::RunProgram(argv, {});
    const std::string where = ::testing::PrintToString(c.args);
    ASSERT_FALSE(r.timed_out) << where;
    EXPECT_EQ(r.status, c.status) << where << r.output;
    EXPECT_EQ(r.output.substr(0, c.output.size()), c.output) << where << r.output;
    EXPECT_EQ(fs::exists(deck), !c.slides.empty()) << where;
    if (!c.slides.empty()) {
      const test_support::ProgramResult d = test_support::RunProgram({dump, deck}, {});
      EXPECT_NE(d.output.find(c.slides), std::string::npos) << where << d.output;
    }
  }
}

}  // namespace
