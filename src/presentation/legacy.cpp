// Converting a legacy presentation with LibreOffice and reading the result.
#include "presentation/legacy.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "presentation/readers.h"

extern char** environ;

namespace presentation {

namespace {

OfficeConverter& Converter() {
  static OfficeConverter converter;
  return converter;
}

// The converter program, or empty when it is not installed.
std::string FindOffice() {
  const std::string& program = Converter().program;
  if (!program.empty()) return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
  const char* path = std::getenv("PATH");
  const std::string dirs = path != nullptr && *path != '\0' ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/soffice";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

// A temporary directory removed with the object.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& file) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") +
                          "/kelbris-convert-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw OpenError(OpenFailure::kNeedsLibreOffice, file, "no temporary directory");
    }
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A file URL for a local path: bytes other than unreserved ones and '/' escaped.
std::string FileUrl(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

// Runs the converter; true when it ended by itself with status 0.
bool RunConverter(const std::vector<std::string>& args, std::uint64_t timeout_ms) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group (killed whole at the time-out), with the signals the
  // message queue blocks unblocked and every signal at its default action.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD, SIGWINCH, SIGUSR1, SIGUSR2}) {
    sigaddset(&defaults, s);
  }
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) return false;

  // Real time, whatever clock the rest of the program runs on.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

void SetOfficeConverter(OfficeConverter converter) { Converter() = std::move(converter); }

const OfficeConverter& CurrentOfficeConverter() { return Converter(); }

namespace detail {

Presentation ReadLegacy(const std::string& path, const ReadLimits& limits) {
  const std::string office = FindOffice();
  if (office.empty()) throw OpenError(OpenFailure::kNeedsLibreOffice, path);
  ScratchDir scratch(path);
  const std::string out = scratch.path() + "/out";
  std::error_code error;
  // An absolute name: a file name can never be taken for an option.
  const std::string input = std::filesystem::absolute(path, error).lexically_normal().string();
  if (error) throw OpenError(OpenFailure::kMissing, path);
  const std::vector<std::string> args = {
      office, "--headless", "--invisible", "--norestore", "--nologo", "--nolockcheck",
      "--nodefault", "-env:UserInstallation=" + FileUrl(scratch.path() + "/profile"),
      "--convert-to", "pptx", "--outdir", out, input};
  if (!RunConverter(args, Converter().timeout_ms)) {
    throw OpenError(OpenFailure::kDamaged, path, "LibreOffice could not convert it");
  }
  std::string converted;
  for (const auto& entry : std::filesystem::directory_iterator(out, error)) {
    if (entry.path().extension() == ".pptx") converted = entry.path().string();
  }
  if (converted.empty()) throw OpenError(OpenFailure::kDamaged, path, "LibreOffice wrote nothing");
  Package package(converted, limits);
  Presentation deck = ReadOoxml(package, path, limits);
  deck.kind = DeckKind::kPresentation;
  return deck;
}

}  // namespace detail

}  // namespace presentation
