// The Marela voice as the engine selector sees it: its settings, its start with
// the speech settings' rate and pitch, busy and silence, and the selector
// starting it for engine type 3.
#include "engines/marela/txfonaro.h"

#include <gtest/gtest.h>

#include <map>

#include "console/txcrt.h"
#include "engines/marela/mbrola.h"
#include "engines/marela/uttsEtapas.h"
#include "engines/marela/uttsMarela.h"
#include "engines/txsapglb.h"
#include "marela/marela_fixture.h"

namespace {

using marela_test::MarelaFixture;
namespace fs = std::filesystem;
using marela_test::Recorded;

// Shared by the fixture and ReadSetting, which the unit calls by itself. Tests change the map
// before the unit reads it, and SetUp empties it.
std::map<std::string, std::string>& Settings() {
  static std::map<std::string, std::string> s;
  return s;
}

// Keys of [MARELATTS] by their names; other sections' keys as "SECTION/KEY".
std::string ReadSetting(std::string_view section, std::string_view key) {
  const std::string name = section == "MARELATTS" ? std::string(key) : std::string(section) + "/" + std::string(key);
  const auto it = Settings().find(name);
  // A missing key and one set to nothing both read as an empty text, so the unit cannot tell them
  // apart.
  return it == Settings().end() ? "" : it->second;
}

class TxfonaroTest : public MarelaFixture {
 protected:
  void SetUp() override {
    MarelaFixture::SetUp();
    Settings().clear();
    txsapglb::ResetSelectorForTests();
  }
  // Undone in reverse order: the selector is reset while the base fixture is still standing.
  void TearDown() override {
    txsapglb::ResetSelectorForTests();
    MarelaFixture::TearDown();
  }
  // The unit started on the fake library and the scratch data files.
  void StartUnit() {
    // The library setting must be there before StartMarelaUnit reads the settings. The two
    // recorders are put in afterwards, so they are what the later calls reach.
    Settings()["BIBLIOTECA"] = FAKE_MBROLA_LIBRARY;
    txfonaro::StartMarelaUnit(ReadSetting);
    uttsProsodia::SetMessageBox(marela_test::RecordMessageBox);
    uttsMarela::SetWaveOutputForTests(&marela_test::kRecorder);
  }
};

TEST_F(TxfonaroTest, SettingsAndTheirDefaults) {
  // The default folder ends in a slash, as the expected folders do, because a folder set without
  // one gets it added.
  const std::string data = (root / "data/marelatts/").string();
  struct Case {
    const char* what;
    std::map<std::string, std::string> settings;
    std::string registry;
    txfonaro::MarelaSettings expected;
  } cases[] = {
      {"nothing set", {}, "", {"br4", data, "portug", ""}},
      {"all set", {{"MBROLA_DB", "br1"}, {"DIR", "/opt/m/"}, {"BASE", "pt"}, {"BIBLIOTECA", "libx.so"}}, "",
       {"br1", "/opt/m/", "pt", "libx.so"}},
      {"a folder without its slash", {{"DIR", "/opt/m"}}, "", {"br4", "/opt/m/", "portug", ""}},
      {"the registry names the database file",
       {},
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=/opt/marelatts/br4\n",
       {"br4", "/opt/marelatts/", "portug", ""}},
      {"DIR over the registry",
       {{"DIR", "/d"}},
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=/opt/marelatts/br4\n",
       {"br4", "/d/", "portug", ""}},
      {"a registry value without a folder", {}, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=br4\n",
       {"br4", data, "portug", ""}},
  };
  // Each round replaces both the settings and the registry, so no case inherits from another. The
  // folder comes from DIR if set, else from the part of the registry path before its last slash,
  // else it is the data folder: /opt/marelatts/br4 gives /opt/marelatts/, while a bare br4 gives
  // none.
  for (const Case& c : cases) {
    Settings() = c.settings;
    WriteRegistry(c.registry);
    const txfonaro::MarelaSettings s = txfonaro::ReadMarelaSettings(ReadSetting);
    EXPECT_EQ(s.database, c.expected.database) << c.what;
    EXPECT_EQ(s.directory, c.expected.directory) << c.what;
    EXPECT_EQ(s.stem, c.expected.stem) << c.what;
    EXPECT_EQ(s.library, c.expected.library) << c.what;
  }
}

// Normalising is the front end's [TRADUTOR] NORMALIZAR, on unless it says no,
// and the engine's start hands it to the driver.
TEST_F(TxfonaroTest, NormalisingFollowsTheSpeechSetting) {
  const struct {
    const char* value;
    bool on;
  } cases[] = {{nullptr, true}, {"SIM", true}, {"NAO", false}, {"nao", false}, {"", true}};
  for (const auto& c : cases) {
    StartUnit();
    // StartUnit has already read the settings once, so the unit is started again after this key is
    // added. A null value stands for a missing key.
    if (c.value) Settings()["TRADUTOR/NORMALIZAR"] = c.value;
    txfonaro::StartMarelaUnit(ReadSetting);
    EXPECT_EQ(txfonaro::Settings().normalize, c.on) << (c.value ? c.value : "missing");
    ASSERT_TRUE(txfonaro::MarelaStart(1, 0, 0, "")) << txfonaro::MarelaError();
    EXPECT_EQ(uttsMarela::Normalizing(), c.on) << (c.value ? c.value : "missing");
    txfonaro::MarelaClose();
    // This also removes the library's name, which StartUnit sets again at the top of the next
    // round.
    Settings().clear();
  }
}

TEST_F(TxfonaroTest, AnInstalledMbrolaVoiceDoesNotMoveTheDataFiles) {
  fs::create_directories(root / "voices/br4");
  WriteFile(root / "voices/br4/br4", "MBROLA");
  EXPECT_EQ(txfonaro::ReadMarelaSettings(ReadSetting).directory, (root / "data/marelatts/").string());
}

TEST_F(TxfonaroTest, RateAndPitchGiveTheFactorsWhateverTheStart) {
  StartUnit();
  struct Case {
    int rate, pitch;
    double duration, pitch_factor;
  } cases[] = {{0, 0, 0.8, 1.0}, {3, 11, 0.6, 2.0}, {-3, -11, 1.0, 0.0}};
  // A higher rate shortens the sounds. The three cases fit 0.8 - rate / 15 and 1 + pitch / 11:
  // rate 3 gives 0.6 and pitch 11 gives 2.0.
  for (const Case& c : cases) {
    ASSERT_TRUE(txfonaro::MarelaStart(1, c.rate, c.pitch, "")) << txfonaro::MarelaError();
    EXPECT_DOUBLE_EQ(uttsMarela::DurationFactor(), c.duration);
    EXPECT_DOUBLE_EQ(uttsMarela::PitchFactor(), c.pitch_factor);
    txfonaro::MarelaClose();
  }
  // The last round left 1.0 and 0.0, so finding 0.6 and 2.0 shows that this start set its factors
  // even though it failed.
  fake.FailInit(true);
  EXPECT_FALSE(txfonaro::MarelaStart(1, 3, 11, ""));
  EXPECT_DOUBLE_EQ(uttsMarela::DurationFactor(), 0.6);
  EXPECT_DOUBLE_EQ(uttsMarela::PitchFactor(), 2.0);
}

TEST_F(TxfonaroTest, AFailedStartLetsGoOfTheLibraryAndKeepsTheReason) {
  StartUnit();
  // Without the diphone list the start fails in its prosody step, and the library must not stay
  // bound after that. The text searched for stops before the accented letter, so its encoding does
  // not matter.
  fs::remove(root / "data/marelatts/portug.dfn");
  EXPECT_FALSE(txfonaro::MarelaStart(1, 0, 0, ""));
  EXPECT_FALSE(mbrola::MbrolaBound());
  EXPECT_NE(txfonaro::MarelaError().find("Erro no arquivo de pros"), std::string::npos);
}

TEST_F(TxfonaroTest, TheSelectorStartsMarelaForType3) {
  StartUnit();
  ASSERT_TRUE(txsapglb::EngineStart(1, 0, 0, 3, "")) << txfonaro::MarelaError();
  EXPECT_EQ(txsapglb::EngineType(), 3);
  EXPECT_FALSE(txsapglb::EngineTakesUnicode());
  txsapglb::EngineSpeak("Bom dia a todos.");
  EXPECT_FALSE(Recorded().pieces.empty());
  EXPECT_FALSE(txsapglb::EngineBusy(0));
  EXPECT_EQ(txsapglb::EngineFailureReason(), "");
  txsapglb::EngineClose();
  // Closing through the selector must close the synthesizer exactly once and then let go of the
  // library.
  EXPECT_EQ(fake.Calls("close_MBR"), 1);
  EXPECT_FALSE(mbrola::MbrolaBound());
}

// The line editor's and the screen review's text reaches Marela as typed:
// "R$ 12,50" is not read as money there, while a slide's line is.
TEST_F(TxfonaroTest, TextAsWrittenIsNotNormalised) {
  StartUnit();
  ASSERT_TRUE(txsapglb::EngineStart(1, 0, 0, 3, "")) << txfonaro::MarelaError();
  ASSERT_TRUE(uttsMarela::Normalizing());
  constexpr char kLine[] = "R$ 12,50 em 21/03/2026.";
  const auto lines_of = [&](uttsEtapas::Normalization n) {
    std::vector<std::string> expected;
    const uttsEtapas::Lines lines = uttsEtapas::TextToSynthesizerLines(kLine, uttsMarela::DurationFactor(),
                                                                       uttsMarela::PitchFactor(), nullptr, n);
    // Empty lines are not sent, except for one at the very end, and each line sent ends in \r\n.
    // The expected list is built by the same rule.
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (!lines[i].empty() || i + 1 == lines.size()) expected.push_back(lines[i] + "\r\n");
    return expected;
  };
  const auto sent_by = [&](void (*speak)(const std::string&)) {
    // The fake keeps what was written since its start, so only the part added by this call is
    // compared.
    const std::size_t before = fake.Written().size();
    speak(kLine);
    const std::vector<std::string> all = fake.Written();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  };
  EXPECT_EQ(sent_by(txsapglb::EngineSpeakAsWritten), lines_of(uttsEtapas::Normalization::kOff));
  // Speaking as written must leave the switch alone, or the next slide would be read without
  // normalising.
  EXPECT_TRUE(uttsMarela::Normalizing());  // for the next slide's line
  EXPECT_EQ(sent_by(txsapglb::EngineSpeak), lines_of(uttsEtapas::Normalization::kOn));
  // Were the two results equal for this text, the checks above could not tell the modes apart.
  EXPECT_NE(lines_of(uttsEtapas::Normalization::kOff), lines_of(uttsEtapas::Normalization::kOn));
  txsapglb::EngineClose();
}

TEST_F(TxfonaroTest, AFailedStartLeavesTheReasonForTheFrontEnd) {
  Settings()["BIBLIOTECA"] = (root / "nao-existe.so").string();
  txfonaro::StartMarelaUnit(ReadSetting);
  EXPECT_FALSE(txsapglb::EngineStart(1, 0, 0, 3, ""));
  // The type stays 3 and the reason can be read after a failed start, while EngineFailed remains
  // false for it.
  EXPECT_EQ(txsapglb::EngineType(), 3);
  EXPECT_NE(txsapglb::EngineFailureReason().find("Biblioteca MBROLA"), std::string::npos);
  EXPECT_FALSE(txsapglb::EngineFailed());
}

TEST_F(TxfonaroTest, BusyFollowsTheWaveOutputUntilAKey) {
  StartUnit();
  ASSERT_TRUE(txfonaro::MarelaStart(1, 0, 0, ""));
  Recorded().busy = true;
  EXPECT_TRUE(txfonaro::MarelaBusy());
  // The waiting key makes MarelaBusy stop the sound, which is the first stop counted, and answer
  // false though the recorder still says busy. The key is looked at but not taken, so the test
  // removes it itself; MarelaSilence then adds the second stop.
  TxCrt::PushKey('x');
  EXPECT_FALSE(txfonaro::MarelaBusy());
  EXPECT_EQ(Recorded().stops, 1);
  EXPECT_TRUE(TxCrt::KeyWaiting());  // the key stays for the front end
  TxCrt::TakeKey();
  txfonaro::MarelaSilence();
  EXPECT_EQ(Recorded().stops, 2);
  txfonaro::MarelaClose();
}

TEST_F(TxfonaroTest, InFileModeNothingPlaysAndNothingIsBusy) {
  StartUnit();
  const std::string out = (root / "fala.wav").string();
  ASSERT_TRUE(txfonaro::MarelaStart(1, 0, 0, out));
  // The recorder claims to be busy, but with an output file the wave output is neither asked nor
  // stopped, so the answer is still false.
  Recorded().busy = true;
  txfonaro::MarelaSpeak("Uma frase para o arquivo.");
  EXPECT_FALSE(txfonaro::MarelaBusy());
  txfonaro::MarelaSilence();
  EXPECT_EQ(Recorded().stops, 0);
  EXPECT_TRUE(Recorded().pieces.empty());
  txfonaro::MarelaClose();
  // Checked after the close. A plain WAV header takes 44 bytes, so a larger file holds sound as
  // well.
  EXPECT_GT(fs::file_size(out), 44u);
}

}  // namespace
