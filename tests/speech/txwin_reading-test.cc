// How the built-in voice reads running text: the pause marks by their pause
// alone or by their names, normalised text or text as written; the settings that
// choose, and the tools that always read as written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/headless_console.h"
#include "support/quiet_speech.h"
#include "engines/marela/uttsPreproc.h"
#include "platform/profile.h"
#include "speech/txwin.h"
#include "speech/txwin_internal.h"

namespace {

using Lines = std::vector<std::string>;

class ReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-reading-XXXXXX";
    dir_ = mkdtemp(tmpl);
    test_support::StartHeadlessConsole(dir_.c_str());
    trace_ = dir_ + "/trace.txt";
    test_support::StartQuietSpeech(trace_);  // no settings read: marks by name, no normalising
  }
  void TearDown() override {
    test_support::StopQuietSpeech();
    std::filesystem::remove_all(dir_);
  }
  Lines Heard() { return test_support::TakeTrace(trace_); }
  Lines Said(std::string_view text, txwin::Reading reading = txwin::Reading::kRunningText) {
    Heard();
    txwin::SpeakText(text, reading);
    return Heard();
  }
  static void Set(bool marks_as_pauses, bool normalize) {
    txwin::detail::FrontEndState& s = txwin::detail::S();
    s.marks_as_pauses = marks_as_pauses;
    s.normalize = normalize;
    if (normalize)
      uttsPreproc::ReadAbbreviations(std::string(KELBRIS_SOURCE_DIR) + "/data/marelatts/portug.abr", s.abbreviations);
    else
      s.abbreviations = {};
  }
  std::string dir_, trace_;
};

// Each text with PONTUACAO=PAUSA and with NOMES (normalising off): the six marks
// give their pause alone where they part the text; with NOMES, as ever, the
// recording and the pause.
TEST_F(ReadingTest, PauseMarksGiveTheirPauseAloneOrTheirNames) {
  const struct {
    const char* text;
    Lines pauses;
    Lines names;
  } cases[] = {
      {"Fim.", {"speak Fim", "pause 250"}, {"speak Fim", "char 46", "pause 250"}},
      {"fim. sim", {"speak fim", "pause 250", "speak  sim "}, {"speak fim", "char 46", "pause 250", "speak  sim "}},
      {"a, b", {"speak a", "pause 150", "speak  b "}, {"speak a", "char 44", "pause 150", "speak  b "}},
      {"(x)", {"pause 200", "speak x", "pause 200"}, {"char 40", "pause 200", "speak x", "char 41", "pause 200"}},
      {"Nota: x; y",
       {"speak Nota", "pause 200", "speak  x", "pause 200", "speak  y "},
       {"speak Nota", "char 58", "pause 200", "speak  x", "char 59", "pause 200", "speak  y "}},
      {"Fim...", {"speak Fim", "pause 250"}, {"speak Fim", "char 46", "char 46", "char 46", "pause 250"}},
      // Glued to what follows, a mark parts nothing: its name, as written.
      {"1.5", {"number um", "char 46", "number cinco"}, {"number um", "char 46", "number cinco"}},
      {"casa.com", {"speak casa", "char 46", "speak com "}, {"speak casa", "char 46", "speak com "}},
      {"3,5", {"number tres", "char 44", "number cinco"}, {"number tres", "char 44", "number cinco"}},
      // Other symbols as ever.
      {"a - b", {"speak a ", "char 45", "pause 150", "speak  b "}, {"speak a ", "char 45", "pause 150", "speak  b "}},
      {"a=b!", {"speak a", "char 61", "speak b", "char 33"}, {"speak a", "char 61", "speak b", "char 33"}},
      {"=====", {"char 61", "char 61", "char 61", "char 61", "click"}, {"char 61", "char 61", "char 61", "char 61", "click"}},
  };
  for (const auto& c : cases) {
    Set(true, false);
    EXPECT_EQ(Said(c.text), c.pauses) << "PAUSA: " << c.text;
    Set(false, false);
    EXPECT_EQ(Said(c.text), c.names) << "NOMES: " << c.text;
  }
}

