// The bridge process: started in a process group of its own with two pipes,
// one request and one answer at a time, every wait bounded, and the whole group
// killed on every way out (a failed answer, the end of the show, the program's
// end routines). Should the program end without running them (SIGKILL), the
// bridge sees its standard input end and ends LibreOffice itself.
#include "presentation/office_bridge.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

#include "platform/message_queue.h"
#include "platform/program.h"

extern char** environ;

namespace presentation::office {

namespace {

// The groups of the bridges that run and their scratch folders, for the end routine.
std::map<pid_t, std::string>& Groups() {
  static std::map<pid_t, std::string> groups;
  return groups;
}

// Removes a bridge's scratch folder and the socket that LibreOffice, killed,
// leaves in /tmp for the pipe named after it.
void RemoveFolder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  const std::string pipe = "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" +
                           std::filesystem::path(folder).filename().string();
  std::filesystem::remove(pipe, ignored);
}

std::uint64_t NowMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// Kills a group and reaps its leader, waiting about `ms` at most.
void KillGroup(pid_t pid, int ms) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  int status = 0;
  for (int waited = 0; waited <= ms; waited += 5) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) break;
    ::usleep(5000);
  }
}

// Handles the program's messages while a long request runs; false when a close
// or quit message came (posted again for the program's own loop).
bool PumpAllButClose() {
  if (!platform::msgq::Started()) return true;
  platform::Message msg;
  while (platform::msgq::PeekMessage(msg)) {
    if (msg.message == platform::WM_CLOSE || msg.message == platform::WM_QUIT) {
      if (msg.message == platform::WM_QUIT) {
        platform::msgq::PostQuitMessage(static_cast<int>(msg.wParam));
      } else {
        platform::msgq::PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
      }
      return false;
    }
    platform::msgq::DispatchMessage(msg);
  }
  return true;
}

}  // namespace

void EndBridges() {
  const std::map<pid_t, std::string> groups = Groups();
  for (const auto& [group, folder] : groups) {
    KillGroup(group, 1000);
    RemoveFolder(folder);
  }
  Groups().clear();
}

Bridge::~Bridge() { Stop(); }

bool Bridge::Start(std::vector<std::string> argv) {
  Stop();
  if (argv.empty()) return false;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/kelbris-show-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  scratch_ = pattern;
  argv.push_back(scratch_);
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return false;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return false;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigfillset(&defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(in[0]);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(in[1]);
    ::close(out[0]);
    RemoveFolder(std::exchange(scratch_, {}));
    return false;
  }
  pid_ = pid;
  to_ = in[1];
  from_ = out[0];
  ::fcntl(from_, F_SETFL, ::fcntl(from_, F_GETFL) | O_NONBLOCK);
  Groups()[pid_] = scratch_;
  platform::RegisterUnitEnd("office-bridge", EndBridges);
  buffer_.clear();
  events_.clear();
  return true;
}

bool Bridge::Running() {
  if (pid_ < 0) return false;
  int status = 0;
  const pid_t done = ::waitpid(pid_, &status, WNOHANG);
  if (done == pid_ || (done < 0 && errno == ECHILD)) {
    Stop();
    return false;
  }
  return true;
}

void Bridge::Stop(int grace_ms) {
  if (pid_ < 0) {
    RemoveFolder(std::exchange(scratch_, {}));
    return;
  }
  if (grace_ms > 0 && to_ >= 0) {
    // Asked politely first: the bridge closes the show and LibreOffice.
    if (WriteAll("{\"cmd\":\"quit\"}\n")) {
      const std::uint64_t until = NowMs() + static_cast<std::uint64_t>(grace_ms);
      int status = 0;
      while (NowMs() < until) {
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_ || (done < 0 && errno == ECHILD)) break;
        JsonLine ignored;
        ReadLine(ignored, 20);
      }
    }
  }
  if (to_ >= 0) ::close(to_);
  if (from_ >= 0) ::close(from_);
  to_ = from_ = -1;
  KillGroup(pid_, 2000);
  Groups().erase(pid_);
  RemoveFolder(std::exchange(scratch_, {}));
  pid_ = -1;
  buffer_.clear();
}

bool Bridge::WriteAll(const std::string& text) {
  // A bridge that has gone away must not end the program with SIGPIPE: the
  // signal is held while writing and a pending one taken back.
  sigset_t pipe_signal, old;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &old);
  std::size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    const ssize_t n = ::write(to_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (!ok) {
    const timespec zero{0, 0};
    ::sigtimedwait(&pipe_signal, nullptr, &zero);
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return ok;
}

Bridge::Read Bridge::ReadLine(JsonLine& out, int wait_ms) {
  for (;;) {
    const std::size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      out = ParseJsonLine(std::string_view(buffer_).substr(0, end));
      buffer_.erase(0, end + 1);
      return Read::kLine;
    }
    if (buffer_.size() > kMaxLine) return Read::kClosed;  // a line beyond bounds: nonsense
    if (from_ < 0) return Read::kClosed;
    pollfd p{from_, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return Read::kNothing;
    char chunk[8192];
    const ssize_t n = ::read(from_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return Read::kClosed;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    wait_ms = 0;
  }
}

std::optional<JsonLine> Bridge::Request(const std::string& line, int timeout_ms, bool pump) {
  if (pid_ < 0) return std::nullopt;
  if (!WriteAll(line + "\n")) {
    Stop();
    return std::nullopt;
  }
  const std::uint64_t until = NowMs() + static_cast<std::uint64_t>(timeout_ms);
  for (;;) {
    const std::uint64_t now = NowMs();
    if (now >= until) break;
    JsonLine answer;
    const Read got = ReadLine(answer, static_cast<int>(std::min<std::uint64_t>(until - now, pump ? 50 : 1000)));
    if (got == Read::kClosed) break;
    if (got == Read::kLine) {
      if (answer.members.empty()) break;  // not a JSON object
      if (answer.Has("event")) {
        if (events_.size() < 256) events_.push_back(std::move(answer));
        continue;
      }
      return answer;
    }
    if (pump && !PumpAllButClose()) break;
  }
  Stop();
  return std::nullopt;
}

std::optional<JsonLine> Bridge::TakeEvent() {
  if (events_.empty() && pid_ >= 0) {
    JsonLine line;
    for (;;) {
      const Read got = ReadLine(line, 0);
      if (got != Read::kLine) break;
      if (line.Has("event") && events_.size() < 256) events_.push_back(line);
    }
  }
  if (events_.empty()) return std::nullopt;
  JsonLine first = std::move(events_.front());
  events_.pop_front();
  return first;
}

}  // namespace presentation::office
