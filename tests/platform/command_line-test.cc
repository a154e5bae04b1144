// The shared command line: options with and without values in both spellings,
// `--` and `-`, --help and --version, and the messages for bad usage.
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Args = std::vector<std::string>;
using Options = std::vector<std::pair<std::string, std::string>>;

// ReadCommandLine turns a program's description and its argument list into an outcome that either
// lets the program go on, with options and arguments sorted apart, or stops it with a status and
// the text to print. The tests feed it tables of argument lists and compare the whole outcome. Two
// descriptions share one option table, where true marks an option that takes a value, and differ
// in name, texts and message language.
constexpr OptionSpec kOptions[] = {{"--audio", true}, {"--vozes", false}, {"-d", true}, {"-e", false}};
// With no language given, messages come out in Portuguese. The usage line has no newline of its
// own and gets one when printed, while the help text brings its own.
const ProgramSpec kProgram{"prog", "Uso: prog [opções] [arquivo]", "Ajuda de prog\n", kOptions};
const ProgramSpec kEnglish{"tool", "usage: tool [-d DIR] WORD...", "Help of tool\n", kOptions, MessageLanguage::kEnglish};

TEST(CommandLine, ReadsOptionsAndArgumentsInAnyOrder) {
  // Options keep the order and the repeats they were given with, and a flag is stored with an
  // empty value. So "--vozes 5" yields the flag plus the argument "5", whereas "-ddir" splits into
  // "-d" and "dir". Only the first "--" is consumed; a second one is an ordinary argument.
  const struct {
    Args args;
    Options options;
    Args arguments;
  } cases[] = {
      {{}, {}, {}},
      {{"a.pptx"}, {}, {"a.pptx"}},
      {{"--audio", "null", "oi"}, {{"--audio", "null"}}, {"oi"}},
      {{"--audio=null", "oi"}, {{"--audio", "null"}}, {"oi"}},
      {{"oi", "--audio", "null"}, {{"--audio", "null"}}, {"oi"}},
      {{"--audio=file:a=b.wav"}, {{"--audio", "file:a=b.wav"}}, {}},  // only the first '=' splits
      {{"--audio="}, {{"--audio", ""}}, {}},
      {{"--audio", "--vozes"}, {{"--audio", "--vozes"}}, {}},  // a value may look like an option
      {{"--audio", "-3"}, {{"--audio", "-3"}}, {}},
      {{"--vozes", "5"}, {{"--vozes", ""}}, {"5"}},
      {{"-d", "dir", "-e", "x"}, {{"-d", "dir"}, {"-e", ""}}, {"x"}},
      {{"-ddir"}, {{"-d", "dir"}}, {}},
      {{"-", "a"}, {}, {"-", "a"}},  // a lone dash is an argument
      {{"--", "-x.pptx"}, {}, {"-x.pptx"}},
      {{"--", "--audio", "null"}, {}, {"--audio", "null"}},
      {{"a", "--", "--", "-oi"}, {}, {"a", "--", "-oi"}},
      {{""}, {}, {""}},
      {{"--audio", "sdl", "--audio=null"}, {{"--audio", "sdl"}, {"--audio", "null"}}, {}},
  };
  for (const auto& c : cases) {
    const CommandLineOutcome r = ReadCommandLine(kProgram, c.args);
    const std::string where = ::testing::PrintToString(c.args);
    // Fatal, since the parsed line says nothing useful once the outcome is to stop. The error text
    // is shown to tell why.
    ASSERT_TRUE(r.go_on) << where << r.err;
    EXPECT_EQ(r.line.options, c.options) << where;
    EXPECT_EQ(r.line.arguments, c.arguments) << where;
    EXPECT_EQ(r.out + r.err, "") << where;
  }
}

