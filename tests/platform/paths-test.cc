// Tests of the suite's directories: environment, the executable's place, the
// user's settings over the installed ones, bare profile names and StartDir.
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/profile.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVariables[] = {"TALIXA_DATA", "TALIXA_WINDIR", "XDG_CONFIG_HOME", "HOME"};

// Each test gets a scratch tree laid out like an install (bin/, share/talixa/,
// etc/talixa/) and a home; the environment is restored afterwards.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kelbris-paths-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* name : kVariables) {
      const char* value = getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    unsetenv("TALIXA_DATA");
    unsetenv("TALIXA_WINDIR");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (root_ + "/home").c_str(), 1);
    ClearProfileCache();
    SetExecutableDirectoryForTests(root_ + "/bin");
  }

  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kVariables[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
    ResetPathsForTests();
    ClearProfileCache();
    fs::remove_all(root_);
  }

  std::string Write(const std::string& relative, std::string_view bytes) {
    const fs::path path = fs::path(root_) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  std::string Mkdir(const std::string& relative) {
    fs::create_directories(fs::path(root_) / relative);
    return root_ + "/" + relative;
  }

  // Re-reads the environment but keeps the scratch executable directory.
  void Reset() { SetExecutableDirectoryForTests(root_ + "/bin"); }

  std::string root_;
  std::vector<std::optional<std::string>> saved_;
};

TEST(ExecutableDirectory, IsWhereTheTestProgramLives) {
  ResetPathsForTests();
  EXPECT_EQ(fs::path(ExecutableDirectory()), fs::canonical(KELBRIS_BUILD_DIR "/tests"));
}

TEST_F(PathsTest, DataRoot) {
  const std::string installed = DataRoot();
  EXPECT_TRUE(installed.ends_with("/share/talixa")) << installed;
  EXPECT_FALSE(installed.starts_with(root_)) << installed;

  const std::string beside = Mkdir("share/talixa");
  Reset();
  EXPECT_EQ(DataRoot(), beside);

  setenv("TALIXA_DATA", (root_ + "/dados/").c_str(), 1);
  Reset();
  EXPECT_EQ(DataRoot(), root_ + "/dados");
}

TEST_F(PathsTest, InstalledSettingsDirectory) {
  const std::string installed = InstalledSettingsDirectory();
  EXPECT_TRUE(installed.ends_with("/etc/talixa")) << installed;
  EXPECT_FALSE(installed.starts_with(root_)) << installed;

  const std::string beside = Mkdir("etc/talixa");
  Reset();
  EXPECT_EQ(InstalledSettingsDirectory(), beside);
}

// A program installed with `cmake --install build --prefix /usr` runs from
// /usr/bin and finds its settings in /etc/talixa, where they are installed,
// not in /usr/etc/talixa, whatever prefix the build was configured with.
TEST(SettingsDirectoryForPrefix, FollowsTheSystemConfigurationOfThePrefix) {
  const struct {
    const char* prefix;
    const char* settings;
  } cases[] = {
      {"/usr", "/etc/talixa"},
      {"/usr/", "/etc/talixa"},
      {"/", "/etc/talixa"},
      {"/usr/local", "/usr/local/etc/talixa"},
      {"/opt/kelbris", "/etc/opt/kelbris/talixa"},
      {"/home/ana/kelbris/build", "/home/ana/kelbris/build/etc/talixa"},
      {"/usr/lib", "/usr/lib/etc/talixa"},
  };
  for (const auto& c : cases) EXPECT_EQ(SettingsDirectoryForPrefix(c.prefix), c.settings) << c.prefix;
}

