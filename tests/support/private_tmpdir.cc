// Every test program works in a temporary directory of its own. ctest runs each
// test as a separate process, several at once, and many fixtures keep their
// files under fixed names in ::testing::TempDir(); a directory per process keeps
// two tests from writing the same file. A program started by a test (a death
// test's child, the test program run again) inherits the directory and leaves
// it to its parent.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct PrivateTmpDir {
  std::string path;
  pid_t owner = 0;

  PrivateTmpDir() {
    const char* inherited = std::getenv("TEST_TMPDIR");
    if (inherited != nullptr && inherited[0] != '\0') return;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/kelbris-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;  // the tests fall back on the shared /tmp
    path = pattern;
    owner = ::getpid();
    ::setenv("TEST_TMPDIR", path.c_str(), 1);
  }
  ~PrivateTmpDir() {
    // A forked child that exits normally must not take its parent's files.
    if (path.empty() || ::getpid() != owner) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const PrivateTmpDir g_private_tmpdir;

}  // namespace
