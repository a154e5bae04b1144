// The voice as built into the build tree's data directory: every recording in the
// suite's format, every set well formed, and every unit, word and prompt that the
// synthesizer and the front end ask for present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "synth/txinter.h"
#include "synth/txlenum.h"
#include "synth/txtradut.h"
#include "wavefile.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = fs::path(KELBRIS_BUILD_DIR) / "share" / "talixa";
const fs::path kLetters = kData / "som" / "letras";
const fs::path kSets = kData / "som" / "difones";
const char* const kSetNames[] = {"DIFONES1", "DIFONES2", "DIFONES3", "DIFONES4", "DIFONES5"};

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Largest distance from the zero line (128) in samples.
int Swing(const std::vector<std::uint8_t>& s) {
  int m = 0;
  for (std::uint8_t v : s) m = std::max(m, std::abs(v - 128));
  return m;
}

TEST(VoiceData, EveryRecordingIsCanonicalAndAudible) {
  ASSERT_TRUE(fs::is_directory(kLetters)) << kLetters << " (build the voice target)";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(kLetters)) {
    if (entry.path().extension() != ".wav") continue;
    ++count;
    std::vector<std::uint8_t> samples;
    std::string why;
    ASSERT_TRUE(voicebuild::ReadCanonicalWave(entry.path().string(), samples, why)) << entry.path() << ": " << why;
    EXPECT_GE(samples.size(), 500u) << entry.path();                // at least 45 ms
    EXPECT_LE(samples.size(), 30000u) << entry.path();              // fits a word buffer
    EXPECT_GE(Swing(samples), 40) << entry.path();                  // not silent
    EXPECT_LE(std::abs(samples.front() - 128), 2) << entry.path();  // starts on the zero line
  }
  EXPECT_GT(count, 300);
}

TEST(VoiceData, EverySetIsSortedWithinItsSamplesAndJoinsQuietly) {
  for (const char* name : kSetNames) {
    SCOPED_TRACE(name);
    const std::string index = ReadAll(kSets / (std::string(name) + ".IND"));
    const std::string samples = ReadAll(kSets / (std::string(name) + ".DIF"));
    ASSERT_FALSE(index.empty());
    ASSERT_EQ(index.size() % 15, 0u);
    const auto records = txinter::ParseIndex(index);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const auto& r = records[i];
      SCOPED_TRACE(r.name);
      ASSERT_TRUE(r.name.size() >= 2 && r.name.size() <= 8 && r.name[0] == '$');
      if (i > 0) {
        ASSERT_LT(records[i - 1].name, r.name);
      }
      ASSERT_LE(std::size_t{r.offset} + r.length, samples.size());
      ASSERT_GE(r.length, 200u);
      const auto* p = reinterpret_cast<const std::uint8_t*>(samples.data()) + r.offset;
      std::vector<std::uint8_t> unit(p, p + r.length);
      EXPECT_GE(Swing(unit), 10);
      // Both ends lie on the zero line, so units join without a click.
      EXPECT_LE(std::abs(unit.front() - 128), 2);
      EXPECT_LE(std::abs(unit.back() - 128), 2);
    }
  }
}

// Faster speeds have shorter units.
TEST(VoiceData, SpeedsAreAudiblyDifferent) {
  std::size_t previous = SIZE_MAX;
  for (const char* name : kSetNames) {
    const std::size_t size = fs::file_size(kSets / (std::string(name) + ".DIF"));
    EXPECT_LT(size * 10, previous * 9) << name;  // at least 10% shorter than the one before
    previous = size;
  }
}

