// fala end to end: the real program speaking through a tiny voice made here,
// observed through the audible-event trace and the wave file it writes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
