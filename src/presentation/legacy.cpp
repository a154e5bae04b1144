// Converting a legacy presentation with LibreOffice and reading the result.
//
// The converter runs in a process group apart from the program's, so that all of
// it (soffice starts soffice.bin) is killed at once, and every way out cleans it
// and its scratch folder: the end of the conversion, its time-out, a close request
// that arrives while it runs (the wait pumps the message queue), the program's end
// routines, and, for an end that runs no code of ours (a fatal signal, SIGKILL, a
// forced exit), a guardian shell. The guardian is started first and leads the
// group the converter joins, so the group is known before the converter runs. It
// waits on a pipe whose other end only the program holds; when that closes, it
// leaves the group (setsid), kills it and removes the folder. The program's own
// cleanup kills the guardian with the group.
#include "presentation/legacy.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/message_queue.h"
#include "platform/program.h"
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

// The conversion in progress: what every way out must clean.
struct Conversion {
  pid_t converter = -1;  // until reaped
  pid_t guardian = -1;   // until reaped
  pid_t group = -1;      // the guardian's pid (the converter's without one), until killed
  std::string scratch;   // the scratch folder (profile and output), until removed
  int guardian_fd = -1;  // our end of the guardian's pipe
};

Conversion& Running() {
  static Conversion conversion;
  return conversion;
}

bool Active(const Conversion& c) { return c.group > 0 || !c.scratch.empty() || c.guardian_fd >= 0; }

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Reaps `pid`, waiting about `ms` milliseconds at most; true when it was reaped.
bool ReapWithin(pid_t pid, int ms, int* status) {
  for (int waited = 0;; waited += 5) {
    const pid_t done = ::waitpid(pid, status, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) return done == pid;
    if (waited >= ms) return false;
    if (done == 0) Pause(5);
  }
}

// Every signal at its default action and none blocked, but for `blocked`; the
// process group `group` (0: a new one led by the process).
void SetUpProcess(posix_spawnattr_t* attr, pid_t group, std::initializer_list<int> blocked) {
  sigset_t mask, defaults;
  sigemptyset(&mask);
  for (int s : blocked) sigaddset(&mask, s);
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD, SIGWINCH, SIGUSR1, SIGUSR2}) {
    sigaddset(&defaults, s);
  }
  posix_spawnattr_setsigmask(attr, &mask);
  posix_spawnattr_setsigdefault(attr, &defaults);
  // Out of the program's process group: out of reach of the terminal's signals,
  // and killed whole.
  posix_spawnattr_setpgroup(attr, group);
  posix_spawnattr_setflags(attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// The program's environment with TMPDIR set to `tmp`.
std::vector<std::string> EnvironmentWithTmp(const std::string& tmp) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
  }
  env.push_back("TMPDIR=" + tmp);
  return env;
}

// Spawns `args` with `in_fd` (or /dev/null) as standard input, /dev/null as
// output, no other file of the program's and the environment `env` (empty: the
// program's); the pid, or -1.
pid_t Spawn(const std::vector<std::string>& args, int in_fd, pid_t group, std::initializer_list<int> blocked,
            const std::vector<std::string>& env = {}) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  for (int fd = 1; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  SetUpProcess(&attr, group, blocked);
  pid_t pid = -1;
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), env.empty() ? environ : envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return spawned == 0 ? pid : -1;
}

// The guardian: waits for the end of its standard input (a pipe), then leaves
// its group and kills it (the converter with whatever it started) and removes the
// folder. Its standard input ends when the program ends, however it ends.
constexpr char kGuardianScript[] =
    "while read -r line; do :; done\n"
    "exec /usr/bin/setsid /bin/sh -c 'kill -s KILL -- \"-$1\"; rm -rf -- \"$2\"' kelbris-guardian \"$$\" \"$1\"\n";