// NORMALIZAR=SIM reads running text in words; NAO reads it exactly as before.
TEST_F(ReadingTest, NormalisingReadsNumbersMoneyDatesAndAbbreviationsInWords) {
  const struct {
    const char* text;
    Lines normalised;
    Lines as_before;
  } cases[] = {
      {"R$ 12,50",
       {"speak doze reais e cinqüenta centavos "},
       {"speak R", "char 36", "number doze", "char 44", "number cinquenta"}},
      {"1.021", {"speak mil e vinte e um "}, {"number um", "char 46", "prompt _zero", "number vinte e um"}},
      {"Sr. Silva", {"speak senhor Silva "}, {"speak Sr", "char 46", "pause 250", "speak  Silva "}},
      {"21/3", {"speak vinte e um de março "}, {"number vinte e um", "char 47", "number tres"}},
      {"1234567",
       {"number um", "number dois", "number tres", "number quatro", "number cinco", "number seis", "number sete"},
       {"char 49", "char 50", "char 51", "char 52", "char 53", "char 54", "char 55"}},
      {"123", {"number cento e vinte e tres"}, {"number cento e vinte e tres"}},
  };
  for (const auto& c : cases) {
    Set(false, true);
    EXPECT_EQ(Said(c.text), c.normalised) << "SIM: " << c.text;
    Set(false, false);
    EXPECT_EQ(Said(c.text), c.as_before) << "NAO: " << c.text;
  }
}

// Text read as written says every mark's name and is not rewritten, whatever
// the settings: the line editor and the screen review read this way.
TEST_F(ReadingTest, TextReadAsWrittenKeepsNamesAndWordsWhateverTheSettings) {
  Set(false, false);
  const Lines before = Said("Nome: R$ 1.021, Sr. Silva.", txwin::Reading::kAsWritten);
  Set(true, true);
  EXPECT_EQ(Said("Nome: R$ 1.021, Sr. Silva.", txwin::Reading::kAsWritten), before);
  EXPECT_EQ(before, (Lines{"speak Nome", "char 58", "pause 200", "speak  R", "char 36", "number um", "char 46",
                           "prompt _zero", "number vinte e um", "char 44", "pause 150", "speak  Sr", "char 46",
                           "pause 250", "speak  Silva", "char 46", "pause 250"}));
}

void WriteSettings(const std::string& dir, const std::string& tradutor) {
  std::ofstream(dir + "/TALIXA.INI") << "[TRADUTOR]\n" << tradutor;
  platform::ClearProfileCache();
}

TEST_F(ReadingTest, TheSettingsChooseAndDefaultToPausesAndNormalising) {
  const struct {
    const char* tradutor;
    bool pauses, normalize;
  } cases[] = {
      {"", true, true},
      {"PONTUACAO=PAUSA\nNORMALIZAR=SIM\n", true, true},
      {"PONTUACAO=NOMES\nNORMALIZAR=NAO\n", false, false},
      {"PONTUACAO=nomes\nNORMALIZAR=nao\n", false, false},
      {"PONTUACAO=NOMES\n", false, true},
      {"NORMALIZAR=N\n", true, false},
  };
  for (const auto& c : cases) {
    WriteSettings(dir_, c.tradutor);
    txwin::detail::ReadReadingSettings();
    EXPECT_EQ(txwin::MarksAsPauses(), c.pauses) << c.tradutor;
    EXPECT_EQ(txwin::Normalizing(), c.normalize) << c.tradutor;
  }
  // Normalising expands the abbreviations of the Marela voice's file.
  WriteSettings(dir_, "");
  txwin::detail::ReadReadingSettings();
  EXPECT_EQ(Said("Sr. Silva"), Lines{"speak senhor Silva "});
}

}  // namespace
