// talixa-mbrola run as a program: its status codes, messages and WAV files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "mbrola/synthetic_db.h"

namespace {

namespace fs = std::filesystem;

// Each test runs the built talixa-mbrola binary on a small synthetic database and judges only what
// a user would see: exit status, printed text and the WAV file. The fixture writes the database
// and a valid input before every test, into a directory with a fixed name, so files left by
// earlier tests may still be there. Expected lengths come from the phoneme durations: the sum in
// milliseconds times 16 samples at 16 kHz.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads four bytes, lowest first, as WAV headers store them: 80 3E 00 00 gives 0x3E80, or 16000.
// The cast through unsigned char keeps a byte of 0x80 or more from being sign-extended over the
// higher bits. The caller must make sure that at + 3 lies inside the string.
std::uint32_t U32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
  return v;
}

// A WAV file of 16-bit mono samples at 16 kHz whose header counts its data.
void ExpectWave(const std::string& wav, std::size_t samples) {
  // This must be fatal: the reads below go up to byte 43 and would run past a shorter string. It
  // ends only this helper, and the calling test goes on.
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own eight-byte prefix. For 4800 samples the data takes 9600
  // bytes, the file 9644, and this field holds 9636.
  EXPECT_EQ(U32(wav, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(U32(wav, 24), 16000u);
  // The sample width is a two-byte field, so the mask drops the first two letters of "data", which
  // U32 reads along with it.
  EXPECT_EQ(U32(wav, 34) & 0xFFFF, 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(U32(wav, 40), wav.size() - 44);
  EXPECT_EQ(wav.size() - 44, samples * 2);
}

class Tool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "/talixa-mbrola-tool";
    fs::create_directories(dir_);
    // Only a-s is left out, which gives the gap test a pair to trip over while in.pho, which never
    // joins those two, still works.
    ASSERT_TRUE(synthetic_db::Write(dir_ + "/db", {"a-s"}));
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // program reads it. The durations add up to 50 + 100 + 100 + 50 = 300 ms; the pair after "a"
    // is a pitch point and adds no time.
    std::ofstream(dir_ + "/in.pho") << "; a test\n_ 50\na 100 50 120\ni 100\n_ 50\n";
  }
  test_support::ProgramResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> argv = {std::string(KELBRIS_BUILD_DIR) + "/bin/talixa-mbrola"};
    argv.insert(argv.end(), args.begin(), args.end());
    return test_support::RunProgram(argv, {}, input, 60000, dir_);
  }
  std::string dir_;
};

TEST_F(Tool, WritesAWaveFile) {
  const test_support::ProgramResult r = Run({dir_ + "/db", dir_ + "/in.pho", dir_ + "/out.wav"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, "");
  ExpectWave(Bytes(dir_ + "/out.wav"), 300 * 16);
}

TEST_F(Tool, ReadsStandardInputAndWritesStandardOutput) {
  const test_support::ProgramResult r = Run({dir_ + "/db", "-", "-"}, "_ 50\r\na 100\r\n");
  EXPECT_EQ(r.status, 0);
  // Error messages also arrive in r.output, so any stray text mixed with the samples would break
  // the size checks here.
  ExpectWave(r.output, 150 * 16);
}

TEST_F(Tool, BadArgumentsGiveTheUsageAndStatusTwo) {
  // Only the first element spells out its type, because the loop deduces the list's element type
  // from it and the nested braces then convert to that.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {dir_ + "/db"}, {dir_ + "/db", "-", "-", "extra"}, {"-x", dir_ + "/db", "-", "-"}}) {
    const test_support::ProgramResult r = Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("usage: talixa-mbrola"), std::string::npos) << r.output;
  }
  const test_support::ProgramResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage"), std::string::npos);
}

TEST_F(Tool, TheCommandLineIsReadLikeEveryProgramsOwn) {
  // The directory outlives a test run, and without the overwrite flag copy_file would throw on the
  // copy left by the previous one.
  fs::copy_file(dir_ + "/in.pho", dir_ + "/-in.pho", fs::copy_options::overwrite_existing);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string output;  // the start of the output
  } cases[] = {
      {{"--version"}, 0, std::string("talixa-mbrola ") + KELBRIS_VERSION + "\n"},
      {{"-h"}, 0, "usage: talixa-mbrola [-e] [--] DATABASE INPUT.pho OUTPUT.wav\n"},
      {{dir_ + "/db", "--", "-in.pho", dir_ + "/out.wav"}, 0, ""},  // options end wherever -- stands
      {{dir_ + "/db", "-in.pho", dir_ + "/out.wav"}, 2, "talixa-mbrola: unknown option: -in.pho\nusage: talixa-mbrola"},
      {{dir_ + "/db", "-", dir_ + "/out.wav", "-e=1"}, 2, "talixa-mbrola: unknown option: -e=1\n"},
      {{dir_ + "/db", "-", dir_ + "/out.wav", "--e"}, 2, "talixa-mbrola: unknown option: --e\n"},
      {{dir_ + "/db", "-"}, 2, "talixa-mbrola: expects 3 arguments, 2 given\n"},
  };
  for (const auto& c : cases) {
    const test_support::ProgramResult r = Run(c.args);
    const std::string where = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status) << where << r.output;
    // Only the start is compared, so a row with an empty expectation accepts any output and rests
    // on its status and on the wave check after the loop.
    EXPECT_EQ(r.output.substr(0, c.output.size()), c.output) << where << r.output;
  }
  // The file named like an option was synthesised, and nothing after it overwrote the result.
  ExpectWave(Bytes(dir_ + "/out.wav"), 300 * 16);
}

TEST_F(Tool, ErrorsGiveAMessageAndStatusOne) {
  std::ofstream(dir_ + "/bad.pho") << "_ 50\na 100\nq 100\n";
  std::ofstream(dir_ + "/gap.pho") << "_ 50\na 100\ns 100\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{dir_ + "/missing", dir_ + "/in.pho", dir_ + "/out.wav"}, "cannot open"},
      {{dir_ + "/in.pho", dir_ + "/in.pho", dir_ + "/out.wav"}, "not a database"},
      {{dir_ + "/db", dir_ + "/none.pho", dir_ + "/out.wav"}, "none.pho"},
      {{dir_ + "/db", dir_ + "/bad.pho", dir_ + "/out.wav"}, "bad.pho:3: unknown phoneme: q"},
      {{dir_ + "/db", dir_ + "/gap.pho", dir_ + "/out.wav"}, "gap.pho:3: unknown diphone: a-s"},
      {{dir_ + "/db", dir_ + "/in.pho", dir_ + "/no/such/dir/out.wav"}, "out.wav"},
  };
  for (const Case& c : cases) {
    // A file left by an earlier test or row would otherwise be taken for one made by this failing
    // run.
    fs::remove(dir_ + "/out.wav");
    const test_support::ProgramResult r = Run(c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.output.find("talixa-mbrola: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir_ + "/out.wav"));  // no half-made file
  }
  // With -e the missing diphone is bridged.
  const test_support::ProgramResult r = Run({"-e", dir_ + "/db", dir_ + "/gap.pho", dir_ + "/out.wav"});
  EXPECT_EQ(r.status, 0) << r.output;
  // Bridging the missing a-s must not change the timing: 50 + 100 + 100 ms is still 4000 samples.
  ExpectWave(Bytes(dir_ + "/out.wav"), 250 * 16);
}

}  // namespace