// Without a guardian the converter leads its own group and the conversion still
// runs; only an end that runs none of our code would then leave it behind.
void StartGuardian(Conversion& c) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  // The terminal's and a session's signals do not end it before its work is done.
  c.guardian = Spawn({"/bin/sh", "-c", kGuardianScript, "kelbris-guardian", c.scratch}, fds[0], 0,
                     {SIGHUP, SIGINT, SIGTERM, SIGQUIT});
  ::close(fds[0]);
  if (c.guardian < 0) {
    ::close(fds[1]);
    return;
  }
  c.guardian_fd = fds[1];
  c.group = c.guardian;
}

// True while a process of the group still runs. What the converter started is
// reaped by init, which may take its time; as a zombie it has closed its files.
bool GroupRuns(pid_t group) {
  if (::kill(-group, 0) != 0) return false;
  std::error_code error;
  std::filesystem::directory_iterator proc("/proc", error);
  if (error) return true;  // no /proc: only the bounded wait is left
  for (const auto& entry : proc) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    const std::size_t paren = stat.rfind(')');
    if (paren == std::string::npos) continue;
    std::istringstream fields(stat.substr(paren + 1));
    char state = 0;
    long parent = 0, process_group = 0;
    if (fields >> state >> parent >> process_group && process_group == group && state != 'Z' &&
        state != 'X') {
      return true;
    }
  }
  return false;
}

// Ends the conversion wherever it stands: the group (guardian, converter and what
// it started) killed, its processes reaped, and, once the group has stopped, so
// that nothing writes in it any more, the folder removed.
void Finish(Conversion& c) {
  if (c.group > 0) {
    ::kill(-c.group, SIGKILL);
    int status = 0;
    for (pid_t* child : {&c.converter, &c.guardian}) {
      if (*child > 0) ReapWithin(*child, 2000, &status);
      *child = -1;
    }
    for (int waited = 0; waited < 1000 && GroupRuns(c.group); waited += 5) Pause(5);
    c.group = -1;
  }
  if (!c.scratch.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(c.scratch, ignored);
    c.scratch.clear();
  }
  if (c.guardian_fd >= 0) ::close(c.guardian_fd);
  c.guardian_fd = -1;
}

// The program's end routine: a conversion still running is stopped.
void EndConversion() { Finish(Running()); }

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

// While the converter runs, the program's messages go on being handled (keys are
// kept, sound completions arrive); a close or quit message is taken out instead.
bool CloseRequested(platform::Message& close) {
  if (!platform::msgq::Started()) return false;
  platform::Message msg;
  while (platform::msgq::PeekMessage(msg)) {
    if (msg.message == platform::WM_CLOSE || msg.message == platform::WM_QUIT) {
      close = msg;
      return true;
    }
    platform::msgq::DispatchMessage(msg);
  }
  return false;
}

enum class Outcome { kConverted, kFailed, kTimedOut, kClosed };

ConversionProgress& Progress() {
  static ConversionProgress progress;
  return progress;
}

// Tells the progress hook, when there is one, how long the converter has run.
void ReportProgress(int seconds) {
  const ConversionProgress progress = Progress();  // the hook may replace itself
  if (progress) progress(seconds);
}

// Runs the converter until it ends, its time runs out or a close is requested.
// `detail` says how a failed converter ended.
Outcome RunConverter(Conversion& c, const std::vector<std::string>& args, std::uint64_t timeout_ms,
                     platform::Message& close, std::string& detail) {
  // LibreOffice's own temporary folder, which a killed LibreOffice leaves behind,
  // inside the scratch folder too.
  const std::vector<std::string> env = EnvironmentWithTmp(c.scratch);
  // Into the guardian's group, or a new one of its own (without a guardian, or
  // when the guardian is gone and its group with it).
  pid_t pid = c.group > 0 ? Spawn(args, -1, c.group, {}, env) : -1;
  if (pid < 0) {
    pid = Spawn(args, -1, 0, {}, env);
    if (pid > 0) c.group = pid;
  }
  if (pid < 0) {
    detail = "could not start " + args[0];
    return Outcome::kFailed;
  }
  c.converter = pid;
  // Real time, whatever clock the rest of the program runs on.
  const auto started = std::chrono::steady_clock::now();
  const auto deadline = started + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  int reported = 0;
  ReportProgress(0);
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      c.converter = -1;
      detail = std::strerror(errno);
      return Outcome::kFailed;
    }
    if (std::chrono::steady_clock::now() >= deadline) return Outcome::kTimedOut;
    if (CloseRequested(close)) return Outcome::kClosed;
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    if (waited.count() > reported) {
      reported = static_cast<int>(waited.count());
      ReportProgress(reported);
    }
    Pause(20);
  }
  c.converter = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Outcome::kConverted;
  detail = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                               : "exit status " + std::to_string(WEXITSTATUS(status));
  return Outcome::kFailed;
}

