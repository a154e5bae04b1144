// Console back-ends by name, and the choice among them.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "console/console_backend.h"

namespace console {

Backend* CreateHeadlessBackend(bool echo);
Backend* CreateTerminalBackend();
Backend* CreateWindowBackend(bool echo);

// Names must match exactly, and any other, the empty one included, gives nullptr. The echo forms
// are accepted here but not by RequestedBackend, so an option or variable cannot ask for them
// directly.
Backend* CreateBackend(std::string_view name) {
  if (name == "headless") return CreateHeadlessBackend(false);
  if (name == "headless,echo") return CreateHeadlessBackend(true);
  if (name == "terminal") return CreateTerminalBackend();
  if (name == "window") return CreateWindowBackend(false);
  if (name == "window,echo") return CreateWindowBackend(true);
  return nullptr;
}

const char* DefaultBackendName() { return isatty(0) ? "terminal" : "headless"; }

std::string RequestedBackend(const std::string& option, std::string& error) {
  error.clear();
  auto known = [](const std::string& n) { return n == "terminal" || n == "window" || n == "headless"; };
  if (!option.empty()) {
    if (known(option)) return option;
    error = "console desconhecido: " + option + " (use terminal, window ou headless)";
    return {};
  }
  const char* env = std::getenv("TALIXA_CONSOLE");
  if (!env || !*env) return {};
  if (known(env)) return env;
  // Unlike a bad option, this message says the default is used; both cases return an empty name,
  // so the caller has to look at error.
  error = std::string("TALIXA_CONSOLE desconhecido: ") + env + " (use terminal, window ou headless); usando o padrão.";
  return {};
}

std::string ProgramBackendName(const std::string& requested) {
  if (requested == "terminal" || requested == "window") return requested;
  // Output must be a terminal too: with it piped, an empty request falls through to the echo form,
  // as does a plain "headless".
  if (requested.empty() && isatty(0) && isatty(1)) return "terminal";
  return "headless,echo";
}

std::string ProgramBackendFromCommandLine(const platform::ProgramSpec& program, const platform::CommandLine& line) {
  std::string error;
  const std::string requested = RequestedBackend(line.Value("--console"), error);
  if (!error.empty()) {
    // Without --console on the line the error can only come from the variable: it is printed, and
    // the empty request takes the default.
    if (line.Has("--console")) platform::ExitWithUsageError(program, error);
    std::fprintf(stderr, "%s: %s\n", program.name, error.c_str());
  }
  return ProgramBackendName(requested);
}

}  // namespace console
