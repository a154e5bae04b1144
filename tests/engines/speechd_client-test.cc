// The Speech Dispatcher client against scripted services on a private socket: a
// whole conversation (voices, settings, a message and its events), and the
// services that must not hold the program: one that accepts and never answers,
// one that stops answering in the middle of a message, one that talks nonsense.
#include "engines/speechd_client.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/headless_console.h"
#include "console/txcrt.h"

namespace {
using txsapi5::MessageEnd;

enum class Script { kAnswers, kSilent, kStopsAtSpeak, kNonsense };

// A service on a Unix socket of its own, following a script; remembers the
// lines it was sent.
class ScriptedService {
 public:
  explicit ScriptedService(Script script) : script_(script) {
    char tmpl[] = "/tmp/kelbris-ssip-XXXXXX";
    dir_ = mkdtemp(tmpl);
    path_ = dir_ + "/sock";
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un un{};
    un.sun_family = AF_UNIX;
    path_.copy(un.sun_path, sizeof un.sun_path - 1);
    bind(listen_fd_, reinterpret_cast<sockaddr*>(&un), sizeof un);
    listen(listen_fd_, 4);
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + path_).c_str(), 1);
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedService() {
    stop_ = true;
    thread_.join();
    close(listen_fd_);
    unsetenv("SPEECHD_ADDRESS");
    std::filesystem::remove_all(dir_);
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  void Send(int fd, const std::string& s) { (void)!send(fd, s.data(), s.size(), MSG_NOSIGNAL); }

  // The answer to one line (empty: none), as the real service gives it.
  std::string Answer(const std::string& line, bool& in_data, bool& silent) {
    if (in_data) {
      if (line != ".") return {};
      in_data = false;
      return "225-7\r\n225 OK MESSAGE QUEUED\r\n701-7\r\n701-1\r\n701 BEGIN\r\n702-7\r\n702-1\r\n702 END\r\n";
    }
    if (script_ == Script::kNonsense) return "hello there\r\n";
    if (line == "SPEAK") {
      if (script_ == Script::kStopsAtSpeak) {
        silent = true;
        return {};
      }
      in_data = true;
      return "230 OK RECEIVING DATA\r\n";
    }
    if (line == "LIST SYNTHESIS_VOICES")
      return "249-Letícia\tpt-BR\tnone\r\n249-Joana\tpt\tnone\r\n249 OK VOICE LIST SENT\r\n";
    if (line.rfind("SET SELF SYNTHESIS_VOICE", 0) == 0) return "209 OK VOICE SET\r\n";
    if (line == "CANCEL SELF") return "210 OK CANCELLED\r\n";
    return "200 OK\r\n";
  }

  void Serve() {
    int fd = -1;
    std::string pending;
    bool in_data = false, silent = script_ == Script::kSilent;
    while (!stop_) {
      pollfd p{fd < 0 ? listen_fd_ : fd, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      if (fd < 0) {
        fd = accept(listen_fd_, nullptr, nullptr);
        continue;
      }
      char buf[4096];
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      pending.append(buf, static_cast<std::size_t>(n));
      for (std::size_t nl; (nl = pending.find("\r\n")) != std::string::npos;) {
        const std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 2);
        {
          std::lock_guard<std::mutex> lock(mutex_);
          lines_.push_back(line);
        }
        if (silent) continue;
        const std::string answer = Answer(line, in_data, silent);
        if (!answer.empty()) Send(fd, answer);
      }
    }
    if (fd >= 0) close(fd);
  }

  Script script_;
  std::string dir_, path_;
  int listen_fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

std::mutex g_events_mutex;
std::vector<std::string> g_events;

void RecordEvent(std::size_t id, MessageEnd event) {
  std::lock_guard<std::mutex> lock(g_events_mutex);
  g_events.push_back(std::to_string(id) + (event == MessageEnd::kBegun ? " begun" : event == MessageEnd::kEnded ? " ended" : " cancelled"));
}

class SpeechdClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::StartHeadlessConsole();
    std::lock_guard<std::mutex> lock(g_events_mutex);
    g_events.clear();
  }
  void TearDown() override {
    client_->Close();
    TxCrt::ResetConsoleForTests();
  }
  std::vector<std::string> Events() {
    // The events follow the answer on the same socket; the reader hands them on
    // right after it, on its own thread.
    for (int i = 0; i < 200; ++i) {
      {
        std::lock_guard<std::mutex> lock(g_events_mutex);
        if (g_events.size() >= 2) return g_events;
      }
      usleep(5000);
    }
    std::lock_guard<std::mutex> lock(g_events_mutex);
    return g_events;
  }

