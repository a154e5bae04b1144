// The Speech Dispatcher client: the service's text protocol (SSIP) over its
// socket, spoken here rather than through libspeechd, whose calls wait on the
// service without a time-out (and end the process on a reply they cannot parse).
//
// The socket is non-blocking. A reader thread of ours takes every line the
// service sends: message events go straight to the sink, answers to commands go
// to a one-slot mailbox the main thread waits on with a deadline, a little at a
// time, looking at its message queue between the slices so that a signal is
// still seen. A wait that runs out, a broken line or an answer nobody asked for
// ends the connection: the socket is shut down, which also ends the reader.
#include "engines/speechd_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/message_queue.h"

extern char** environ;

namespace txsapi5 {
namespace {

// A line longer than this is not the service talking.
constexpr std::size_t kLongestLine = 64 * 1024;
// Answers larger than this (the voice list is the largest) are not believed.
constexpr std::size_t kLargestAnswer = 4 * 1024 * 1024;
// How long the main thread waits on the mailbox before looking at its queue.
constexpr std::uint32_t kSliceMs = 50;

struct Address {
  bool unix_socket = true;
  std::string path;        // unix socket
  sockaddr_in inet{};      // inet socket (numeric or localhost only: a name lookup has no bound)
  bool from_environment = false;
  bool valid = true;
};

std::string DefaultSocketPath() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  std::string dir;
  if (run && run[0]) {
    dir = run;
  } else {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    dir = cache && cache[0] ? cache : std::string(home ? home : "") + "/.cache";
  }
  return dir + "/speech-dispatcher/speechd.sock";
}

// $SPEECHD_ADDRESS: "unix_socket[:PATH]" or "inet_socket[:HOST[:PORT]]".
Address ResolveAddress() {
  Address a;
  const char* env = std::getenv("SPEECHD_ADDRESS");
  if (!env || !env[0]) {
    a.path = DefaultSocketPath();
    return a;
  }
  a.from_environment = true;
  const std::string s = env;
  const std::size_t colon = s.find(':');
  const std::string method = s.substr(0, colon);
  const std::string rest = colon == std::string::npos ? "" : s.substr(colon + 1);
  if (method == "unix_socket") {
    a.path = rest.empty() ? DefaultSocketPath() : rest;
    a.valid = a.path.size() < sizeof(sockaddr_un{}.sun_path);
    return a;
  }
  if (method != "inet_socket") {
    a.valid = false;
    return a;
  }
  a.unix_socket = false;
  const std::size_t c2 = rest.find(':');
  std::string host = rest.substr(0, c2);
  const std::string port = c2 == std::string::npos ? "" : rest.substr(c2 + 1);
  if (host.empty() || host == "localhost") host = "127.0.0.1";
  a.inet.sin_family = AF_INET;
  const long p = port.empty() ? 6560 : std::strtol(port.c_str(), nullptr, 10);
  a.valid = inet_pton(AF_INET, host.c_str(), &a.inet.sin_addr) == 1 && p > 0 && p < 65536;
  a.inet.sin_port = htons(static_cast<std::uint16_t>(p));
  return a;
}

std::uint64_t Remaining(std::uint64_t deadline) {
  const std::uint64_t now = platform::MonotonicMs();
  return deadline > now ? deadline - now : 0;
}

// A non-blocking socket connected before `deadline`, or -1; `timed_out` tells
// whether the deadline ran out (rather than the connection being refused).
int ConnectBefore(const Address& a, std::uint64_t deadline, bool& timed_out) {
  timed_out = false;
  const int fd = socket(a.unix_socket ? AF_UNIX : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int r;
  if (a.unix_socket) {
    sockaddr_un un{};
    un.sun_family = AF_UNIX;
    std::memcpy(un.sun_path, a.path.c_str(), a.path.size());
    r = connect(fd, reinterpret_cast<const sockaddr*>(&un), sizeof un);
  } else {
    r = connect(fd, reinterpret_cast<const sockaddr*>(&a.inet), sizeof a.inet);
  }
  if (r != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    int err = 0;
    socklen_t len = sizeof err;
    const int ready = poll(&p, 1, static_cast<int>(Remaining(deadline)));
    if (ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) r = 0;
    timed_out = ready == 0;
  }
  if (r != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Starts the user's own service on its default socket, as libspeechd does on
// demand; waits for the starter (which returns once the service listens) at most
// until `deadline`. A starter still running then is left to finish on its own;
// false in that case only.
bool SpawnService(const Address& a, std::uint64_t deadline) {
  const char* cmd = std::getenv("SPEECHD_CMD");
  const std::string program = cmd && cmd[0] ? cmd : "speech-dispatcher";
  const char* argv[] = {program.c_str(), "--spawn", "--communication-method", "unix_socket",
                        "--socket-path", a.path.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  const int r = posix_spawnp(&pid, program.c_str(), &actions, &attr, const_cast<char**>(argv), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (r != 0) return true;  // not installed: nothing to wait for
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (Remaining(deadline) == 0) return false;
    usleep(20000);
  }
  return true;
}

// Ends every line the service reads; a line of its own is never started by our text.
std::string ProtocolText(const std::string& utf8_text) {
  std::string out;
  out.reserve(utf8_text.size() + 1);
  for (char c : utf8_text) out += (static_cast<unsigned char>(c) < ' ') ? ' ' : c;
  if (!out.empty() && out[0] == '.') out.insert(out.begin(), '.');  // a lone "." would end the data
  return out;
}

int Code(const std::string& line) {
  if (line.size() < 4 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
      !std::isdigit(static_cast<unsigned char>(line[1])) || !std::isdigit(static_cast<unsigned char>(line[2])))
    return -1;
  return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

class SsipClient final : public SpeechdClient {
 public:
  explicit SsipClient(const SpeechdLimits& limits) : limits_(limits) {}
  ~SsipClient() override { Close(); }

  bool Open(MessageEventSink sink) override {
    Close();
    timed_out_ = false;
    const Address a = ResolveAddress();
    if (!a.valid) return false;
    std::uint64_t deadline = platform::MonotonicMs() + limits_.connect_ms;
    fd_ = ConnectBefore(a, deadline, timed_out_);
    if (fd_ < 0 && !timed_out_ && !a.from_environment) {
      const bool spawned_in_time = SpawnService(a, platform::MonotonicMs() + limits_.spawn_ms);
      deadline = platform::MonotonicMs() + limits_.connect_ms;
      fd_ = ConnectBefore(a, deadline, timed_out_);
      // A service still starting when its time ran out did not answer in time.
      if (fd_ < 0 && !spawned_in_time) timed_out_ = true;
    }
    if (fd_ < 0) return false;
    sink_.store(sink, std::memory_order_release);
    broken_ = false;
    answer_.clear();
    answered_ = false;
    reader_ = std::thread([this] { ReadLoop(); });
    const char* user = std::getenv("USER");
    std::string name;
    for (const char* c = user ? user : "user"; *c; ++c)
      if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '_' || *c == '-') name += *c;
    const bool ok = Command("SET SELF CLIENT_NAME \"" + (name.empty() ? "user" : name) + ":talixa:main\"", deadline) &&
                    Command("SET SELF PRIORITY TEXT", deadline) &&
                    Command("SET SELF NOTIFICATION BEGIN on", deadline) &&
                    Command("SET SELF NOTIFICATION END on", deadline) &&
                    Command("SET SELF NOTIFICATION CANCEL on", deadline);
    if (!ok) Close();
    return ok;
  }

  void Close() override {
    if (fd_ >= 0) {
      if (!Broken()) {
        // Polite, but nobody waits for the answer.
        static const char quit[] = "QUIT\r\n";
        (void)!send(fd_, quit, sizeof quit - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      }
      shutdown(fd_, SHUT_RDWR);  // ends the reader's wait
    }
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    sink_.store(nullptr, std::memory_order_release);
    broken_ = true;
  }

  bool ListVoices(std::vector<VoiceToken>& voices) override {
    voices.clear();
    std::string answer;
    if (!Command("LIST SYNTHESIS_VOICES", platform::MonotonicMs() + limits_.list_ms, &answer)) return false;
    // "249-NAME\tLANGUAGE\tVARIANT" lines, then "249 OK ...".
    std::size_t pos = 0;
    while (pos < answer.size()) {
      std::size_t end = answer.find('\n', pos);
      if (end == std::string::npos) end = answer.size();
      const std::string line = answer.substr(pos, end - pos);
      pos = end + 1;
      if (line.size() < 5 || line[3] != '-') continue;
      const std::string fields = line.substr(4);
      const std::size_t t1 = fields.find('\t');
      const std::string name = fields.substr(0, t1);
      std::string language;
      if (t1 != std::string::npos) language = fields.substr(t1 + 1, fields.find('\t', t1 + 1) - t1 - 1);
      if (!name.empty()) voices.push_back({name, name, language});
    }
    return true;
  }

  bool SetVoice(const VoiceToken& voice) override {
    const std::uint64_t deadline = platform::MonotonicMs() + limits_.reply_ms;
    if (!voice.language.empty()) Command("SET SELF LANGUAGE " + ProtocolText(voice.language), deadline);
    return Command("SET SELF SYNTHESIS_VOICE " + ProtocolText(voice.id), deadline);
  }

  bool SetRate(int rate) override {
    return Command("SET SELF RATE " + std::to_string(std::clamp(rate, -100, 100)), Deadline());
  }

  bool SetPitch(int pitch) override {
    return Command("SET SELF PITCH " + std::to_string(std::clamp(pitch, -100, 100)), Deadline());
  }

  long Say(const std::string& utf8_text) override {
    const std::uint64_t deadline = Deadline();
    std::string answer;
    if (!Command("SPEAK", deadline) || !Command(ProtocolText(utf8_text) + "\r\n.", deadline, &answer)) return -1;
    // "225-ID" then "225 OK MESSAGE QUEUED".
    if (answer.size() < 5 || answer[3] != '-') return -1;
    char* end = nullptr;
    const long id = std::strtol(answer.c_str() + 4, &end, 10);
    return (end && (*end == '\n' || *end == '\0') && id >= 0) ? id : -1;
  }

  bool Cancel() override { return Command("CANCEL SELF", Deadline()); }

  bool Connected() override { return fd_ >= 0 && !Broken(); }

  bool TimedOut() override { return timed_out_; }

 private:
  std::uint64_t Deadline() const { return platform::MonotonicMs() + limits_.reply_ms; }

  bool Broken() {
    std::lock_guard<std::mutex> lock(mutex_);
    return broken_;
  }

  // Gives up on the service: the reader ends, every later command fails at once.
  void Break() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      broken_ = true;
    }
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
    wake_.notify_all();
  }

  bool SendAll(const std::string& data, std::uint64_t deadline) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      const ssize_t n = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{fd_, POLLOUT, 0};
        const std::uint64_t left = Remaining(deadline);
        if (left > 0 && poll(&p, 1, static_cast<int>(std::min<std::uint64_t>(left, kSliceMs))) >= 0) {
          Glance();
          continue;
        }
        timed_out_ = left == 0;  // the service stopped reading
      }
      return false;
    }
    return true;
  }

  // Lets the main queue read what has arrived (a signal among it) while we wait.
  static void Glance() {
    if (platform::msgq::Started()) platform::msgq::MessageWaiting();
  }

  // Sends one command line and waits for its whole answer until `deadline`; true
  // for a positive answer (1xx, 2xx).
  bool Command(const std::string& line, std::uint64_t deadline, std::string* answer_out = nullptr) {
    if (fd_ < 0 || Broken()) return false;
    if (!SendAll(line + "\r\n", deadline)) {
      Break();
      return false;
    }
    std::string answer;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      while (!answered_ && !broken_) {
        const std::uint64_t left = Remaining(deadline);
        if (left == 0) break;
        wake_.wait_for(lock, std::chrono::milliseconds(std::min<std::uint64_t>(left, kSliceMs)));
        if (answered_ || broken_) break;
        lock.unlock();
        Glance();
        lock.lock();
      }
      if (!answered_) {
        timed_out_ = !broken_;  // no answer before the deadline, the line still up
        lock.unlock();
        Break();
        return false;
      }
      answer.swap(answer_);
      answered_ = false;
    }
    const std::size_t last = answer.rfind('\n', answer.size() >= 2 ? answer.size() - 2 : 0);
    const int code = Code(last == std::string::npos ? answer : answer.substr(last + 1));
    if (answer_out) *answer_out = answer;
    return code >= 100 && code < 300;
  }

