// The builder as a program, on tiny tables: the same inputs give the same bytes,
// and a broken table fails the build instead of leaving a partial voice.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class VoiceBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-voicebuild-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "data");
    Write("phonemes.tsv", "vowel a a\nvowel u u\nonset k k stop\nunit S s\n");
    Write("characters.tsv", "65\tá\n");
    Write("words.tsv", "_um\tum\n");
    Write("prompts.tsv", "_MENOS\tmenos\n");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / "data" / name) << text; }
  int Build(const std::string& out) {
    const fs::path tool = fs::path(KELBRIS_BUILD_DIR) / "bin" / "voicebuild";
    if (!fs::exists(tool)) return -1;
    const std::string command =
        "'" + tool.string() + "' '" + (dir_ / "data").string() + "' '" + (dir_ / out).string() + "' >/dev/null 2>&1";
    return std::system(command.c_str());
  }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(VoiceBuilder, SameTablesSameBytes) {
  const int status = Build("one");
  if (status == -1) GTEST_SKIP() << "voicebuild is not built";
  ASSERT_EQ(status, 0);
  ASSERT_EQ(Build("two"), 0);
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir_ / "one")) {
    if (!e.is_regular_file()) continue;
    ++files;
    const fs::path other = dir_ / "two" / fs::relative(e.path(), dir_ / "one");
    EXPECT_EQ(Read(e.path()), Read(other)) << other;
  }
  // Five sets of two files, three recordings, twelve tones.
  EXPECT_EQ(files, 5 * 2 + 3 + 12);
  // $A $KA $KU $S $U: five records.
  EXPECT_EQ(fs::file_size(dir_ / "one" / "som" / "difones" / "DIFONES3.IND"), 5u * 15);
}

TEST_F(VoiceBuilder, ABrokenTableFailsTheBuild) {
  Write("words.tsv", "_um um\n");  // no tab
  const int status = Build("out");
  if (status == -1) GTEST_SKIP() << "voicebuild is not built";
  EXPECT_NE(status, 0);
  EXPECT_FALSE(fs::exists(dir_ / "out" / "som" / "difones" / "DIFONES3.IND"));
}

}  // namespace
