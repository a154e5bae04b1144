// The system clipboard through the terminal and the desktop's tools.
#include "console/term_clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/clock.h"

// Encodes data as base64 and reads the desktop clipboard by running an external tool.
// ReadSystemClipboard picks a tool from the session's environment variables and PATH, and
// RunReader starts it, collects its output through a pipe and enforces a deadline.
extern char** environ;

namespace term_clipboard {
namespace {

bool ProgramOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
    // Empty PATH entries are skipped rather than taken as the current directory.
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

// Runs a clipboard reader (argument vector, no shell) and collects its output,
// giving up after `timeout_ms`.
bool RunReader(const char* const argv[], std::string& out, int timeout_ms) {
  int pipefd[2];
  // Close-on-exec keeps both pipe ends out of the tool; the copy made on descriptor 1 does not
  // inherit the flag and stays open.
  if (pipe2(pipefd, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  // A child inherits the caller's blocked signals, so the mask is emptied for it. The new session
  // detaches it from the controlling terminal.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &fa, &attr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // While the parent held a write end, read would not report end of file.
  close(pipefd[1]);
  if (rc != 0) {
    close(pipefd[0]);
    return false;
  }
  // One deadline covers the whole run, so a tool that trickles output cannot extend it.
  const std::uint64_t end = platform::MonotonicMs() + static_cast<std::uint64_t>(timeout_ms);
  bool ok = true;
  char buf[4096];
  for (;;) {
    const std::uint64_t now = platform::MonotonicMs();
    if (now >= end) {
      ok = false;
      break;
    }
    pollfd p{pipefd[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(end - now)) <= 0) continue;
    ssize_t n = read(pipefd[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Past 1 MiB the output is still read but discarded, so the tool does not block on a full
    // pipe.
    if (out.size() < (1u << 20)) out.append(buf, static_cast<std::size_t>(n));
  }
  close(pipefd[0]);
  // Killed before the wait below, which would otherwise last as long as the tool does.
  if (!ok) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::string Base64(std::string_view in) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Adding to i avoids the unsigned wraparound that size() - 2 would give for short input. "Man"
  // becomes "TWFu".
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                       static_cast<unsigned char>(in[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One or two bytes remain, padded with zero bits: "M" gives "TQ==" and "Ma" gives "TWE=".
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < in.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool ReadSystemClipboard(std::string& utf8) {
  utf8.clear();
  if (std::getenv("WAYLAND_DISPLAY") && ProgramOnPath("wl-paste")) {
    static const char* const argv[] = {"wl-paste", "--no-newline", nullptr};
    if (RunReader(argv, utf8, 1000)) return true;
    // A failed run may leave partial output, which must not mix with the next tool's.
    utf8.clear();
  }
  if (std::getenv("DISPLAY") && ProgramOnPath("xclip")) {
    static const char* const argv[] = {"xclip", "-o", "-selection", "clipboard", nullptr};
    if (RunReader(argv, utf8, 1000)) return true;
    utf8.clear();
  }
  return false;
}

}  // namespace term_clipboard
