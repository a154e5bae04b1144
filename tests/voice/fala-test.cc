// End to end: the fala tool speaks a Portuguese sentence with a number and a date
// through the built-in synthesizer and the generated voice into a WAV file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Wave {
  std::uint32_t rate = 0;
  std::uint16_t bits = 0, channels = 0;
  std::vector<std::int16_t> samples;
};

// The file back-end writes 16-bit PCM with the canonical header.
bool ReadWave16(const fs::path& p, Wave& w) {
  std::ifstream in(p, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(36, 4, "data") != 0) return false;
  auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
  };
  w.channels = u16(22);
  w.rate = u16(24) | static_cast<std::uint32_t>(u16(26)) << 16;
  w.bits = u16(34);
  for (std::size_t i = 44; i + 1 < b.size(); i += 2) w.samples.push_back(static_cast<std::int16_t>(u16(i)));
  return true;
}

class FalaEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-voice-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // The speed-3 settings of the installed defaults.
    std::ofstream(dir_ / "TALIXA.INI") << "[TRADUTOR]\nVELOCIDADE=3\nSAPI=nao\n"
                                          "[SINTETIZADOR]\nDIFONES3=DIFONES3\nCORTEFON3=0\nSOBRAFON3=0\n"
                                          "INTERPAL3=600\nPAUSAVIRG3=150\nPAUSAPONTO3=250\nPAUSADOISPONTOS3=200\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs fala on `text`; the WAV and the trace land in the temporary directory.
  int Speak(const std::string& text) {
    const fs::path fala = fs::path(KELBRIS_BUILD_DIR) / "bin" / "fala";
    if (!fs::exists(fala)) return -1;
    const std::string command = "TALIXA_WINDIR='" + dir_.string() + "' TALIXA_TRACE='" + (dir_ / "trace").string() +
                                "' '" + fala.string() + "' --audio=file:'" + (dir_ / "out.wav").string() + "',fast '" +
                                text + "' </dev/null >'" + (dir_ / "console").string() + "' 2>&1";
    return std::system(command.c_str());
  }
  std::string Trace() {
    std::ifstream in(dir_ / "trace");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(FalaEndToEnd, SpeaksASentenceWithANumberAndADate) {
  const int status = Speak("Olá, são 15 horas e 30 minutos do dia 21 de março de 2026.");
  if (status == -1) GTEST_SKIP() << "fala is not built";
  ASSERT_EQ(status, 0) << Trace();
  Wave w;
  ASSERT_TRUE(ReadWave16(dir_ / "out.wav", w));
  ASSERT_EQ(w.channels, 1);
  ASSERT_EQ(w.bits, 16);
  ASSERT_GT(w.rate, 0u);
  // About 40 syllables and four pauses: a few seconds, neither a blip nor a hang.
  const double seconds = static_cast<double>(w.samples.size()) / w.rate;
  EXPECT_GT(seconds, 4.0);
  EXPECT_LT(seconds, 20.0);
  // Speech: loud enough overall, and sound in most of its 100 ms stretches.
  const std::size_t window = w.rate / 10;
  int loud_windows = 0, windows = 0;
  double energy = 0;
  for (std::size_t at = 0; at + window <= w.samples.size(); at += window, ++windows) {
    double e = 0;
    for (std::size_t i = at; i < at + window; ++i) e += double(w.samples[i]) * w.samples[i];
    energy += e;
    if (std::sqrt(e / window) > 500) ++loud_windows;
  }
  EXPECT_GT(std::sqrt(energy / w.samples.size()), 1000.0);
  EXPECT_GT(loud_windows * 2, windows) << loud_windows << " of " << windows;
  // The numbers come from the recorded words.
  const std::string trace = Trace();
  EXPECT_NE(trace.find("number quinze"), std::string::npos) << trace;
  EXPECT_NE(trace.find("number trinta"), std::string::npos) << trace;
  EXPECT_NE(trace.find("number vinte e um"), std::string::npos) << trace;
  EXPECT_NE(trace.find("number dois mil e vinte e seis"), std::string::npos) << trace;
}

}  // namespace
