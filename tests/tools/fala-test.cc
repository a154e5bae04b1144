// fala end to end: the real program speaking through a tiny voice made here,
// observed through the audible-event trace and the wave file it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/tiny_voice.h"

namespace {

namespace fs = std::filesystem;

class FalaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-fala-XXXXXX";
    dir_ = mkdtemp(tmpl);
    // Three units: enough to hear that words were joined.
    test_support::WriteTinyVoice(dir_, {"$A", "$B", "$D"}, 400);
  }
  void TearDown() override { fs::remove_all(dir_); }

  test_support::ProgramResult Fala(const std::string& text, const std::string& windir) {
    return test_support::RunProgram({std::string(KELBRIS_BUILD_DIR) + "/bin/fala", "--audio=file:" + dir_ + "/out.wav,fast", text},
                                    {{"TALIXA_WINDIR", windir}, {"TALIXA_TRACE", dir_ + "/trace.txt"}});
  }
  // The settings ask for an outside engine (SAPI=SIM) with `servfala` as the
  // [SERVFALA] keys.
  void UseOutsideEngine(const std::string& servfala) {
    std::string ini;
    {
      std::ifstream in(dir_ + "/TALIXA.INI");
      std::stringstream text;
      text << in.rdbuf();
      ini = text.str();
    }
    ini.replace(ini.find("[TRADUTOR]\n"), 11, "[TRADUTOR]\nSAPI=SIM\n");
    std::ofstream(dir_ + "/TALIXA.INI") << ini << "[SERVFALA]\n" << servfala;
  }
  std::string Trace() {
    std::ifstream in(dir_ + "/trace.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_;
};

TEST_F(FalaTest, SpeaksWordsNumbersAndPunctuationThroughTheVoice) {
  const test_support::ProgramResult r = Fala("Bom dia, são 2026 pessoas.", dir_);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string trace = Trace();
  EXPECT_NE(trace.find("speak Bom dia"), std::string::npos) << trace;
  EXPECT_NE(trace.find("number dois mil e vinte e seis"), std::string::npos) << trace;
  EXPECT_NE(trace.find("pessoas"), std::string::npos) << trace;
  // The wave file holds sound, not only silence.
  std::ifstream wav(dir_ + "/out.wav", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 44u);
  std::size_t loud = 0;
  for (std::size_t i = 44; i < bytes.size(); ++i) loud += static_cast<unsigned char>(bytes[i]) != 128 ? 1 : 0;
  EXPECT_GT(loud, 400u);
  EXPECT_NE(r.output.find("Bom dia"), std::string::npos) << r.output;
}

TEST_F(FalaTest, WithoutAVoiceItFailsWithStatusOne) {
  fs::remove(dir_ + "/voz/TESTE.IND");
  const test_support::ProgramResult r = Fala("oi", dir_);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Erro de inicialização: 1"), std::string::npos) << r.output;
}

// The command line: options in both spellings are never spoken, an unknown
// option or a missing value ends it with status 2 before a word is said, --audio
// wins over TALIXA_AUDIO, and after `--` everything is text, dashes and all.
TEST_F(FalaTest, OptionsAreReadNotSpoken) {
  const std::string program = std::string(KELBRIS_BUILD_DIR) + "/bin/fala";
  const std::string file_audio = "file:" + dir_ + "/out.wav,fast";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string output;  // what the output holds
    std::string spoken;  // lines of the trace; "" when nothing is to be said
  } cases[] = {
      {{"--help"}, 0, "Uso: fala [opções] [--] [TEXTO...]\n", ""},
      {{"-h"}, 0, "--audio DISPOSITIVO", ""},
      {{"--version"}, 0, std::string("fala ") + KELBRIS_VERSION + "\n", ""},
      {{"--audio", file_audio, "Bom dia"}, 0, "Bom dia", "speak Bom dia"},
      {{"--audio=" + file_audio, "Bom dia"}, 0, "Bom dia", "speak Bom dia"},
      {{"Bom", "--audio", file_audio, "dia"}, 0, "Bom dia", "speak Bom dia"},
      {{"--audio=" + file_audio, "--", "-oi"}, 0, "-oi", "char 45\nspeak oi"},
      {{"--audio=" + file_audio, "--", "--audio", "null"}, 0, "--audio null", "char 45\nchar 45\nspeak audio null"},
      {{"--audio=" + file_audio, "-oi"}, 2, "fala: opção desconhecida: -oi\n", ""},
      {{"--bogus", "Bom dia"}, 2, "fala: opção desconhecida: --bogus\n", ""},
      {{"Bom dia", "--audio"}, 2, "fala: falta o valor de --audio\n", ""},
      {{"--vozes=5"}, 2, "fala: a opção --vozes não leva valor\n", ""},
  };
  for (const auto& c : cases) {
    const std::string where = ::testing::PrintToString(c.args);
    fs::remove(dir_ + "/trace.txt");
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // An audio device that does not exist in the environment: --audio must win.
    const test_support::ProgramResult r = test_support::RunProgram(
        argv, {{"TALIXA_WINDIR", dir_}, {"TALIXA_TRACE", dir_ + "/trace.txt"}, {"TALIXA_AUDIO", "nada"}});
    ASSERT_FALSE(r.timed_out) << where;
    EXPECT_EQ(r.status, c.status) << where << r.output;
    EXPECT_NE(r.output.find(c.output), std::string::npos) << where << r.output;
    EXPECT_EQ(r.output.find("indisponível"), std::string::npos) << where << r.output;
    std::string trace = Trace();  // trailing blanks dropped
    for (std::size_t at; (at = trace.find(" \n")) != std::string::npos;) trace.erase(at, 1);
    if (c.spoken.empty()) {
      EXPECT_EQ(trace.find("speak"), std::string::npos) << where << trace;
    } else {
      EXPECT_NE(trace.find(c.spoken + "\n"), std::string::npos) << where << trace;
      if (c.spoken.find("audio") == std::string::npos) {
        EXPECT_EQ(trace.find("audio"), std::string::npos) << where << trace;
      }
    }
  }
}

