// The SAPI 5 engine through the selector on a real Speech Dispatcher: a private
// daemon that each test starts on its own socket (espeak-ng module, ALSA's null
// device, so no sound card is needed) and stops by its pid. Begin and end
// notifications, a silence that cancels speech, and a daemon that dies while
// speaking. Skipped with a message when the daemon cannot start here.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/txcrt.h"
#include "engines/linux_engines.h"
#include "engines/speechd_voice.h"
#include "engines/txsapglb.h"
#include "engines/txsapi5.h"
#include "support/headless_console.h"

extern char** environ;

namespace {
using namespace txsapglb;

class PrivateSpeechd {
 public:
  // Empty when started; else why not.
  std::string Start() {
    const char* daemon = "/usr/bin/speech-dispatcher";
    if (access(daemon, X_OK) != 0) return "speech-dispatcher is not installed";
    if (access("/usr/lib/speech-dispatcher-modules/sd_espeak-ng", X_OK) != 0)
      return "speech-dispatcher's espeak-ng module is not installed";
    char tmpl[] = "/tmp/kelbris-speechd-XXXXXX";
    if (!mkdtemp(tmpl)) return "no temporary directory";
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ + "/conf/modules");
    std::filesystem::create_directories(dir_ + "/log");
    std::ofstream(dir_ + "/conf/speechd.conf") << "LogLevel 1\n"
                                                  "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
                                                  "DefaultModule espeak-ng\n"
                                                  "DefaultLanguage \"pt-BR\"\n"
                                                  "AudioOutputMethod \"alsa\"\n"
                                                  "AudioALSADevice \"null\"\n";
    std::ofstream(dir_ + "/conf/modules/espeak-ng.conf") << "";
    socket_ = dir_ + "/sock";
    const std::string conf = dir_ + "/conf", pid = dir_ + "/pid", log = dir_ + "/log";
    const char* argv[] = {daemon, "-s", "-t", "0", "-c", "unix_socket", "-C", conf.c_str(), "-S", socket_.c_str(),
                          "-P", pid.c_str(), "-L", log.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The test program blocks SIGTERM (it reads it from a signalfd); the daemon must not.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    const int r = posix_spawn(&pid_, daemon, &actions, &attr, const_cast<char**>(argv), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) {
      pid_ = -1;
      return "speech-dispatcher could not be started";
    }
    for (int i = 0; i < 100; ++i) {  // up to 5 s for its socket
      struct stat st {};
      if (stat(socket_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket_).c_str(), 1);
        return {};
      }
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return "speech-dispatcher ended at start-up";
      }
      usleep(50000);
    }
    Stop();
    return "speech-dispatcher did not open its socket";
  }
  // Stops the daemon this test started, by its pid.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      for (int i = 0; i < 60 && waitpid(pid_, nullptr, WNOHANG) != pid_; ++i) usleep(50000);
      if (waitpid(pid_, nullptr, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    pid_ = -1;
  }
  void Clean() {
    Stop();
    unsetenv("SPEECHD_ADDRESS");
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

 private:
  pid_t pid_ = -1;
  std::string dir_, socket_;
};

class SpeechdDaemonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::StartHeadlessConsole();
    ResetSelectorForTests();
    RegisterEngine(EngineKind::Sapi5, &kSapi5Engine);
    txsapi5::UsePlatformsForTests(false, nullptr, nullptr);
    const std::string why = daemon_.Start();
    if (!why.empty()) GTEST_SKIP() << why;
  }
  void TearDown() override {
    EngineClose();
    ResetSelectorForTests();
    daemon_.Clean();
    TxCrt::ResetConsoleForTests();
  }
  txsapi5::SpeechdVoice& Voice() { return static_cast<txsapi5::SpeechdVoice&>(txsapi5::SpeechdVoicePlatform()); }
  // Polls as the front end does, for at most about `rounds` * 20 ms.
  bool QuietWithin(int rounds) {
    for (int i = 0; i < rounds; ++i)
      if (!EngineBusy(0)) return true;
    return false;
  }

  PrivateSpeechd daemon_;
};

TEST_F(SpeechdDaemonTest, SpeaksAndHearsTheBeginAndEnd) {
  ASSERT_TRUE(EngineStart(1, 0, 0, 5, ""));
  const std::size_t begun = Voice().begun(), ended = Voice().ended();
  EngineSpeak("Ol\xe1, bom dia.");
  ASSERT_TRUE(QuietWithin(500));
  EXPECT_GT(Voice().begun(), begun);
  EXPECT_GT(Voice().ended(), ended);
}

TEST_F(SpeechdDaemonTest, ASilenceCancelsSpeech) {
  ASSERT_TRUE(EngineStart(1, 0, 0, 5, ""));
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "Esta frase longa continua por muito tempo. ";
  EngineSpeak(long_text);
  for (int i = 0; i < 250 && Voice().begun() == 0; ++i) EngineBusy(0);
  TxCrt::PushKey('k');  // the front end silences on a key
  EngineSilence();
  EXPECT_TRUE(QuietWithin(5));
  EngineSpeak("De novo.");  // and speaks again afterwards
  EXPECT_TRUE(QuietWithin(500));
}

TEST_F(SpeechdDaemonTest, ADaemonThatDiesEndsSpeechAndLetsTheProgramClose) {
  ASSERT_TRUE(EngineStart(1, 0, 0, 5, ""));
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "Esta frase longa continua por muito tempo. ";
  EngineSpeak(long_text);
  daemon_.Stop();
  EXPECT_TRUE(QuietWithin(100));
  EngineClose();
}

}  // namespace