// Finishes the running conversion however the reading ends.
struct FinishAtEnd {
  ~FinishAtEnd() { Finish(Running()); }
};

}  // namespace

void SetOfficeConverter(OfficeConverter converter) { Converter() = std::move(converter); }

const OfficeConverter& CurrentOfficeConverter() { return Converter(); }

void SetConversionProgress(ConversionProgress progress) { Progress() = std::move(progress); }

namespace detail {

Presentation ReadLegacy(const std::string& path, const ReadLimits& limits) {
  const std::string office = FindOffice();
  if (office.empty()) throw OpenError(OpenFailure::kNeedsLibreOffice, path);
  std::error_code error;
  // An absolute name: a file name can never be taken for an option.
  const std::string input = std::filesystem::absolute(path, error).lexically_normal().string();
  if (error) throw OpenError(OpenFailure::kMissing, path);
  Conversion& c = Running();
  // One at a time (a message handled during a conversion could ask for another).
  if (Active(c)) throw OpenError(OpenFailure::kConversionFailed, path, "another conversion is running");
  platform::RegisterUnitEnd("legacy", EndConversion);
  const FinishAtEnd finish;
  const char* tmp = std::getenv("TMPDIR");
  std::string scratch = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/kelbris-convert-XXXXXX";
  if (::mkdtemp(scratch.data()) == nullptr) {
    throw OpenError(OpenFailure::kConversionFailed, path, "no temporary directory");
  }
  c.scratch = scratch;
  StartGuardian(c);
  const std::string out = scratch + "/out";
  const std::vector<std::string> args = {
      office, "--headless", "--invisible", "--norestore", "--nologo", "--nolockcheck",
      "--nodefault", "-env:UserInstallation=" + FileUrl(scratch + "/profile"),
      "--convert-to", "pptx", "--outdir", out, input};
  platform::Message close;
  std::string detail;
  switch (RunConverter(c, args, Converter().timeout_ms, close, detail)) {
    case Outcome::kConverted: break;
    case Outcome::kFailed: throw OpenError(OpenFailure::kConversionFailed, path, detail);
    case Outcome::kTimedOut: throw OpenError(OpenFailure::kConversionTimedOut, path);
    case Outcome::kClosed:
      // Cleaned first, then the message goes where it would have gone: the main
      // window ends the program, a quit is posted again for the loop that waits.
      Finish(c);
      if (close.message == platform::WM_QUIT) {
        platform::msgq::PostQuitMessage(static_cast<int>(close.wParam));
      } else {
        platform::msgq::DispatchMessage(close);
      }
      throw OpenError(OpenFailure::kConversionFailed, path, "closed during the conversion");
  }
  std::string converted;
  for (const auto& entry : std::filesystem::directory_iterator(out, error)) {
    if (entry.path().extension() == ".pptx") converted = entry.path().string();
  }
  // LibreOffice ends with status 0 when it cannot load a file, and writes nothing.
  if (converted.empty()) throw OpenError(OpenFailure::kDamaged, path, "LibreOffice wrote nothing");
  Package package(converted, limits);
  Presentation deck = ReadOoxml(package, path, limits);
  deck.kind = DeckKind::kPresentation;
  return deck;
}

}  // namespace detail

}  // namespace presentation
