// Choosing the console's back-end: --console, then TALIXA_CONSOLE, then the
// terminal when there is one, else headless; a window only when asked for.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "console/console_backend.h"

namespace {

TEST(BackendRegistryTest, TheOptionWinsOverTheVariableAndBadNamesAreTold) {
  const struct {
    const char* option;
    const char* env;  // nullptr: unset
    const char* want;
    const char* error_part;  // nullptr: no error
  } cases[] = {
      {"", nullptr, "", nullptr},
      {"window", nullptr, "window", nullptr},
      {"terminal", "window", "terminal", nullptr},
      {"", "window", "window", nullptr},
      {"", "headless", "headless", nullptr},
      {"janela", nullptr, "", "console desconhecido: janela"},
      {"", "janela", "", "TALIXA_CONSOLE desconhecido: janela"},
      {"headless", "janela", "headless", nullptr},  // the variable is not even read
      {"window,echo", nullptr, "", "console desconhecido"},
  };
  for (const auto& c : cases) {
    if (c.env)
      setenv("TALIXA_CONSOLE", c.env, 1);
    else
      unsetenv("TALIXA_CONSOLE");
    std::string error;
    EXPECT_EQ(console::RequestedBackend(c.option, error), c.want) << c.option << " / " << (c.env ? c.env : "-");
    if (c.error_part)
      EXPECT_NE(error.find(c.error_part), std::string::npos) << error;
    else
      EXPECT_EQ(error, "") << c.option;
  }
  unsetenv("TALIXA_CONSOLE");
}

TEST(BackendRegistryTest, AProgramOpensAWindowOnlyWhenAsked) {
  // The tests run without a terminal on standard input and output.
  EXPECT_EQ(console::ProgramBackendName(""), "headless,echo");
  EXPECT_EQ(console::ProgramBackendName("headless"), "headless,echo");
  EXPECT_EQ(console::ProgramBackendName("window"), "window");
  EXPECT_EQ(console::ProgramBackendName("terminal"), "terminal");
}

TEST(BackendRegistryTest, EveryNameMakesItsBackEnd) {
  for (const char* name : {"terminal", "window", "window,echo", "headless", "headless,echo"}) {
    std::unique_ptr<console::Backend> b(console::CreateBackend(name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(std::string(name).rfind(b->Name(), 0), 0u) << name;
  }
  EXPECT_EQ(console::CreateBackend("janela"), nullptr);
}

}  // namespace