TEST_F(PathsTest, WindowsDirectoryChoice) {
  const std::string installed = Mkdir("etc/talixa");
  Write("etc/talixa/TALIXA.INI", "[VIDEO]\n");
  struct Case {
    const char* what;
    const char* windir;      // $TALIXA_WINDIR, nullptr: unset
    const char* xdg;         // $XDG_CONFIG_HOME relative to the scratch root
    const char* user_file;   // the user's TALIXA.INI under the scratch root
    const char* expected;    // relative to the scratch root
  } const cases[] = {
      {"nothing of the user's", nullptr, nullptr, nullptr, "etc/talixa"},
      {"~/.config", nullptr, nullptr, "home/.config/talixa/TALIXA.INI", "home/.config/talixa"},
      {"name matched ignoring case", nullptr, nullptr, "home/.config/talixa/talixa.ini",
       "home/.config/talixa"},
      {"XDG_CONFIG_HOME", nullptr, "xdg", "xdg/talixa/Talixa.Ini", "xdg/talixa"},
      {"XDG_CONFIG_HOME without the file", nullptr, "xdg", "home/.config/talixa/TALIXA.INI",
       "etc/talixa"},
      {"TALIXA_WINDIR wins", "win", "xdg", "xdg/talixa/TALIXA.INI", "win"},
  };
  for (const Case& c : cases) {
    if (c.windir) {
      setenv("TALIXA_WINDIR", (root_ + "/" + c.windir).c_str(), 1);
    } else {
      unsetenv("TALIXA_WINDIR");
    }
    if (c.xdg) {
      setenv("XDG_CONFIG_HOME", (root_ + "/" + c.xdg).c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    fs::remove_all(root_ + "/home");
    fs::remove_all(root_ + "/xdg");
    if (c.user_file) Write(c.user_file, "[VIDEO]\n");
    Reset();
    EXPECT_EQ(WindowsDirectory(), root_ + "/" + c.expected) << c.what;
  }

  // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
  setenv("XDG_CONFIG_HOME", "relativo", 1);
  unsetenv("TALIXA_WINDIR");
  Reset();
  EXPECT_EQ(UserSettingsDirectory(), root_ + "/home/.config/talixa");
}

TEST_F(PathsTest, BareNamesResolveInTheWindowsDirectory) {
  const std::string win = Mkdir("win");
  setenv("TALIXA_WINDIR", win.c_str(), 1);
  Reset();
  Write("win/Talixa.INI", "");
  EXPECT_EQ(ResolveProfileName("TALIXA.INI"), win + "/Talixa.INI");
  EXPECT_EQ(ResolveProfileName("registry.ini"), win + "/registry.ini");
  EXPECT_EQ(ResolveProfileName("outro/TALIXA.INI"), "outro/TALIXA.INI");
  EXPECT_EQ(ResolveProfileName("/abs/x.ini"), "/abs/x.ini");
}

// The user's file holding only [VIDEO] changes the video settings and nothing
// else; the installed file supplies every other key.
TEST_F(PathsTest, UserSettingsOverInstalledOnes) {
  Write("etc/talixa/TALIXA.INI",
        "[VIDEO]\nCORFUNDO=0\nCORLETRA=15\n[BRAILLE]\nMODO=2\n");
  Write("etc/talixa/registry.ini", "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n@=instalado\n");
  Write("home/.config/talixa/talixa.ini", "[video]\nCORFUNDO=4\nAMPLIF=3\n");
  Reset();
  ASSERT_EQ(WindowsDirectory(), root_ + "/home/.config/talixa");

  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } const cases[] = {
      {"VIDEO", "CORFUNDO", "4"},   {"VIDEO", "AMPLIF", "3"},  {"VIDEO", "CORLETRA", "15"},
      {"BRAILLE", "MODO", "2"},     {"BRAILLE", "X", "padrao"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadSuiteProfile(c.section, c.key, "padrao"), c.expected) << c.key;
    EXPECT_EQ(ProfileString(c.section, c.key, "padrao", "TALIXA.INI"), c.expected) << c.key;
  }
  EXPECT_EQ(ReadSuiteProfile("VIDEO", "CORLETRA", "", 2), "1");
  EXPECT_EQ(GetPrivateProfileInt("BRAILLE", "MODO", 0, "TALIXA.INI"), 2);
  EXPECT_EQ(ProfileString("HKEY_LOCAL_MACHINE\\SOFTWARE", "@", "", "REGISTRY.INI"), "instalado");
  // A full path reads that file alone.
  EXPECT_EQ(ProfileString("VIDEO", "CORLETRA", "padrao", root_ + "/home/.config/talixa/talixa.ini"),
            "padrao");

  // With TALIXA_WINDIR the named directory's file is the only one read.
  setenv("TALIXA_WINDIR", (root_ + "/home/.config/talixa").c_str(), 1);
  Reset();
  EXPECT_EQ(ReadSuiteProfile("VIDEO", "CORFUNDO", "padrao"), "4");
  EXPECT_EQ(ReadSuiteProfile("VIDEO", "CORLETRA", "padrao"), "padrao");
  EXPECT_EQ(FallbackProfileName("TALIXA.INI"), "");
}

TEST_F(PathsTest, StartDirIsTheDirectoryAtStartUp) {
  const fs::path before = fs::current_path();
  fs::current_path(Mkdir("inicio"));
  InitPaths();
  fs::current_path(before);
  EXPECT_EQ(fs::path(StartDir()), fs::canonical(root_ + "/inicio"));
  SetStartDirForTests("/outro");
  EXPECT_EQ(StartDir(), "/outro");
  ResetPathsForTests();
  EXPECT_EQ(fs::path(StartDir()), before);
}

}  // namespace
}  // namespace platform
