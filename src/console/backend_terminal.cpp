// The terminal back-end: the 80x25 console drawn at the top-left of a real
// terminal's alternate screen, redrawn by difference once per pump, with the keys
// decoded from the terminal's input. Every way out gives the terminal back as it
// was: the normal exit, a hang-up, a signal, a crash.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "console/alt_keys.h"
#include "console/console_backend.h"
#include "console/term_caps.h"
#include "console/term_clipboard.h"
#include "console/term_input.h"
#include "console/term_render.h"
#include "console/txcrt_internal.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/message_queue.h"
#include "platform/program.h"

namespace console {
namespace {

// Taking the terminal: alternate screen, title saved, focus reports, bracketed
// paste, modifyOtherKeys, no autowrap, cursor hidden until a key wait; each part
// only where the terminal has it.
constexpr char kEnterAlternate[] = "\x1b[?1049h";
constexpr char kEnterXterm[] = "\x1b[22;0t\x1b[?1004h\x1b[?2004h\x1b[>4;1m";
constexpr char kEnterCommon[] = "\x1b[?7l";
constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kEnterClear[] = "\x1b[0m\x1b[H\x1b[2J";
// Giving it back, in the reverse order. Without an alternate screen the cells stay
// and the shell goes on below them.
constexpr char kLeaveCommon[] = "\x1b[0m";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kLeaveAutowrap[] = "\x1b[?7h";
constexpr char kLeaveXterm[] = "\x1b[>4m\x1b[?2004l\x1b[?1004l";
constexpr char kLeaveAlternate[] = "\x1b[?1049l";
constexpr char kLeaveTitle[] = "\x1b[23;0t";
constexpr char kLeaveInPlace[] = "\x1b[999;1H\r\n";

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
// How long that notice stays over the cells (a key takes it away sooner).
constexpr std::uint64_t kOverlayMs = 2000;

// Most input events held while the key queue is full; beyond that the terminal is
// not read until the program takes keys (the rest waits in the terminal's buffer).
constexpr std::size_t kHeldLimit = 4096;

// What the async-signal-safe restorer needs, kept outside the back-end object.
struct RestoreState {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t key_releases = 0;  // kitty flags pushed
  int fd = -1;
  termios saved{};
  char leave[128] = {};  // the bytes that give the terminal back
  std::size_t leave_len = 0;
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
  WriteAll(g_restore.fd, g_restore.leave, g_restore.leave_len);
  tcsetattr(g_restore.fd, TCSAFLUSH, &g_restore.saved);
}

void FatalSignal(int signo) {
  RestoreTerminal();
  signal(signo, SIG_DFL);
  raise(signo);
}

void Append(char* buf, std::size_t& len, std::size_t cap, const char* s) {
  const std::size_t n = std::strlen(s);
  if (len + n > cap) return;
  std::memcpy(buf + len, s, n);
  len += n;
}

class TerminalBackend : public Backend {
 public:
  // The controlling terminal (else standard input and output), with TERM's capabilities.
  TerminalBackend()
      : caps_(term_caps::Detect(std::getenv("TERM"), std::getenv("COLORTERM"), term_caps::SystemTerminfo())),
        refusal_(term_caps::Refusal(std::getenv("TERM"), caps_)) {}
  // A given terminal (tests: a pseudo-terminal).
  TerminalBackend(int fd, const term_caps::Capabilities& caps) : caps_(caps), given_fd_(fd) {}

  const char* Name() const override { return "terminal"; }
  std::string Refusal() const override { return refusal_; }

