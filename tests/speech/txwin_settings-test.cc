// Reading the suite's settings: which copy of TALIXA.INI, and the "@" base directory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/paths.h"
#include "platform/profile.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "synth/txinter.h"

namespace {

class SuiteSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-settings-XXXXXX";
    root_ = mkdtemp(tmpl);
    windir_ = root_ + "/windir";
    start_ = root_ + "/start";
    std::filesystem::create_directories(windir_);
    std::filesystem::create_directories(start_);
    setenv("TALIXA_WINDIR", windir_.c_str(), 1);
    platform::ResetPathsForTests();
    platform::SetStartDirForTests(start_);
    platform::ClearProfileCache();
  }
  void TearDown() override {
    unsetenv("TALIXA_WINDIR");
    platform::ResetPathsForTests();
    platform::ClearProfileCache();
    std::filesystem::remove_all(root_);
  }
  void Write(const std::string& dir, const std::string& text) {
    std::ofstream(dir + "/TALIXA.INI") << text;
    platform::ClearProfileCache();
  }
  std::string root_, windir_, start_;
};

TEST_F(SuiteSettingTest, TheWindowsDirectoryCopyWinsOverStartDir) {
  Write(start_, "[KELBRIS]\nDIRKELBRIS=start\n");
  EXPECT_EQ(txwin::ReadSuiteSetting("KELBRIS", "DIRKELBRIS"), "start");  // only StartDir's copy
  Write(windir_, "[KELBRIS]\nDIRKELBRIS=windows\n");
  EXPECT_EQ(txwin::ReadSuiteSetting("KELBRIS", "DIRKELBRIS"), "windows");
  EXPECT_EQ(txwin::ReadSuiteSetting("KELBRIS", "missing"), "");
}

TEST_F(SuiteSettingTest, AnEmptySectionMeansTalixa) {
  Write(windir_, "[TALIXA]\nPROG.HTM=navegador\n");
  EXPECT_EQ(txwin::ReadSuiteSetting("", "PROG.HTM"), "navegador");
}

TEST_F(SuiteSettingTest, TheBaseDirectoryReplacesAt) {
  const struct {
    const char* base_line;  // the PGMTALIXA line, or "" for none
    const char* value;
    std::string expected;
  } cases[] = {
      {"PGMTALIXA=/opt/suite", "@/som/x", "/opt/suite/som/x"},
      {"", "lib@/y", "lib" + start_ + "/y"},
      {"", "@", start_},
      {"PGMTALIXA=@/x", "@/a", start_ + "/a"},       // a base that begins with "@" is not taken
      {"PGMTALIXA=/b@/c", "@/a@/d", "/b@/c/a/b@/c/d"},  // the base is not expanded again
      {"PGMTALIXA=/b", "mail@site", "mail@site"},   // an "@" not before "/" stays
      {"PGMTALIXA=/b", "x@", "x@"},
  };
  for (const auto& c : cases) {
    Write(windir_, std::string("[TALIXA]\n") + c.base_line + "\n[KELBRIS]\nDIRKELBRIS=" + c.value + "\n");
    EXPECT_EQ(txwin::ReadSuiteSetting("KELBRIS", "DIRKELBRIS"), c.expected) << c.value << " with " << c.base_line;
  }
}

}  // namespace

namespace {

TEST_F(SuiteSettingTest, SynthesizerSettingsForTheSpeed) {
  Write(windir_,
        "[SINTETIZADOR]\n"
        "DIFONES3=DIFONESLONGO\nCORTEFON3=400x\nSOBRAFON3=12x\nINTERPAL3=300\n"
        "CORTAFALA3=sim\nRAPIDINHO3=N\n"
        "PAUSAPONTO3=abc\nPAUSAVIRG3=abc\nPAUSADOISPONTOS3= 180\n"
        "PAUSAPONTO2=100\n");
  txwin::ResetFrontEndForTests();
  txwav::SetFastPlayback(true);
  txwin::ApplySynthesizerSettings(3);
  EXPECT_EQ(txwin::SpeechSpeed(), 3);
  EXPECT_EQ(txinter::DiphoneSetName(), "DIFONESL");  // cut to 8
  EXPECT_EQ(txinter::UnitCut(), 400);                // leading digits
  EXPECT_EQ(txinter::UnitMinimum(), 0);              // not a number
  EXPECT_EQ(txinter::TokenGap(), 300);
  EXPECT_TRUE(txwav::CutSpeech());
  EXPECT_FALSE(txwav::FastPlayback());
  EXPECT_EQ(txwin::PeriodPause(), 250);  // "abc": the default
  EXPECT_EQ(txwin::CommaPause(), 150);
  EXPECT_EQ(txwin::ColonPause(), 180);
  txwin::ApplySynthesizerSettings(2);
  EXPECT_EQ(txwin::PeriodPause(), 100);
  EXPECT_EQ(txwin::CommaPause(), 150);  // missing: the default
  EXPECT_EQ(txinter::DiphoneSetName(), "");
  txwav::SetCutSpeech(false);
}

}  // namespace
