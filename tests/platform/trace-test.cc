// The audible-event trace: off without a file, one line per event otherwise.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/trace.h"

namespace {

TEST(Trace, WritesOneLinePerEventInUtf8) {
  char tmpl[] = "/tmp/kelbris-trace-XXXXXX";
  const int fd = mkstemp(tmpl);
  close(fd);
  platform::SetTraceFileForTests("");
  platform::Trace("beep");  // off: nothing, no crash
  EXPECT_FALSE(platform::TraceOn());
  platform::SetTraceFileForTests(tmpl);
  EXPECT_TRUE(platform::TraceOn());
  platform::Trace("speak", "A\xe7\xe3o\r\nfim");
  platform::Trace("click");
  platform::SetTraceFileForTests("");
  std::stringstream text;
  text << std::ifstream(tmpl).rdbuf();
  EXPECT_EQ(text.str(), "speak Ação\\r\\nfim\nclick\n");
  unlink(tmpl);
}

}  // namespace
