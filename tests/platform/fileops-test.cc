// Tests of the file operations: case-insensitive lookup over ASCII, UTF-8 and
// CP1252 names, regular-file checks and whole-file reading.
#include "platform/fileops.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cp1252_literal.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace literals;

// Every test works in its own temporary directory, made by SetUp and deleted with its contents by
// TearDown. Files are written there under chosen names or bytes, and the lookup, type check and
// reading functions are then asked about them. The lookups answer with the directory joined to the
// name as it is stored on disk, or with an empty string when nothing matches.
class FileOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kelbris-fileops-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and the string holds the
    // real directory name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const std::string& name, std::string_view bytes) {
    // The stream closes at the end of the statement, so the bytes are on file when Write returns.
    // Binary mode and a view with its own length keep NULs and line ends intact.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }

  std::string dir_;
};

TEST_F(FileOpsTest, FindsNamesIgnoringCase) {
  // The three spellings of dup.txt are separate files only on a case-sensitive file system, and
  // the name with C9 bytes needs one that takes names that are not UTF-8.
  for (const char* name : {"TALIXA.INI", "_Domingo.wav", "DIFONES3.IND", "ação.wav",
                           "\xC9T\xC9.wav", "dup.txt", "DUP.TXT", "Dup.Txt"}) {
    Write(name, "x");
  }
  fs::create_directory(dir_ + "/Som");
  struct Case {
    const char* what;
    std::string_view name;
    const char* found;  // the entry expected, nullptr for none
  } const cases[] = {
      {"exact name", "TALIXA.INI", "TALIXA.INI"},
      {"ASCII case", "talixa.ini", "TALIXA.INI"},
      {"mixed case", "_DOMINGO.WAV", "_Domingo.wav"},
      {"CP1252 name finds a UTF-8 entry", "AÇÃO.WAV"_cp1252, "ação.wav"},
      {"UTF-8 name finds a UTF-8 entry", "AÇÃO.wav", "ação.wav"},
      {"UTF-8 name finds a CP1252 entry", "été.WAV", "\xC9T\xC9.wav"},
      {"exact name before the others", "dup.txt", "dup.txt"},
      {"smallest name among matches", "dUP.txt", "DUP.TXT"},
      {"a directory is no file", "som", nullptr},
      {"missing", "nada.wav", nullptr},
      {"empty name", "", nullptr},
      {"a path is tried only as it is", "som/talixa.ini", nullptr},
  };
  for (const Case& c : cases) {
    const std::string expected = c.found ? dir_ + "/" + c.found : std::string();
    EXPECT_EQ(FindFileCaseInsensitive(dir_, c.name), expected) << c.what;
  }
  // The entry lookup accepts directories, while the file lookup above turned the same one down.
  EXPECT_EQ(FindEntryCaseInsensitive(dir_, "SOM"), dir_ + "/Som");
  EXPECT_EQ(FindFileCaseInsensitive(dir_ + "/", "talixa.ini"), dir_ + "/TALIXA.INI");
  EXPECT_EQ(FindFileCaseInsensitive(dir_ + "/nada", "talixa.ini"), "");
}

TEST_F(FileOpsTest, EmptyDirectoryMeansCurrentDirectory) {
  Write("Leia-Me.TXT", "x");
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  const std::string found = FindFileCaseInsensitive("", "leia-me.txt");
  // The current directory belongs to the whole process, so it is put back before the check and
  // before TearDown deletes the temporary one.
  fs::current_path(before);
  EXPECT_EQ(found, "Leia-Me.TXT");
}

TEST_F(FileOpsTest, RegularFilesAndDirectories) {
  Write("a.txt", "x");
  fs::create_directory(dir_ + "/d");
  // Links are followed: one to a file counts as a file, and one whose target is missing counts as
  // neither kind.
  fs::create_symlink(dir_ + "/a.txt", dir_ + "/link");
  fs::create_symlink(dir_ + "/none", dir_ + "/dangling");
  struct Case {
    const char* name;
    bool file;
    bool directory;
  } const cases[] = {
      {"a.txt", true, false}, {"d", false, true},         {"link", true, false},
      {"none", false, false}, {"dangling", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRegularFile(dir_ + "/" + c.name), c.file) << c.name;
    EXPECT_EQ(IsDirectory(dir_ + "/" + c.name), c.directory) << c.name;
  }
}

TEST_F(FileOpsTest, ReadsWholeFiles) {
  std::string big;
  // The low byte of i * 7 is 0 at i = 0, 256, 512 and so on, so a read that stopped at a NUL would
  // come back short.
  for (int i = 0; big.size() < 300000; ++i) big += static_cast<char>(i * 7);  // holds NULs
  Write("big", big);
  Write("empty", "");
  std::string out = "old";
  EXPECT_TRUE(ReadWholeFile(dir_ + "/big", out));
  EXPECT_EQ(out, big);
  EXPECT_TRUE(ReadWholeFile(dir_ + "/empty", out));
  EXPECT_EQ(out, "");
  // Reaching the limit is no failure: the first 70000 bytes are returned with true.
  EXPECT_TRUE(ReadWholeFile(dir_ + "/big", out, 70000));
  EXPECT_EQ(out, big.substr(0, 70000));

  // In turn a missing file, the directory itself, and a path that runs through a regular file.
  for (const char* bad : {"/none", "", "/big/under"}) {
    // Filled again each time, to show that a failed read clears the old content.
    out = "old";
    EXPECT_FALSE(ReadWholeFile(dir_ + bad, out)) << bad;
    EXPECT_EQ(out, "") << bad;
  }
}

TEST(JoinPath, OneSlashBetween) {
  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
  // An empty directory adds no slash, which would turn a relative name into one at the root.
  EXPECT_EQ(JoinPath("", "b"), "b");
  EXPECT_EQ(JoinPath("/", "b"), "/b");
}

}  // namespace
}  // namespace platform