// Reading stops at the first --help or --version, so a bad option after it goes unreported. A bad
// option before it wins instead, as the "a --bogus --help" row of the next test shows.
TEST(CommandLine, HelpAndVersionPrintAndEndWithStatusZero) {
  const std::string version = std::string("prog ") + KELBRIS_VERSION + "\n";
  const struct {
    Args args;
    std::string out;
  } cases[] = {
      {{"--help"}, "Uso: prog [opções] [arquivo]\nAjuda de prog\n"},
      {{"-h"}, "Uso: prog [opções] [arquivo]\nAjuda de prog\n"},
      {{"a.pptx", "--help"}, "Uso: prog [opções] [arquivo]\nAjuda de prog\n"},
      {{"--audio", "null", "--version"}, version},
      {{"--version", "--help"}, version},  // the first one met decides
      {{"--version", "--bogus"}, version},
  };
  for (const auto& c : cases) {
    const CommandLineOutcome r = ReadCommandLine(kProgram, c.args);
    const std::string where = ::testing::PrintToString(c.args);
    // Status 0 goes with stopping here, so a caller has to look at go_on to decide whether to
    // continue; the status alone doesn't tell.
    EXPECT_FALSE(r.go_on) << where;
    EXPECT_EQ(r.status, 0) << where;
    EXPECT_EQ(r.out, c.out) << where;
    EXPECT_EQ(r.err, "") << where;
  }
  // The version is the build's, not a banner.
  EXPECT_STREQ(Version(), KELBRIS_VERSION);
}

TEST(CommandLine, BadUsageIsNamedWithTheSynopsisAndStatusTwo) {
  // An unknown long option is named without its value, so "--bogus=1" is reported as "--bogus". A
  // short one is named whole, as with "-ex", because "-e" takes no value that the "x" could be.
  const struct {
    const ProgramSpec* spec;
    Args args;
    std::string first_line;
  } cases[] = {
      {&kProgram, {"--bogus"}, "prog: opção desconhecida: --bogus"},
      {&kProgram, {"--bogus=1"}, "prog: opção desconhecida: --bogus"},
      {&kProgram, {"--audiox"}, "prog: opção desconhecida: --audiox"},
      {&kProgram, {"-x.pptx"}, "prog: opção desconhecida: -x.pptx"},
      {&kProgram, {"-hx"}, "prog: opção desconhecida: -hx"},
      {&kProgram, {"-ex"}, "prog: opção desconhecida: -ex"},  // a flag takes nothing joined
      {&kProgram, {"a", "--bogus", "--help"}, "prog: opção desconhecida: --bogus"},
      {&kProgram, {"--audio"}, "prog: falta o valor de --audio"},
      {&kProgram, {"oi", "-d"}, "prog: falta o valor de -d"},
      {&kProgram, {"--vozes=5"}, "prog: a opção --vozes não leva valor"},
      {&kProgram, {"--help=x"}, "prog: a opção --help não leva valor"},
      {&kEnglish, {"--bogus"}, "tool: unknown option: --bogus"},
      {&kEnglish, {"-d"}, "tool: option -d needs a value"},
      {&kEnglish, {"--version=2"}, "tool: option --version takes no value"},
  };
  for (const auto& c : cases) {
    const CommandLineOutcome r = ReadCommandLine(*c.spec, c.args);
    const std::string where = ::testing::PrintToString(c.args);
    EXPECT_FALSE(r.go_on) << where;
    EXPECT_EQ(r.status, 2) << where;
    EXPECT_EQ(r.out, "") << where;
    // The error text is compared in full: the message, the synopsis, then a pointer to --help in
    // the program's own language.
    EXPECT_EQ(r.err, c.first_line + "\n" + c.spec->usage + "\n" +
                         (c.spec == &kProgram ? "Veja: prog --help\n" : "See: tool --help\n"))
        << where;
  }
}

TEST(CommandLine, ValuesAreLookedUpByName) {
  const CommandLine line = ReadCommandLine(kProgram, {"--audio", "sdl", "--vozes", "--audio=null"}).line;
  EXPECT_TRUE(line.Has("--vozes"));
  // "-e" is a declared option, but Has tells whether it was given.
  EXPECT_FALSE(line.Has("-e"));
  // Both values stay in the option list, and the lookup prefers the later one, so a repeated
  // option overrides the earlier.
  EXPECT_EQ(line.Value("--audio"), "null");  // the last one given
  // The second argument is the fallback for an option that was not given.
  EXPECT_EQ(line.Value("-d", "padrão"), "padrão");
}

}  // namespace
}  // namespace platform