  void ReadLoop() {
    std::string pending, line, answer;
    std::vector<std::string> event;
    char buf[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      pending.append(buf, static_cast<std::size_t>(n));
      std::size_t nl;
      bool bad = false;
      while (!bad && (nl = pending.find('\n')) != std::string::npos) {
        line.assign(pending, 0, nl);
        pending.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        bad = !TakeLine(line, answer, event);
      }
      if (bad || pending.size() > kLongestLine) break;
    }
    Break();
  }

  // One line from the service; false when it makes no sense.
  bool TakeLine(const std::string& line, std::string& answer, std::vector<std::string>& event) {
    const int code = Code(line);
    if (code < 0) return false;
    const bool more = line[3] == '-';
    if (!more && line[3] != ' ') return false;
    if (code >= 700 && code < 800) {
      event.push_back(line.substr(4));
      if (event.size() > 8) return false;
      if (!more) {
        Event(code, event);
        event.clear();
      }
      return true;
    }
    answer += line;
    answer += '\n';
    if (answer.size() > kLargestAnswer) return false;
    if (more) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    if (answered_) return false;  // an answer nobody asked for
    answer_.swap(answer);
    answer.clear();
    answered_ = true;
    wake_.notify_all();
    return true;
  }

  // "70x-MSG_ID", "70x-CLIENT_ID", "70x WORD".
  void Event(int code, const std::vector<std::string>& lines) {
    const MessageEventSink sink = sink_.load(std::memory_order_acquire);
    if (!sink || lines.size() < 2) return;
    char* end = nullptr;
    const unsigned long id = std::strtoul(lines[0].c_str(), &end, 10);
    if (!end || *end != '\0') return;
    switch (code) {
      case 701: sink(id, MessageEnd::kBegun); break;
      case 702: sink(id, MessageEnd::kEnded); break;
      case 703: sink(id, MessageEnd::kCancelled); break;
      default: break;
    }
  }

  const SpeechdLimits limits_;
  int fd_ = -1;
  std::thread reader_;
  std::atomic<MessageEventSink> sink_{nullptr};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool broken_ = true;
  bool timed_out_ = false;  // main thread only
  bool answered_ = false;
  std::string answer_;
};

}  // namespace

SpeechdClient& ServiceClient() {
  static SsipClient client{SpeechdLimits{}};
  return client;
}

std::unique_ptr<SpeechdClient> NewServiceClient(const SpeechdLimits& limits) {
  return std::make_unique<SsipClient>(limits);
}

}  // namespace txsapi5
