/*
 * Turns a program's arguments into options and plain arguments by checking each against the
 * program's option table, or into the text and status to end with. ReadCommandLine does this
 * without printing or exiting, so its result can be inspected; ReadCommandLineOrExit and
 * ExitWithUsageError do the output and end the process. Reading stops at the first error or
 * built-in request, and an outcome lets the program go on only after the whole list was read.
 * Bad-usage messages pass through UsageError, which puts them in the language of the spec.
 */
#include "platform/command_line.h"

#include <cstdio>
#include <cstdlib>

#ifndef KELBRIS_VERSION
#error "KELBRIS_VERSION is set by the build from the project's version"
#endif

namespace platform {

namespace {

// Null counts as empty, and empty text stays empty, so a program without a synopsis prints no
// blank line.
std::string WithNewline(const char* text) {
  std::string line = text != nullptr ? text : "";
  if (!line.empty() && line.back() != '\n') line += '\n';
  return line;
}

bool Portuguese(const ProgramSpec& spec) { return spec.language == MessageLanguage::kPortuguese; }

const OptionSpec* Find(const ProgramSpec& spec, const std::string& name) {
  for (const OptionSpec& o : spec.options)
    if (name == o.name) return &o;
  return nullptr;
}

// Leaves go_on false, which is what makes the caller stop.
CommandLineOutcome Ended(int status, std::string out, std::string err) {
  CommandLineOutcome outcome;
  outcome.status = status;
  outcome.out = std::move(out);
  outcome.err = std::move(err);
  return outcome;
}

CommandLineOutcome Bad(const ProgramSpec& spec, const std::string& what) { return Ended(2, "", UsageError(spec, what)); }

std::string Unknown(const ProgramSpec& spec, const std::string& option) {
  return (Portuguese(spec) ? "opção desconhecida: " : "unknown option: ") + option;
}

}  // namespace

const char* Version() { return KELBRIS_VERSION; }

bool CommandLine::Has(const char* name) const {
  for (const auto& [option, value] : options)
    if (option == name) return true;
  return false;
}

std::string CommandLine::Value(const char* name, const std::string& fallback) const {
  std::string found = fallback;
  // No early exit, so the last one wins: "--tom 1 --tom 2" gives "2".
  for (const auto& [option, value] : options)
    if (option == name) found = value;
  return found;
}

std::string UsageError(const ProgramSpec& spec, const std::string& what) {
  std::string text = std::string(spec.name) + ": " + what + "\n" + WithNewline(spec.usage);
  text += (Portuguese(spec) ? "Veja: " : "See: ") + std::string(spec.name) + " --help\n";
  return text;
}

CommandLineOutcome ReadCommandLine(const ProgramSpec& spec, const std::vector<std::string>& args) {
  CommandLineOutcome outcome;
  CommandLine& line = outcome.line;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The size test makes an empty string and a lone "-" arguments, and guarantees that arg[1]
    // exists below.
    if (options_done || arg.size() < 2 || arg[0] != '-') {
      line.arguments.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    // The option's name and, when written into it, its value.
    std::string name = arg, value;
    bool value_attached = false;
    const OptionSpec* spec_option = nullptr;
    if (arg[1] == '-') {
      // Only the first '=' splits: "--a=b=c" is "--a" with the value "b=c". "--a=" attaches an
      // empty value, which value_attached tells apart from no value.
      const std::size_t equals = arg.find('=');
      if (equals != std::string::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
        value_attached = true;
      }
      spec_option = Find(spec, name);
    } else {
      // The whole text is tried before it is split, so a listed "-ab" wins over "-a" with the
      // value "b".
      spec_option = Find(spec, arg);
      if (spec_option == nullptr) {
        // "-dDIR": a short option with its value joined.
        const OptionSpec* joined = Find(spec, arg.substr(0, 2));
        // A flag never takes joined text: with "-v" a flag and "-vx" not listed, "-vx" is reported
        // whole as unknown, and flags cannot be bundled.
        if (joined != nullptr && joined->takes_value) {
          spec_option = joined;
          name = arg.substr(0, 2);
          value = arg.substr(2);
          value_attached = true;
        }
      }
    }
    // Reached only when the table has no match, so a program that lists "-h" itself replaces the
    // built-in one.
    if (spec_option == nullptr) {
      if (name == "--help" || name == "-h" || name == "--version") {
        if (value_attached)
          return Bad(spec, Portuguese(spec) ? "a opção " + name + " não leva valor" : "option " + name + " takes no value");
        if (name == "--version") return Ended(0, std::string(spec.name) + " " + Version() + "\n", "");
        // Here the help text is appended directly, without the null check of WithNewline, so
        // spec.help must not be null.
        return Ended(0, WithNewline(spec.usage) + spec.help, "");
      }
      return Bad(spec, Unknown(spec, name));
    }
    if (!spec_option->takes_value) {
      if (value_attached)
        return Bad(spec, Portuguese(spec) ? "a opção " + name + " não leva valor" : "option " + name + " takes no value");
      line.options.emplace_back(spec_option->name, "");
      continue;
    }
    if (!value_attached) {
      // The next argument is the value whatever it looks like ("--tom -3").
      if (i + 1 >= args.size())
        return Bad(spec, Portuguese(spec) ? "falta o valor de " + name : "option " + name + " needs a value");
      // Advancing i consumes the value, so the loop does not read it again as an option; even "--"
      // or "--help" is taken as a value here.
      value = args[++i];
    }
    line.options.emplace_back(spec_option->name, value);
  }
  outcome.go_on = true;
  return outcome;
}

CommandLine ReadCommandLineOrExit(const ProgramSpec& spec, int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  CommandLineOutcome outcome = ReadCommandLine(spec, args);
  // Returning a member of a local would copy it; the move hands over the vectors.
  if (outcome.go_on) return std::move(outcome.line);
  std::fputs(outcome.out.c_str(), stdout);
  std::fputs(outcome.err.c_str(), stderr);
  std::fflush(stdout);
  std::exit(outcome.status);
}

void ExitWithUsageError(const ProgramSpec& spec, const std::string& what) {
  std::fputs(UsageError(spec, what).c_str(), stderr);
  std::exit(2);
}

}  // namespace platform