TEST(VoiceData, CharactersNumbersTimeDatePromptsAndTones) {
  auto has = [](const std::string& name) { return fs::is_regular_file(kLetters / (name + ".wav")); };
  for (int c = 32; c < 127; ++c) EXPECT_TRUE(has("_" + std::to_string(c))) << c;
  for (int c = 0; c < 32; ++c) EXPECT_FALSE(has("_" + std::to_string(c))) << c;  // control characters are silent
  for (const char* accented : {"á", "à", "â", "ã", "é", "ê", "í", "ó", "ô", "õ", "ú", "ü", "ç", "Á", "Ç", "Õ"}) {
    const std::string cp = platform::Utf8ToCp1252(accented);
    EXPECT_TRUE(has("_" + std::to_string(static_cast<unsigned char>(cp[0])))) << accented;
  }
  // Every word a number can be spoken with, in both genders.
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t n = 0; n <= 2100; ++n) numbers.push_back(n);
  for (std::uint32_t n = 2100; n < 1000000000; n = n * 3 + 7) numbers.push_back(n);
  for (std::uint32_t n : {1000000u, 2000000u, 1000000000u, 2000000000u, 4294967295u}) numbers.push_back(n);
  for (std::uint32_t n : numbers)
    for (std::uint8_t feminine : {0, 1})
      for (const std::string& name : txlenum::WordRecordingNames(txlenum::NumberToWords(n), feminine))
        ASSERT_TRUE(has(name)) << name << " for " << n;
  for (const char* name :
       {"_hora",  "_horas",  "_minuto", "_minutos", "_primeir", "_de",      "_e",       "_Domingo", "_Segunda",
        "_Terca", "_Quarta", "_Quinta", "_Sexta",   "_Sabado",  "_Janeiro", "_Feverei", "_Marco",   "_Abril",
        "_Maio",  "_Junho",  "_Julho",  "_Agosto",  "_Setembr", "_Outubro", "_Novembr", "_Dezembr", "_zero",
        "_MENOS", "_DEL",    "_FALACI", "_FALDLG",  "_VELOC",   "_APFCPO",  "_APICPO",  "_CPOAPA"})
    EXPECT_TRUE(has(name)) << name;
  for (int c = 'A'; c <= 'Z'; ++c) {
    EXPECT_TRUE(has("_FON" + std::to_string(c))) << char(c);
    EXPECT_TRUE(has("_FON" + std::to_string(c + 32))) << char(c + 32);
  }
  for (char key : std::string("0123456789#X")) EXPECT_TRUE(has(std::string("dtmf_") + key)) << key;
}

// The words of the rules' golden data and of the stress oracle, translated and
// planned over the speed-3 set: no word may reach a missing unit.
class VoiceCoverage : public ::testing::Test {
 protected:
  void SetUp() override {
    txTradut::ResetTranslatorForTests();
    txinter::ResetSynthesizerForTests();
    ASSERT_TRUE(txTradut::LoadRules((kSets / "regras.rgr").string()));
    ASSERT_TRUE(txTradut::LoadExceptions((kSets / "portug.exc").string()));
    ASSERT_TRUE(txinter::LoadDiphoneSetForTests((kSets / "DIFONES3.IND").string(), (kSets / "DIFONES3.DIF").string()));
    txinter::SetLettersDirForTests(kLetters.string() + "/");
  }
  void TearDown() override {
    txTradut::ResetTranslatorForTests();
    txinter::ResetSynthesizerForTests();
  }
};

// The first column of a word list (optionally after a heading line); nothing when
// the file cannot be read.
std::vector<std::string> FirstColumn(const fs::path& p, bool header) {
  std::vector<std::string> words;
  std::ifstream in(p);
  std::string line;
  if (header) std::getline(in, line);
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    words.push_back(line.substr(0, line.find('\t')));
  }
  return words;
}

TEST_F(VoiceCoverage, NoWordReachesAMissingUnit) {
  std::vector<std::string> words = FirstColumn(fs::path(KELBRIS_SOURCE_DIR) / "tests" / "synth" / "golden_pt_br.txt", false);
  ASSERT_FALSE(words.empty()) << "no words in the rules' golden data";
  const std::vector<std::string> stress =
      FirstColumn(fs::path(KELBRIS_TEST_DATA_DIR) / "oracles" / "stress_pt_br.tsv", true);
  ASSERT_FALSE(stress.empty()) << "no words in the stress oracle";
  words.insert(words.end(), stress.begin(), stress.end());
  ASSERT_GT(words.size(), 100u);
  std::map<std::string, int> missing;
  int whole = 0, split = 0;
  for (const std::string& w : words) {
    std::string phonemes;
    txTradut::TranslateToPhonemes(platform::Utf8ToCp1252(w), phonemes);
    for (const auto& e : txinter::PlanPhonemes(phonemes, 0)) {
      if (e.kind == txinter::UnitEvent::kUnit) ++whole;
      if (e.kind == txinter::UnitEvent::kSplit) ++split;
      if (e.kind == txinter::UnitEvent::kNoise || e.kind == txinter::UnitEvent::kMissing)
        ++missing[e.name + " (" + w + ")"];
    }
  }
  std::string list;
  for (const auto& [name, n] : missing) list += name + " ";
  EXPECT_TRUE(missing.empty()) << list;
  // Most units are found whole; the rest by the player's designed splits.
  EXPECT_GT(whole, split * 4) << whole << " whole, " << split << " split";
  RecordProperty("units_whole", whole);
  RecordProperty("units_split", split);
}

}  // namespace