// A speech service that takes connections and never says a word: the socket
// listens, nothing accepts, and the kernel completes every connect.
class HangingService {
 public:
  explicit HangingService(const std::string& path) : path_(path) {
    unlink(path_.c_str());  // a socket left behind would make the bind fail
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un un{};
    un.sun_family = AF_UNIX;
    path.copy(un.sun_path, sizeof un.sun_path - 1);
    bind(fd_, reinterpret_cast<sockaddr*>(&un), sizeof un);
    listen(fd_, 8);
    address_ = "unix_socket:" + path;
  }
  ~HangingService() {
    close(fd_);
    unlink(path_.c_str());
  }
  const std::string& address() const { return address_; }

 private:
  int fd_ = -1;
  std::string path_, address_;
};

class FalaHangingServiceTest : public FalaTest {
 protected:
  void SetUp() override {
    FalaTest::SetUp();
    UseOutsideEngine("TIPOSAPI=5\nVOZ=1\n");
  }
  std::vector<std::pair<std::string, std::string>> Env() {
    return {{"TALIXA_WINDIR", dir_}, {"TALIXA_TRACE", dir_ + "/trace.txt"}, {"SPEECHD_ADDRESS", service_.address()}};
  }
  HangingService service_{"/tmp/kelbris-fala-hang-" + std::to_string(getpid())};
};

TEST_F(FalaHangingServiceTest, FallsBackToTheBuiltInVoiceWithOneNotice) {
  const auto start = std::chrono::steady_clock::now();
  const test_support::ProgramResult r =
      test_support::RunProgram({std::string(KELBRIS_BUILD_DIR) + "/bin/fala", "--audio=file:" + dir_ + "/out.wav,fast", "Bom dia"}, Env());
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.output;
  // The connect bound is 2 s; the rest is the tiny voice speaking.
  EXPECT_LT(elapsed.count(), 6000);
  const std::string trace = Trace();
  const std::size_t notice = trace.find("speak O sintetizador externo n");
  ASSERT_NE(notice, std::string::npos) << trace;
  EXPECT_EQ(trace.find("speak O sintetizador externo", notice + 1), std::string::npos) << trace;
  EXPECT_NE(trace.find("speak Bom dia", notice), std::string::npos) << trace;
  EXPECT_NE(r.output.find("sintetizador externo"), std::string::npos) << r.output;
}

TEST_F(FalaHangingServiceTest, WithNoServiceAtTheAddressItFallsBackWithoutANotice) {
  auto env = Env();
  for (auto& [name, value] : env)
    if (name == "SPEECHD_ADDRESS") value = "unix_socket:" + dir_ + "/no-service.sock";
  const test_support::ProgramResult r =
      test_support::RunProgram({std::string(KELBRIS_BUILD_DIR) + "/bin/fala", "--audio=file:" + dir_ + "/out.wav,fast", "Bom dia"}, env);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string trace = Trace();
  EXPECT_EQ(trace.find("sintetizador externo"), std::string::npos) << trace;
  EXPECT_NE(trace.find("speak Bom dia"), std::string::npos) << trace;
  EXPECT_EQ(r.output.find("sintetizador externo"), std::string::npos) << r.output;
}

TEST_F(FalaHangingServiceTest, SigtermEndsItWhileItWaitsOnTheService) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) env_strings.emplace_back(*e);
  for (const auto& [k, v] : Env()) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = std::string(KELBRIS_BUILD_DIR) + "/bin/fala", audio = "--audio=null", text = "Bom dia";
  char* argv[] = {program.data(), audio.data(), text.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  usleep(500000);  // well inside the 2 s wait on the connection
  ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "fala ended before the signal";
  const auto sent = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - sent < std::chrono::seconds(10))
    usleep(10000);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  ASSERT_EQ(ended, pid);
  EXPECT_LT(elapsed.count(), 1000);
}


