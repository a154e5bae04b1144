// The terminal back-end: the 80x25 console drawn at the top-left of a real
// terminal's alternate screen, redrawn by difference once per pump, with the keys
// decoded from the terminal's input. Every way out gives the terminal back as it
// was: the normal exit, a hang-up, a signal, a crash.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/alt_keys.h"
#include "console/console_backend.h"
#include "console/term_input.h"
#include "console/term_render.h"
#include "console/txcrt_internal.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/message_queue.h"
#include "platform/program.h"

extern char** environ;

namespace console {
namespace {

// Taking the terminal: alternate screen, title saved, focus reports, bracketed
// paste, modifyOtherKeys, no autowrap, cursor hidden until a key wait.
constexpr char kEnter[] =
    "\x1b[?1049h\x1b[22;0t\x1b[?1004h\x1b[?2004h\x1b[>4;1m\x1b[?7l\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
// Giving it back, in the reverse order.
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[>4m\x1b[?2004l\x1b[?1004l\x1b[?1049l\x1b[23;0t";

// The kitty keyboard protocol: asks for its flags, then for the device attributes,
// which every terminal answers, so a flags reply that comes first means support.
constexpr char kKeyboardProbe[] = "\x1b[?u\x1b[c";
// Key releases for six-key Braille input, pushed only while a Braille mode is on
// (so dead keys and compose work otherwise): disambiguate (1), report event types
// (2), report all keys as escape codes (8), report the associated text (16). No
// alternate keys (4): the key code already follows the layout, as Windows
// virtual keys do. Popped before leaving the alternate screen, whose flag stack
// is its own.
constexpr char kPushKeyReleases[] = "\x1b[>27u";
constexpr char kPopKeyReleases[] = "\x1b[<u";
// How long switching key releases on waits for the probe's replies.
constexpr int kProbeWaitMs = 1000;

constexpr char kTooSmallNotice[] = "O terminal é menor que 80x25: aumente a janela.";

// What the async-signal-safe restorer needs, kept outside the back-end object.
struct RestoreState {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t key_releases = 0;  // kitty flags pushed
  int fd = -1;
  termios saved{};
};
RestoreState g_restore;

void WriteAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Async-signal-safe: only write() and tcsetattr().
void RestoreTerminal() {
  if (!g_restore.active) return;
  g_restore.active = 0;
  if (g_restore.key_releases) {
    g_restore.key_releases = 0;
    WriteAll(g_restore.fd, kPopKeyReleases, sizeof kPopKeyReleases - 1);
  }
  WriteAll(g_restore.fd, kLeave, sizeof kLeave - 1);
  tcsetattr(g_restore.fd, TCSAFLUSH, &g_restore.saved);
}

void FatalSignal(int signo) {
  RestoreTerminal();
  signal(signo, SIG_DFL);
  raise(signo);
}

std::string Base64(std::string_view in) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                       static_cast<unsigned char>(in[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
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

bool ProgramOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    std::string dir(rest.substr(0, colon));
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
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &fa, &attr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  close(pipefd[1]);
  if (rc != 0) {
    close(pipefd[0]);
    return false;
  }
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
    if (out.size() < (1u << 20)) out.append(buf, static_cast<std::size_t>(n));
  }
  close(pipefd[0]);
  if (!ok) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class TerminalBackend : public Backend {
 public:
  const char* Name() const override { return "terminal"; }

  void Open(std::uint32_t window) override {
    window_ = window;
    in_fd_ = open("/dev/tty", O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    out_fd_ = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (in_fd_ < 0 || out_fd_ < 0) {
      if (in_fd_ >= 0) close(in_fd_);
      if (out_fd_ >= 0) close(out_fd_);
      in_fd_ = dup(0);
      out_fd_ = dup(1);
      fcntl(in_fd_, F_SETFL, fcntl(in_fd_, F_GETFL) | O_NONBLOCK);
    }
    termios t{};
    if (tcgetattr(out_fd_, &t) == 0) {
      g_restore.saved = t;
      g_restore.fd = out_fd_;
      // Raw input: no echo, no line editing, no signals from keys (Ctrl+C is a key),
      // no flow control, CR not turned into LF.
      t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
      t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
      t.c_cflag |= CS8;
      t.c_cc[VMIN] = 1;
      t.c_cc[VTIME] = 0;
      tcsetattr(out_fd_, TCSAFLUSH, &t);
      g_restore.active = 1;
      platform::SetTerminalRestorer(RestoreTerminal);
      for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, FatalSignal);
    }
    WriteAll(out_fd_, kEnter, sizeof kEnter - 1);
    WriteAll(out_fd_, kKeyboardProbe, sizeof kKeyboardProbe - 1);
    probe_ = Probe::Pending;
    input_closed_ = false;
    const char* colorterm = std::getenv("COLORTERM");
    truecolor_ = colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
    term_render::Configure(renderer_, truecolor_, colour_map_);
    Resized();
    platform::msgq::SetInputFd(in_fd_, OnReadable, this);
    open_ = true;
  }

  void Close() override {
    if (!open_) return;
    open_ = false;
    platform::msgq::DropInputFd();
    if (deadline_ >= 0) platform::msgq::CancelDeadline(deadline_);
    deadline_ = -1;
    if (!title_.empty()) WriteTitle();  // the last title shows until the old one is back
    RestoreTerminal();
    close(in_fd_);
    close(out_fd_);
    in_fd_ = out_fd_ = -1;
  }

  void Present(const std::uint8_t* chars, const std::uint8_t* attrs, int cursor_column, int cursor_row,
               bool cursor_visible) override {
    if (!open_) return;
    std::memcpy(frame_.chars, chars, sizeof frame_.chars);
    std::memcpy(frame_.attrs, attrs, sizeof frame_.attrs);
    frame_.cursor_col = cursor_column;
    frame_.cursor_row = cursor_row;
    frame_.cursor_visible = cursor_visible;
    out_.clear();
    const bool repaint = !renderer_.valid;
    term_render::Render(renderer_, frame_, out_);
    if (repaint) {  // a repaint clears the notice line
      notice_drawn_ = false;
      DrawNotice();
    }
    if (!out_.empty()) WriteAll(out_fd_, out_.data(), out_.size());
  }

  bool SetKeyReleases(bool on) override {
    if (!open_) return false;
    if (on && probe_ == Probe::Pending) AwaitProbeReplies();
    const bool want = on && probe_ == Probe::Kitty;
    if (want != (g_restore.key_releases != 0)) {
      if (want)
        WriteAll(out_fd_, kPushKeyReleases, sizeof kPushKeyReleases - 1);
      else
        WriteAll(out_fd_, kPopKeyReleases, sizeof kPopKeyReleases - 1);
      g_restore.key_releases = want;
    }
    return want;
  }

  void Notice(std::string_view utf8_line) override {
    notice_ = utf8_line;
    if (!open_) return;
    out_.clear();
    DrawNotice();
    if (!out_.empty()) WriteAll(out_fd_, out_.data(), out_.size());
  }

  void SetColourMap(const std::uint8_t map[16]) override {
    std::memcpy(colour_map_, map, sizeof colour_map_);
    term_render::Configure(renderer_, truecolor_, colour_map_);
  }

  void SetTitle(std::string_view cp1252_title) override {
    title_ = platform::Cp1252ToUtf8(cp1252_title);
    if (open_) WriteTitle();
  }

  void Bell() override {
    if (open_) WriteAll(out_fd_, "\a", 1);
  }

  void Resized() override {
    winsize ws{};
    int cols = 80, rows = 25;
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      cols = ws.ws_col;
      rows = ws.ws_row;
    }
    term_render::SetTerminalSize(renderer_, cols, rows);  // the next frame repaints all
  }

  void SetSystemClipboard(std::string_view utf8) override {
    if (!open_) return;
    std::string seq = "\x1b]52;c;" + Base64(utf8) + "\a";
    WriteAll(out_fd_, seq.data(), seq.size());
  }

  bool GetSystemClipboard(std::string& utf8) override {
    utf8.clear();
    if (std::getenv("WAYLAND_DISPLAY") && ProgramOnPath("wl-paste")) {
      static const char* const argv[] = {"wl-paste", "--no-newline", nullptr};
      if (RunReader(argv, utf8, 1000)) return true;
      utf8.clear();
    }
    if (std::getenv("DISPLAY") && ProgramOnPath("xclip")) {
      static const char* const argv[] = {"xclip", "-o", "-selection", "clipboard", nullptr};
      if (RunReader(argv, utf8, 1000)) return true;
      utf8.clear();
    }
    return false;
  }

 private:
  static void OnReadable(void* ctx) { static_cast<TerminalBackend*>(ctx)->ReadInput(); }
  static void OnDeadline(void* ctx) {
    auto* self = static_cast<TerminalBackend*>(ctx);
    self->deadline_ = -1;
    term_input::Expire(self->decoder_, platform::MonotonicMs(), self->poster_);
    self->ArmDeadline();
  }

  void ReadInput() {
    std::uint8_t buf[4096];
    ssize_t n = read(in_fd_, buf, sizeof buf);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
      // The terminal hung up: no more input; close as the window's close box would.
      input_closed_ = true;
      platform::msgq::DropInputFd();
      platform::msgq::PostMessage(window_, platform::WM_CLOSE, 0, 0);
      return;
    }
    term_input::Feed(decoder_, buf, static_cast<std::size_t>(n), platform::MonotonicMs(), poster_);
    ArmDeadline();
  }

  void ArmDeadline() {
    const std::uint64_t at = term_input::Deadline(decoder_);
    if (deadline_ >= 0) platform::msgq::CancelDeadline(deadline_);
    deadline_ = at ? platform::msgq::SetDeadline(at, OnDeadline, this) : -1;
  }

  // Reads input until the keyboard probe is answered (or the wait ends), so that
  // the answer is known when key releases are first asked for. Keys read meanwhile
  // are posted as usual.
  void AwaitProbeReplies() {
    const std::uint64_t end = platform::MonotonicMs() + kProbeWaitMs;
    while (probe_ == Probe::Pending && !input_closed_) {
      const std::uint64_t now = platform::MonotonicMs();
      if (now >= end) break;
      pollfd p{in_fd_, POLLIN, 0};
      const int r = poll(&p, 1, static_cast<int>(end - now));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      ReadInput();
    }
    if (probe_ == Probe::Pending) probe_ = Probe::NoKitty;  // a late flags reply still counts
  }

  // The line outside the cells: a terminal smaller than 80x25 says so, else the
  // console's notice shows. Held for standard error (once) when there is no room.
  void DrawNotice() {
    const bool small = term_render::TooSmall(renderer_);
    const std::string_view text = small ? std::string_view(kTooSmallNotice) : notice_;
    if (text.empty() && !notice_drawn_) return;
    if (term_render::RenderNotice(renderer_, text, out_)) {
      notice_drawn_ = !text.empty();
      return;
    }
    bool& held = small ? too_small_held_ : notice_held_;
    if (!text.empty() && !held) {
      held = true;
      platform::HoldForStandardError(text);
    }
  }

  void WriteTitle() {
    std::string seq = "\x1b]2;";
    for (char c : title_)
      if (static_cast<unsigned char>(c) >= 32 && c != 127) seq += c;
    seq += "\a";
    WriteAll(out_fd_, seq.data(), seq.size());
  }

  // What the keyboard probe found out.
  enum class Probe : std::uint8_t { Pending, Kitty, NoKitty };

  // Decoded keys go through the alternative-key table, then become messages.
  struct FinalSink final : term_input::Sink {
    TerminalBackend* self;
    explicit FinalSink(TerminalBackend* s) : self(s) {}
    void Event(const InputEvent& ev) override { PostInputEvent(self->window_, ev); }
    void KeyboardFlags(std::uint32_t) override { self->probe_ = Probe::Kitty; }
    void DeviceAttributes() override {
      if (self->probe_ == Probe::Pending) self->probe_ = Probe::NoKitty;
    }
  };

  std::uint32_t window_ = 0;
  int in_fd_ = -1, out_fd_ = -1;
  bool open_ = false;
  bool truecolor_ = false;
  bool input_closed_ = false;
  Probe probe_ = Probe::Pending;
  std::string notice_;  // the console's notice (UTF-8); empty: none
  bool notice_drawn_ = false;
  bool notice_held_ = false, too_small_held_ = false;
  int deadline_ = -1;
  std::uint8_t colour_map_[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string title_;
  std::string out_;
  term_render::Renderer renderer_;
  term_render::Frame frame_{};
  term_input::Decoder decoder_;
  FinalSink final_{this};
  alt_keys::MapSink poster_{final_};
};

}  // namespace

Backend* CreateTerminalBackend() { return new TerminalBackend(); }

}  // namespace console
