// The command line every program of the suite reads the same way: long options
// as `--name VALUE` or `--name=VALUE`, short ones as `-n VALUE` or `-nVALUE`,
// options and arguments in any order, `--` ending the options, and a lone `-`
// an argument (standard input, by custom). `--help` (or `-h`) and `--version`
// are every program's own: they print and end the program with status 0. An
// unknown option or a missing value ends it with a message and status 2.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The version of the build (the project's version), e.g. "0.1.0".
const char* Version();

struct OptionSpec {
  const char* name;   // "--audio" or "-d"
  bool takes_value;
};

enum class MessageLanguage { kPortuguese, kEnglish };

struct ProgramSpec {
  const char* name;                 // as the user types it: "kelbris"
  const char* usage;                // the synopsis ("Uso: kelbris [opções] [arquivo]"), shown after an error
  const char* help;                 // the rest of the --help text, after the synopsis
  std::span<const OptionSpec> options;  // besides --help, -h and --version
  MessageLanguage language = MessageLanguage::kPortuguese;
};

struct CommandLine {
  std::vector<std::pair<std::string, std::string>> options;  // spec name, value ("" for a flag), in order
  std::vector<std::string> arguments;

  bool Has(const char* name) const;
  // The last value given to `name`, or `fallback`.
  std::string Value(const char* name, const std::string& fallback = "") const;
};

// What reading a command line came to: go on with `line`, or end with `status`
// after printing `out` (standard output) and `err` (standard error).
struct CommandLineOutcome {
  bool go_on = false;
  int status = 0;
  std::string out;
  std::string err;
  CommandLine line;
};

// Reads `args` (without the program name). The first --help, --version or error
// met, in order, decides the outcome.
CommandLineOutcome ReadCommandLine(const ProgramSpec& spec, const std::vector<std::string>& args);

// A message about bad usage, in the program's language: "<program>: <what>",
// the synopsis, and the hint to --help.
std::string UsageError(const ProgramSpec& spec, const std::string& what);

// ReadCommandLine on main's arguments; prints and exits when the outcome is to end.
CommandLine ReadCommandLineOrExit(const ProgramSpec& spec, int argc, char** argv);

// Prints UsageError on standard error and exits with status 2.
[[noreturn]] void ExitWithUsageError(const ProgramSpec& spec, const std::string& what);

}  // namespace platform