// The pitch (Hz) of each voiced 40 ms frame of a 16-bit mono wave file, by
// autocorrelation between 60 and 200 Hz (the voice's range); silent and unvoiced
// frames are left out.
std::vector<double> VoicedPitches(const std::string& wav_file) {
  std::ifstream in(wav_file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 44) return {};
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  const double rate = u32(24);
  std::vector<double> x;
  for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
    x.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  const auto window = static_cast<std::size_t>(0.04 * rate);
  const auto lo = static_cast<std::size_t>(rate / 200), hi = static_cast<std::size_t>(rate / 60);
  std::vector<double> pitches;
  for (std::size_t start = 0; start + window < x.size(); start += window) {
    double mean = 0, energy = 0;
    for (std::size_t i = 0; i < window; ++i) mean += x[start + i];
    mean /= static_cast<double>(window);
    for (std::size_t i = 0; i < window; ++i) energy += (x[start + i] - mean) * (x[start + i] - mean);
    if (energy / static_cast<double>(window) < 1e4) continue;
    double best = 0;
    std::size_t best_lag = 0;
    for (std::size_t lag = lo; lag < hi; ++lag) {
      double c = 0;
      for (std::size_t i = 0; i + lag < window; ++i) c += (x[start + i] - mean) * (x[start + i + lag] - mean);
      if (c > best) best = c, best_lag = lag;
    }
    if (best_lag > 0 && best / energy > 0.3) pitches.push_back(rate / static_cast<double>(best_lag));
  }
  return pitches;
}

// The Marela voice (TIPOSAPI=3: our diphone synthesizer and its database, made at
// build time) speaks to a wave file, and its pitch follows the sentence: a
// yes/no question ends higher than its middle, a statement lower.
TEST_F(FalaTest, TheMarelaVoiceRisesAtAQuestionAndFallsAtAStatement) {
  if (!fs::exists(std::string(KELBRIS_BUILD_DIR) + "/share/talixa/marelatts/br4")) GTEST_SKIP() << "no Marela database";
  UseOutsideEngine("TIPOSAPI=3\n");
  const struct {
    const char* text;
    bool rises;
  } cases[] = {
      {"O leitor anuncia o título de cada slide?", true},
      {"O leitor anuncia o título de cada slide.", false},
      {"Você vem amanhã?", true},
      {"Você vem amanhã.", false},
  };
  for (const auto& c : cases) {
    fs::remove(dir_ + "/out.wav");
    const test_support::ProgramResult r = Fala(c.text, dir_);
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Marela"), std::string::npos) << "the voice started: " << r.output;
    const std::vector<double> f0 = VoicedPitches(dir_ + "/out.wav");
    ASSERT_GE(f0.size(), 8u) << c.text;
    // The middle fifth's median against the last two voiced frames.
    std::vector<double> mid(f0.begin() + static_cast<long>(f0.size() * 2 / 5), f0.begin() + static_cast<long>(f0.size() * 3 / 5));
    std::nth_element(mid.begin(), mid.begin() + static_cast<long>(mid.size() / 2), mid.end());
    const double middle = mid[mid.size() / 2];
    const double end = (f0[f0.size() - 1] + f0[f0.size() - 2]) / 2;
    if (c.rises) {
      EXPECT_GT(end, middle * 1.08) << c.text << ": " << ::testing::PrintToString(f0);
    } else {
      EXPECT_LT(end, middle * 0.95) << c.text << ": " << ::testing::PrintToString(f0);
    }
  }
}

}  // namespace

namespace {

// The voice list: the engine type must be a whole number (status 2 otherwise,
// before any engine starts), and Marela lists its database when it can speak.
TEST_F(FalaTest, TheVoiceListTakesAWholeEngineTypeAndListsMarela) {
  const std::string program = std::string(KELBRIS_BUILD_DIR) + "/bin/fala";
  for (const char* bad : {"x3", "3x", "1.5", "", "99999999999"}) {
    const test_support::ProgramResult r = test_support::RunProgram({program, "--vozes", bad}, {{"TALIXA_WINDIR", dir_}});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 2) << bad << ": " << r.output;
    EXPECT_NE(r.output.find("fala: tipo de sintetizador inválido: "), std::string::npos) << r.output;
  }
  if (!fs::exists(std::string(KELBRIS_BUILD_DIR) + "/share/talixa/marelatts/br4")) GTEST_SKIP() << "no Marela database";
  const test_support::ProgramResult r = test_support::RunProgram({program, "--vozes", "3"}, {{"TALIXA_WINDIR", dir_}});
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "1\tbr4\tpt-BR\n");
}

}  // namespace
