// The terminal back-end on a pseudo-terminal: what it sends for each kind of
// terminal, typed input that outruns the key queue, and a terminal smaller than
// the console.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "console/term_caps.h"
#include "console_fixture.h"
#include "platform/cp1252.h"

namespace {

using term_render::ColourMode;

constexpr term_caps::Capabilities kXterm{true, ColourMode::Table256, true, true, true};
constexpr term_caps::Capabilities kLinux{true, ColourMode::Ansi16, false, true, false};

// A console whose terminal back-end draws on a pseudo-terminal; what it sends is
// collected from the other side.
class TerminalBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-term-XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("TALIXA_WINDIR", dir_.c_str(), 1);
    platform::ResetPathsForTests();
    platform::ResetProgramForTests();
    TxCrt::ResetConsoleForTests();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    reader_ = std::thread([this] {
      char buf[4096];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) continue;
        std::lock_guard<std::mutex> lock(mutex_);
        sent_.append(buf, static_cast<std::size_t>(n));
      }
    });
  }
  void TearDown() override {
    if (backend_) backend_->Close();
    TxCrt::ResetConsoleForTests();
    platform::ResetProgramForTests();
    stop_ = true;
    reader_.join();
    close(slave_);
    close(master_);
    unsetenv("TALIXA_WINDIR");
    platform::ResetPathsForTests();
    std::filesystem::remove_all(dir_);
  }

  // Creates the console on the pseudo-terminal, sized cols x rows.
  void Start(const term_caps::Capabilities& caps, int cols = 80, int rows = 25) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
    backend_.reset(console::CreateTerminalBackendOn(slave_, caps));
    TxCrt::StartConsoleUnitWith(backend_.get());
    TxCrt::EnsureConsole();
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The keys taken, until `count` came or nothing more came for a while.
  std::string TakeKeys(std::size_t count) {
    std::string keys;
    for (int idle = 0; keys.size() < count && idle < 300;) {
      if (TxCrt::KeyWaiting()) {
        keys += static_cast<char>(TxCrt::TakeKey());
        idle = 0;
      } else {
        TxCrt::SleepAndPump(10);
        ++idle;
      }
    }
    return keys;
  }
  std::string Sent() {
    TxCrt::SleepAndPump(50);
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
  }

  std::string dir_;
  int master_ = -1, slave_ = -1;
  std::unique_ptr<console::Backend> backend_;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string sent_;
};

// Typing (or a paste the terminal does not bracket) faster than the program takes
// keys: every byte arrives, in order, however far past the key queue's 64 bytes.
TEST_F(TerminalBackendTest, TypedInputBeyondTheKeyQueueIsDeliveredWholeInOrder) {
  for (const auto& caps : {kXterm, kLinux}) {
    Start(caps);
    std::string typed;
    for (int i = 0; i < 300; ++i) typed += static_cast<char>('a' + i % 26);
    typed[99] = ' ';
    typed[200] = '1';
    Type(typed);
    TxCrt::SleepAndPump(100);  // all of it read while nobody takes keys
    EXPECT_EQ(TakeKeys(typed.size()), typed);
    EXPECT_EQ(TxCrt::KeyQueueCount(), 0);
    backend_->Close();
    TxCrt::ResetConsoleForTests();
  }
}

// What each kind of terminal is sent: the Linux console gets no alternate screen
// and none of the xterm extensions (its OSC parser would show a title as text).
TEST_F(TerminalBackendTest, EachTerminalIsSentOnlyWhatItUnderstands) {
  struct Case {
    term_caps::Capabilities caps;
    std::vector<std::string> sent, never;
  } cases[] = {
      {kXterm, {"\x1b[?1049h", "\x1b[?2004h", "\x1b[?u", "\x1b]2;", "\x1b[?2026h", "38;5;231"}, {}},
      {kLinux,
       {"\x1b[?7l", "\x1b[H", "97;40m"},
       {"\x1b[?1049", "\x1b[?2004", "\x1b[?1004", "\x1b[>4", "\x1b[?u", "\x1b]", "\x1b[?2026", "\x1b[22;0t", "38;5;"}},
  };
  for (const Case& c : cases) {
    Start(c.caps);
    TxCrt::WriteToConsole(std::string_view("KELBRIS"));
    TxCrt::SleepAndPump(10);
    const std::string sent = Sent();
    for (const std::string& s : c.sent) EXPECT_NE(sent.find(s), std::string::npos) << s.substr(1);
    for (const std::string& s : c.never) EXPECT_EQ(sent.find(s), std::string::npos) << s.substr(1);
    EXPECT_NE(sent.find("KELBRIS"), std::string::npos);
    backend_->Close();
    TxCrt::ResetConsoleForTests();
    usleep(100 * 1000);  // what Close sent is read before the next case starts
    std::lock_guard<std::mutex> lock(mutex_);
    sent_.clear();
  }
}

// On a terminal of 80x24 the notice is to be heard at once (once), and shows over
// the rows for a moment; a key takes it away and the cells come back.
TEST_F(TerminalBackendTest, ASmallTerminalIsToldAtOnce) {
  Start(kXterm, 80, 24);
  TxCrt::WriteToConsole(std::string_view("primeira linha"));
  EXPECT_EQ(platform::Cp1252ToUtf8(TxCrt::TakeSpokenNotice()), "O terminal é menor que 80x25: aumente a janela.");
  EXPECT_EQ(TxCrt::TakeSpokenNotice(), "");
  std::string sent = Sent();
  EXPECT_NE(sent.find("O terminal é menor que 80x25"), std::string::npos);
  EXPECT_EQ(sent.find("primeira linha"), std::string::npos) << "drawn over the notice";
  Type("x");
  EXPECT_EQ(TakeKeys(1), "x");
  sent = Sent();
  EXPECT_NE(sent.find("primeira linha"), std::string::npos) << "the cells did not come back";
}

TEST_F(TerminalBackendTest, ATerminalOfTheConsolesSizeHasNothingToTell) {
  Start(kXterm, 80, 25);
  TxCrt::WriteToConsole(std::string_view("primeira linha"));
  EXPECT_EQ(TxCrt::TakeSpokenNotice(), "");
  EXPECT_EQ(Sent().find("menor que 80x25"), std::string::npos);
}

}  // namespace