  void Open(std::uint32_t window) override {
    window_ = window;
    if (given_fd_ >= 0) {
      in_fd_ = dup(given_fd_);
      out_fd_ = dup(given_fd_);
      fcntl(in_fd_, F_SETFL, fcntl(in_fd_, F_GETFL) | O_NONBLOCK);
    } else {
      in_fd_ = open("/dev/tty", O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      out_fd_ = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    }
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
    WriteEnterAndPrepareLeave();
    if (caps_.xterm_extensions) {
      WriteAll(out_fd_, kKeyboardProbe, sizeof kKeyboardProbe - 1);
      probe_ = Probe::Pending;
    } else {
      probe_ = Probe::NoKitty;
    }
    input_closed_ = false;
    term_render::Configure(renderer_, caps_.colours, colour_map_);
    term_render::SetFeatures(renderer_, caps_.xterm_extensions, caps_.hide_cursor);
    Resized();
    platform::msgq::SetInputFd(in_fd_, OnReadable, this);
    reading_ = true;
    open_ = true;
    if (too_small_) ShowOverlay();
  }

  void Close() override {
    if (!open_) return;
    open_ = false;
    platform::msgq::DropInputFd();
    reading_ = false;
    if (deadline_ >= 0) platform::msgq::CancelDeadline(deadline_);
    deadline_ = -1;
    if (overlay_deadline_ >= 0) platform::msgq::CancelDeadline(overlay_deadline_);
    overlay_deadline_ = -1;
    overlay_ = false;
    held_.clear();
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
    have_frame_ = true;
    if (overlay_) return;  // drawn when the overlay goes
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
    term_render::Configure(renderer_, caps_.colours, colour_map_);
  }

  void SetTitle(std::string_view cp1252_title) override {
    title_ = platform::Cp1252ToUtf8(cp1252_title);
    if (open_) WriteTitle();
  }

  bool ReleaseInput(int room) override {
    in_flight_ = 0;  // the console has handled everything posted so far
    return PostHeld(room);
  }

  std::string TakeSpokenNotice() override {
    if (!notice_to_speak_) return {};
    notice_to_speak_ = false;
    return kTooSmallNotice;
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
    // Shrinking below 80x25 is told at once: spoken (by whoever speaks), and shown
    // over the cells for a moment.
    const bool small = term_render::TooSmall(renderer_);
    if (small && !too_small_) {
      notice_to_speak_ = true;
      if (open_) ShowOverlay();
    }
    too_small_ = small;
  }

  void SetSystemClipboard(std::string_view utf8) override {
    if (!open_ || !caps_.xterm_extensions) return;
    std::string seq = "\x1b]52;c;" + term_clipboard::Base64(utf8) + "\a";
    WriteAll(out_fd_, seq.data(), seq.size());
  }

  bool GetSystemClipboard(std::string& utf8) override { return term_clipboard::ReadSystemClipboard(utf8); }

 private:
  static void OnReadable(void* ctx) { static_cast<TerminalBackend*>(ctx)->ReadInput(); }
  static void OnDeadline(void* ctx) {
    auto* self = static_cast<TerminalBackend*>(ctx);
    self->deadline_ = -1;
    term_input::Expire(self->decoder_, platform::MonotonicMs(), self->poster_);
    self->ArmDeadline();
    self->PostHeldNow();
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
    const std::size_t before = held_.size();
    term_input::Feed(decoder_, buf, static_cast<std::size_t>(n), platform::MonotonicMs(), poster_);
    ArmDeadline();
    if (overlay_) {  // a key takes the overlay away
      for (std::size_t i = before; i < held_.size(); ++i) {
        const InputKind k = held_[i].kind;
        if (k == InputKind::KeyDown || k == InputKind::Char || k == InputKind::Paste) {
          EndOverlay();
          break;
        }
      }
    }
    PostHeldNow();
    if (held_.size() >= kHeldLimit && reading_) {
      platform::msgq::DropInputFd();
      reading_ = false;
    }
  }

  // Posts held input events, in order, while they fit in `room` bytes of the key
  // queue beside what was posted and not yet handled; returns whether any went.
  bool PostHeld(int room) {
    const bool posted = PostHeldInput(window_, held_, in_flight_, room);
    if (!reading_ && open_ && !input_closed_ && held_.size() < kHeldLimit / 2) {
      platform::msgq::SetInputFd(in_fd_, OnReadable, this);
      reading_ = true;
    }
    return posted;
  }
  void PostHeldNow() { PostHeld(TxCrt::detail::kQueueSize - TxCrt::KeyQueueCount()); }

  // The too-small notice over the cells, until a key or the time is up.
  void ShowOverlay() {
    out_.clear();
    term_render::RenderOverlay(renderer_, kTooSmallNotice, out_);
    WriteAll(out_fd_, out_.data(), out_.size());
    overlay_ = true;
    if (overlay_deadline_ >= 0) platform::msgq::CancelDeadline(overlay_deadline_);
    overlay_deadline_ = platform::msgq::SetDeadline(platform::MonotonicMs() + kOverlayMs, OnOverlayEnd, this);
  }
  static void OnOverlayEnd(void* ctx) {
    auto* self = static_cast<TerminalBackend*>(ctx);
    self->overlay_deadline_ = -1;
    self->EndOverlay();
  }
  // Redraws the cells where the overlay was.
  void EndOverlay() {
    overlay_ = false;
    if (overlay_deadline_ >= 0) platform::msgq::CancelDeadline(overlay_deadline_);
    overlay_deadline_ = -1;
    term_render::Invalidate(renderer_);
    if (!have_frame_ || !open_) return;
    out_.clear();
    term_render::Render(renderer_, frame_, out_);
    notice_drawn_ = false;
    DrawNotice();
    if (!out_.empty()) WriteAll(out_fd_, out_.data(), out_.size());
  }

  // Builds the bytes that give the terminal back (for the restorer, which may run
  // in a signal handler) and writes those that take it.
  void WriteEnterAndPrepareLeave() {
    char enter[128];
    std::size_t n = 0;
    if (caps_.alternate_screen) Append(enter, n, sizeof enter, kEnterAlternate);
    if (caps_.xterm_extensions) Append(enter, n, sizeof enter, kEnterXterm);
    Append(enter, n, sizeof enter, kEnterCommon);
    if (caps_.hide_cursor) Append(enter, n, sizeof enter, kHideCursor);
    Append(enter, n, sizeof enter, kEnterClear);
    WriteAll(out_fd_, enter, n);

    std::size_t& m = g_restore.leave_len;
    char* leave = g_restore.leave;
    const std::size_t cap = sizeof g_restore.leave;
    m = 0;
    Append(leave, m, cap, kLeaveCommon);
    if (caps_.hide_cursor) Append(leave, m, cap, kShowCursor);
    Append(leave, m, cap, kLeaveAutowrap);
    if (caps_.xterm_extensions) Append(leave, m, cap, kLeaveXterm);
    if (caps_.alternate_screen) Append(leave, m, cap, kLeaveAlternate);
    if (caps_.xterm_extensions) Append(leave, m, cap, kLeaveTitle);
    if (!caps_.alternate_screen) Append(leave, m, cap, kLeaveInPlace);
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
    if (!caps_.xterm_extensions) return;  // OSC would show as text (the Linux console)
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
    // Held, so that input never meets a full key queue; posted as it empties.
    void Event(const InputEvent& ev) override { self->held_.push_back(ev); }
    void KeyboardFlags(std::uint32_t) override { self->probe_ = Probe::Kitty; }
    void DeviceAttributes() override {
      if (self->probe_ == Probe::Pending) self->probe_ = Probe::NoKitty;
    }
  };

  const term_caps::Capabilities caps_;
  const std::string refusal_;
  const int given_fd_ = -1;
  std::uint32_t window_ = 0;
  int in_fd_ = -1, out_fd_ = -1;
  bool open_ = false;
  bool input_closed_ = false;
  bool reading_ = false;            // the terminal's input is being read
  std::deque<InputEvent> held_;     // decoded, not yet posted
  int in_flight_ = 0;               // key-queue bytes posted and not yet handled
  bool too_small_ = false;
  bool notice_to_speak_ = false;
  bool overlay_ = false;            // the too-small notice is over the cells
  int overlay_deadline_ = -1;
  bool have_frame_ = false;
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
Backend* CreateTerminalBackendOn(int fd, const term_caps::Capabilities& caps) { return new TerminalBackend(fd, caps); }

}  // namespace console
