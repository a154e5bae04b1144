// Console back-ends by name.
#include <unistd.h>

#include "console/console_backend.h"

namespace console {

Backend* CreateHeadlessBackend(bool echo);
Backend* CreateTerminalBackend();

Backend* CreateBackend(std::string_view name) {
  if (name == "headless") return CreateHeadlessBackend(false);
  if (name == "headless,echo") return CreateHeadlessBackend(true);
  if (name == "terminal") return CreateTerminalBackend();
  return nullptr;
}

const char* DefaultBackendName() { return isatty(0) ? "terminal" : "headless"; }

}  // namespace console
