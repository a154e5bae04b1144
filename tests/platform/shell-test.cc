// The shell's "open": the argument vector it builds, and a real start: detached,
// in a session of its own, on /dev/null, with none of our descriptors, reaped.
#include "platform/shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Argv = std::vector<std::string>;

// Checks the two halves of opening something: turning a program and a target into an argument
// vector, and starting that vector as a detached process. The first half is a plain table of
// inputs and results. The second runs a real shell script, which can report only through a file
// because its standard streams are on /dev/null; the test waits for that file and then reads the
// child's account of itself.
TEST(ShellOpen, BuildsAnArgumentVector) {
  const struct {
    const char* program;
    const char* target;
    Argv argv;
  } cases[] = {
      {"", "http://www.x.br", {"xdg-open", "http://www.x.br"}},
      {"", "-rf", {"xdg-open", "./-rf"}},
      {"", "--help x", {"xdg-open", "./--help x"}},
      {"navegador", "-x.html", {"navegador", "./-x.html"}},
      {"/opt/leitor de pdf", "a b.pdf", {"/opt/leitor de pdf", "a b.pdf"}},
      {"/usr/local/bin/prog", "", {"/usr/local/bin/prog"}},
      {"", "", {}},
  };
  // An empty program stands for xdg-open. A target beginning with '-' gets "./" in front, so "-rf"
  // cannot be taken for an option, and blanks never split an argument. An empty target is left
  // out, and with both empty the vector is empty too.
  for (const auto& c : cases) EXPECT_EQ(platform::ShellOpenArguments(c.program, c.target), c.argv) << c.target;
}

class ShellSpawnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-shell-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Waits (up to 10 s) for a file the child writes last.
  bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
      if (std::filesystem::exists(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string dir_;
};

TEST_F(ShellSpawnTest, TheChildIsDetachedAndReaped) {
  // The child reports its arguments, its standard streams, whether our
  // descriptor reached it, its session and its process id.
  const std::string script = dir_ + "/relata";
  // The report is written under a temporary name and then renamed, so the awaited file appears
  // only when complete. Field 6 of /proc stat is the session; cutting at blanks works because the
  // script's name, which is field 2, has none.
  std::ofstream(script) << "#!/bin/sh\n"
                           "out=\"$1\"; fd=\"$2\"; shift 2\n"
                           "s0=$(readlink /proc/$$/fd/0); s1=$(readlink /proc/$$/fd/1); s2=$(readlink /proc/$$/fd/2)\n"
                           "{ for a in \"$@\"; do echo \"arg:$a\"; done\n"
                           "  echo \"fd0:$s0\"; echo \"fd1:$s1\"; echo \"fd2:$s2\"\n"
                           "  if [ -e /proc/$$/fd/$fd ]; then echo inherited; else echo closed; fi\n"
                           "  echo \"sid:$(cut -d' ' -f6 /proc/$$/stat)\"\n"
                           "  echo \"pid:$$\"\n"
                           "} > \"$out.tmp\"\n"
                           "mv \"$out.tmp\" \"$out\"\n";
  chmod(script.c_str(), 0755);
  const int ours = open("/dev/null", O_RDONLY);  // not close-on-exec
  // Below 3 it would be one of the standard streams, which the child has open anyway, and the
  // "closed" check would prove nothing.
  ASSERT_GE(ours, 3);
  const std::string out = dir_ + "/saida";
  // The script consumes the first two arguments and echoes the other three. A shell in between
  // would split "a b;c" and expand "$(x)"; both must arrive as written.
  ASSERT_TRUE(platform::SpawnDetached({script, out, std::to_string(ours), "-rf", "a b;c", "$(x)"}));
  close(ours);
  ASSERT_TRUE(WaitForFile(out));
  std::ifstream in(out);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Three arguments, three streams, the descriptor's state, the session and the process id.
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[0], "arg:-rf");
  EXPECT_EQ(lines[1], "arg:a b;c");
  EXPECT_EQ(lines[2], "arg:$(x)");
  EXPECT_EQ(lines[3], "fd0:/dev/null");
  EXPECT_EQ(lines[4], "fd1:/dev/null");
  EXPECT_EQ(lines[5], "fd2:/dev/null");
  EXPECT_EQ(lines[6], "closed");
  const std::string pid = lines[8].substr(4);
  EXPECT_EQ(lines[7], "sid:" + pid);  // a session of its own
  // Once it ends it is reaped: no zombie stays behind.
  bool gone = false;
  for (int i = 0; i < 1000 && !gone; ++i) {
    // A zombie keeps its /proc entry until its parent collects it, so a missing entry shows more
    // than that the script ended.
    gone = !std::filesystem::exists("/proc/" + pid);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone);
}

TEST_F(ShellSpawnTest, AProgramThatCannotStartIsAFailure) {
  // The result must cover the exec itself: a process that was created but could not run the
  // program counts as a failure.
  EXPECT_FALSE(platform::SpawnDetached({dir_ + "/nada"}));
  EXPECT_FALSE(platform::SpawnDetached({"kelbris-no-such-program"}));
  EXPECT_FALSE(platform::SpawnDetached({}));
  EXPECT_FALSE(platform::ShellOpen("", ""));
  std::ofstream(dir_ + "/texto") << "x";
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/texto"));
  EXPECT_FALSE(platform::IsExecutableFile(dir_ + "/texto"));
  // A directory carries execute bits too, where they mean search, so the mode alone does not
  // decide.
  EXPECT_FALSE(platform::IsExecutableFile(dir_));
  EXPECT_TRUE(platform::IsExecutableFile("/bin/sh"));
}

}  // namespace