  // Short limits: a silent service is given up on quickly.
  std::unique_ptr<txsapi5::SpeechdClient> client_ = txsapi5::NewServiceClient({200, 200, 200, 200});
};

TEST_F(SpeechdClientTest, AWholeConversation) {
  ScriptedService service(Script::kAnswers);
  ASSERT_TRUE(client_->Open(&RecordEvent));
  std::vector<txsapi5::VoiceToken> voices;
  ASSERT_TRUE(client_->ListVoices(voices));
  ASSERT_EQ(voices.size(), 2u);
  EXPECT_EQ(voices[0].id, "Letícia");
  EXPECT_EQ(voices[0].language, "pt-BR");
  EXPECT_EQ(voices[1].id, "Joana");
  EXPECT_TRUE(client_->SetVoice(voices[0]));
  EXPECT_TRUE(client_->SetRate(250));  // clamped to the service's scale
  EXPECT_TRUE(client_->SetPitch(-30));
  // Line breaks and a leading dot must not end the data early.
  EXPECT_EQ(client_->Say(".5 metros\r\n.\r\nfim"), 7);
  EXPECT_EQ(Events(), (std::vector<std::string>{"7 begun", "7 ended"}));
  EXPECT_TRUE(client_->Cancel());
  EXPECT_TRUE(client_->Connected());
  const std::vector<std::string> lines = service.Lines();
  const std::vector<std::string> expected = {"SET SELF PRIORITY TEXT",
                                             "SET SELF NOTIFICATION BEGIN on",
                                             "SET SELF NOTIFICATION END on",
                                             "SET SELF NOTIFICATION CANCEL on",
                                             "LIST SYNTHESIS_VOICES",
                                             "SET SELF LANGUAGE pt-BR",
                                             "SET SELF SYNTHESIS_VOICE Letícia",
                                             "SET SELF RATE 100",
                                             "SET SELF PITCH -30",
                                             "SPEAK",
                                             "..5 metros  .  fim",
                                             ".",
                                             "CANCEL SELF"};
  ASSERT_GE(lines.size(), expected.size() + 1);
  EXPECT_EQ(lines[0].rfind("SET SELF CLIENT_NAME \"", 0), 0u) << lines[0];
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + expected.size()), expected);
}

TEST_F(SpeechdClientTest, AServiceThatAcceptsAndNeverAnswersIsGivenUpOn) {
  ScriptedService service(Script::kSilent);
  EXPECT_FALSE(client_->Open(&RecordEvent));
  EXPECT_FALSE(client_->Connected());
  EXPECT_TRUE(client_->TimedOut());
  EXPECT_EQ(client_->Say("oi"), -1);  // and nothing more waits on it
  client_->Close();
  EXPECT_TRUE(client_->TimedOut());  // the reason outlives the connection
  // The next attempt starts afresh: a service that is not there did not time out.
  setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/kelbris/sock", 1);
  EXPECT_FALSE(client_->Open(&RecordEvent));
  EXPECT_FALSE(client_->TimedOut());
}

TEST_F(SpeechdClientTest, AServiceThatStopsAnsweringInTheMiddleOfAMessageIsGivenUpOn) {
  ScriptedService service(Script::kStopsAtSpeak);
  ASSERT_TRUE(client_->Open(&RecordEvent));
  EXPECT_FALSE(client_->TimedOut());
  EXPECT_EQ(client_->Say("primeira frase"), -1);
  EXPECT_FALSE(client_->Connected());
  EXPECT_TRUE(client_->TimedOut());
  EXPECT_FALSE(client_->Cancel());
}

TEST_F(SpeechdClientTest, NonsenseFromTheServiceEndsTheConnectionNotTheProgram) {
  ScriptedService service(Script::kNonsense);
  EXPECT_FALSE(client_->Open(&RecordEvent));
  EXPECT_FALSE(client_->Connected());
  EXPECT_FALSE(client_->TimedOut());  // it answered, if badly
}

TEST_F(SpeechdClientTest, NoServiceAtTheAddress) {
  const std::vector<std::string> addresses = {"unix_socket:/nonexistent/kelbris/sock", "inet_socket:no.such.host:6560",
                                              "carrier_pigeon:1", "unix_socket:" + std::string(200, 'x')};
  for (const std::string& a : addresses) {
    setenv("SPEECHD_ADDRESS", a.c_str(), 1);
    EXPECT_FALSE(client_->Open(&RecordEvent)) << a;
    EXPECT_FALSE(client_->TimedOut()) << a;
  }
  unsetenv("SPEECHD_ADDRESS");
}

}  // namespace
