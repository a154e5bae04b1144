// Reading the suite's settings: which copy of TALIXA.INI, and the "@" base directory.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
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

// Absurd numbers are held to each key's range: INT_MIN as a cut asked for 2 GB of
// sound, 2000000000 as a pause waited 23 days. A number beyond 32 bits is not a
// number (its default), except for the cut, which wraps as its leading digits do.
TEST_F(SuiteSettingTest, SynthesizerNumbersAreHeldToTheirRanges) {
  const struct {
    const char* key;
    std::int32_t (*get)();
    std::int32_t high;
    std::int32_t beyond_32_bits;  // what 99999999999 gives
  } keys[] = {
      {"CORTEFON", txinter::UnitCut, 11025, 11025},  // wraps to 1215752191
      {"SOBRAFON", txinter::UnitMinimum, 11025, 0},
      {"INTERPAL", txinter::TokenGap, 22050, 0},
      {"PAUSAPONTO", txwin::PeriodPause, 5000, 250},
      {"PAUSAVIRG", txwin::CommaPause, 5000, 150},
      {"PAUSADOISPONTOS", txwin::ColonPause, 5000, 200},
  };
  for (const auto& k : keys) {
    const std::int64_t values[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 7, k.high, k.high + 1, INT32_MAX};
    for (const std::int64_t v : values) {
      Write(windir_, std::string("[SINTETIZADOR]\n") + k.key + "3=" + std::to_string(v) + "\n");
      txwin::ApplySynthesizerSettings(3);
      EXPECT_EQ(k.get(), std::clamp<std::int64_t>(v, 0, k.high)) << k.key << "=" << v;
    }
    Write(windir_, std::string("[SINTETIZADOR]\n") + k.key + "3=99999999999\n");
    txwin::ApplySynthesizerSettings(3);
    EXPECT_EQ(k.get(), k.beyond_32_bits) << k.key << "=99999999999";
  }
  txwav::SetCutSpeech(false);
  txwav::SetFastPlayback(false);
}

}  // namespace
