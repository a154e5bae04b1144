// Diphone concatenation over a tiny voice made by the tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "platform/profile.h"
#include "platform/paths.h"
#include "speech_fixture.h"
#include "synth/txinter.h"
#include "synth/txtradut.h"

namespace {

using synth_test::PlayedBuffers;
using synth_test::PlayedSamples;
using Samples = std::vector<std::uint8_t>;

// A recording for the test voice. The name carries its leading "$" and should fit the 8 name bytes
// of an index record.
struct Unit {
  std::string name;
  Samples samples;
};

// Lowest byte first: Le(300, 2) gives 0x2C, 0x01. `bytes` may be at most 4, since a 32-bit value
// cannot be shifted by 32.
std::string Le(std::uint32_t v, int bytes) {
  std::string s(static_cast<std::size_t>(bytes), '\0');
  for (int i = 0; i < bytes; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  return s;
}

// Builds a 15-byte record: one byte of name length, 8 of name, 2 of sample count and 4 of offset.
// The name length is passed separately so that a test can write one that disagrees with the name.
std::string IndexRecordBytes(std::uint8_t name_length, std::string name, std::uint16_t length,
                             std::uint32_t offset) {
  name.resize(8, '?');
  return std::string(1, static_cast<char>(name_length)) + name + Le(length, 2) + Le(offset, 4);
}

class DiphoneTest : public synth_test::SpeechTest {
 protected:
  // Writes the .IND/.DIF pair of `units` (sorted by name here) and loads it.
  void LoadVoice(std::vector<Unit> units, std::string extra_index = "") {
    std::sort(units.begin(), units.end(), [](const Unit& a, const Unit& b) { return a.name < b.name; });
    std::string index, samples;
    for (const Unit& u : units) {
      // The record is made before the samples are appended, so its offset is where they will
      // start: units of 10 and 300 samples get offsets 0 and 10. The count has 16 bits, so a unit
      // may hold at most 65535 samples.
      index += IndexRecordBytes(static_cast<std::uint8_t>(u.name.size()), u.name,
                                static_cast<std::uint16_t>(u.samples.size()),
                                static_cast<std::uint32_t>(samples.size()));
      samples.append(u.samples.begin(), u.samples.end());
    }
    // `extra_index` goes behind the sorted records as it is, so its name must sort after the
    // units' names to keep the index in order.
    WriteFile("V.IND", index + extra_index);
    WriteFile("V.DIF", samples);
    ASSERT_TRUE(txinter::LoadDiphoneSetForTests(dir() + "V.IND", dir() + "V.DIF"));
  }
};

Samples Fill(std::size_t n, std::uint8_t v) { return Samples(n, v); }

TEST_F(DiphoneTest, EmptyTextPlaysNothing) {
  LoadVoice({{"$A", Fill(10, 1)}});
  txinter::SpeakPhonemes("", 0);
  EXPECT_TRUE(PlayedBuffers().empty());
}

TEST_F(DiphoneTest, SpelledPeriodIsAPauseInMode0AndItsRecordingInMode1) {
  LoadVoice({{"$A", Fill(10, 1)}});
  // 46 is the character code of ".", which names the recording of a spelled character.
  WriteFile("_46.WAV", synth_test::WaveFile(Fill(5, 9)));  // names match ignoring case
  txinter::SpeakPhonemes("[ /_.]", 0);
  EXPECT_EQ(PlayedSamples(), Fill(8000, 128));
  PlayedBuffers().clear();
  txinter::SpeakPhonemes("[ /_.]", 1);
  EXPECT_EQ(PlayedSamples(), Fill(5, 9));
}

TEST_F(DiphoneTest, UnstressedUnitsAreCut) {
  LoadVoice({{"$KA", Fill(300, 10)}});
  // A capital vowel marks stress. With 400 set against a unit of 300 samples, the unstressed
  // "[ka]" shrinks to the minimum, 0 or 200, while "[kA]" keeps all 300.
  const struct {
    const char* text;
    std::int32_t minimum;
    std::size_t samples;
  } cases[] = {{"[ka]", 0, 0}, {"[ka]", 200, 200}, {"[kA]", 0, 300}, {"[kA]", 200, 300}};
  for (const auto& c : cases) {
    PlayedBuffers().clear();
    txinter::SetDiphoneTiming(400, c.minimum, 100);
    txinter::SpeakPhonemes(c.text, 0);
    EXPECT_EQ(PlayedSamples(), Fill(c.samples, 10)) << c.text << " minimum " << c.minimum;
  }
}

TEST_F(DiphoneTest, MissingShortUnitIsNoise) {
  LoadVoice({{"$A", Fill(10, 1)}});
  txinter::SpeakPhonemes("[b]", 0);
  const Samples played = PlayedSamples();
  ASSERT_EQ(played.size(), 300u);
  // The noise has no fixed values to compare, so only its length and its range around the silent
  // level of 128 are checked.
  for (const std::uint8_t s : played) {
    EXPECT_GE(s, 88);
    EXPECT_LE(s, 167);
  }
}

TEST_F(DiphoneTest, MissingUnitFallbacks) {
  LoadVoice({{"$A", Fill(50, 30)}, {"$KAZ", Fill(100, 20)}, {"$LI", Fill(40, 3)}, {"$NN", Fill(20, 4)},
             {"$OCIRC", Fill(60, 5)}, {"$S", Fill(10, 6)}});
  // Zero here switches off the cutting of unstressed units, so only the factor 0.9 shortens the
  // lower-case units below.
  txinter::SetDiphoneTiming(0, 0, 100);
  // A missing "$kap" ends in a consonant: nothing.
  txinter::PlayDiphoneString("$kap", 1, 1.0);
  txinter::PlayDiphoneString("$kazo", 1, 1.0);  // "$kaz" at 0.9, then "$o" (missing: noise)
  // PlayDiphoneString only gathers samples; without the flush the last part would not have reached
  // the player. SpeakPhonemes needs no such call.
  txinter::FlushOutput();
  Samples expected = Fill(90, 20);
  // 100 samples at 0.9 give 90, and the noise for "$o" adds 300, so "$kap" added nothing. The size
  // must be checked first, because std::equal looks only at the length of `expected`.
  ASSERT_EQ(PlayedSamples().size(), 90u + 300u);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), PlayedSamples().begin()));
  PlayedBuffers().clear();
  // "$kaza": "$kaz" at 0.9 of its length, then "$a".
  txinter::SpeakPhonemes("[kaza]", 0);
  expected = Fill(90, 20);
  expected.insert(expected.end(), 50, 30);
  EXPECT_EQ(PlayedSamples(), expected);
  // The same choice without sound.
  using K = txinter::UnitEvent;
  // The plan first records the split under the name that was missing, then the two units that
  // replace it. Only the first of them is shortened; "$a" keeps its 50 samples.
  const auto plan = txinter::PlanPhonemes("[kaza]", 0);
  ASSERT_EQ(plan.size(), 3u);
  EXPECT_EQ(plan[0].kind, K::kSplit);
  EXPECT_EQ(plan[0].name, "$kaza");
  EXPECT_EQ(plan[1].kind, K::kUnit);
  EXPECT_EQ(plan[1].name, "$kaz");
  EXPECT_DOUBLE_EQ(plan[1].factor, 0.9);
  EXPECT_EQ(plan[1].samples, 90);
  EXPECT_EQ(plan[2].name, "$a");
  EXPECT_EQ(plan[2].samples, 50);
  // A "~" vowel without a unit: its "^" unit, then "$nn"; I and U keep their own.
  PlayedBuffers().clear();
  txinter::SpeakPhonemes("[o~]", 0);
  // Both replacements are shortened here, unlike the split of "$kaza": 60 samples at 0.9 give 54,
  // and the 20 of "$NN" give 18.
  expected = Fill(54, 5);
  expected.insert(expected.end(), 18, 4);
  EXPECT_EQ(PlayedSamples(), expected);
  PlayedBuffers().clear();
  txinter::SpeakPhonemes("[li~]", 0);
  expected = Fill(36, 3);
  expected.insert(expected.end(), 18, 4);
  EXPECT_EQ(PlayedSamples(), expected);
}

// The units the voice's fallbacks reach for the phoneme alphabet of the rules.
TEST_F(DiphoneTest, PlanNamesTheUnitsATextNeeds) {
  std::vector<Unit> units;
  for (const char* name : {"$BA", "$AY", "$KECIRC", "$EYCIRC", "$KACIRC", "$AWTIL", "$P", "$RA", "$SA", "$I",
                           "$DJI", "$ACIRC", "$KI", "$NN", "$TCHI", "$RRA", "$S"}) {
    // The length is the same throughout because this test compares only which units are chosen.
    units.push_back({name, Fill(10, 1)});
  }
  LoadVoice(units);
  using Names = std::vector<std::string>;
  const struct {
    const char* text;
    Names found;
  } cases[] = {
      {"[bay]", {"$BA", "$AY"}},
      {"[ke^y]", {"$KECIRC", "$EYCIRC"}},
      {"[ka~w]", {"$KACIRC", "$AWTIL"}},
      {"[pra]", {"$P", "$RA"}},
      {"[sai]", {"$SA", "$I"}},
      {"[djIa^]", {"$DJI", "$ACIRC"}},
      {"[ki~]", {"$KI", "$NN"}},
      {"[ka~]", {"$KACIRC", "$NN"}},
      {"[tchi rra s]", {"$TCHI", "$RRA", "$S"}},
  };
  for (const auto& c : cases) {
    Names found;
    for (const auto& e : txinter::PlanPhonemes(c.text, 0)) {
      EXPECT_NE(e.kind, txinter::UnitEvent::kNoise) << c.text << " " << e.name;
      EXPECT_NE(e.kind, txinter::UnitEvent::kMissing) << c.text << " " << e.name;
      // Splits and silences are events of the plan too, but they name no unit that would sound.
      if (e.kind != txinter::UnitEvent::kUnit) continue;
      std::string upper = e.name;
      // Planned names can follow the case of the text, as "$kaza" does above, while the voice's
      // index is in capitals; both are compared in capitals.
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      found.push_back(upper);
    }
    EXPECT_EQ(found, c.found) << c.text;
  }
  EXPECT_TRUE(PlayedBuffers().empty());  // planning plays nothing
}

TEST_F(DiphoneTest, LongTokensAreCutWithAGap) {
  LoadVoice({{"$KA", Fill(10, 1)}, {"$A", Fill(10, 2)}});
  using K = txinter::UnitEvent;
  auto silences = [](const std::vector<K>& plan) {
    std::vector<std::int64_t> s;
    for (const K& e : plan) {
      if (e.kind == K::kSilence) s.push_back(e.samples);
    }
    return s;
  };
  // Cut at the "/" once the token holds more than 8 characters; a gap follows, and
  // after the "]" of a word that is not last.
  auto plan = txinter::PlanPhonemes("[ka/ka/ka/ka/ka/ka] [ka]", 0);
  EXPECT_EQ(silences(plan), (std::vector<std::int64_t>{100, 100}));
  // The plan ends with a unit, so no gap follows the last word.
  EXPECT_EQ(plan.back().name, "$ka");
  // No gap after an empty token ended by a space.
  EXPECT_TRUE(silences(txinter::PlanPhonemes("[ /ka]", 0)).empty());
  // A token never exceeds 40 characters: the rest is the next token, after a gap.
  plan = txinter::PlanPhonemes("[" + std::string(41, 'a') + "]", 0);
  // 41 characters make a token of 40 and one of 1, hence a single gap. The unit after it shows
  // that the last character is not lost.
  EXPECT_EQ(silences(plan), (std::vector<std::int64_t>{100}));
  EXPECT_EQ(plan.back().kind, K::kUnit);
  EXPECT_EQ(plan.back().name, "$a");
}

TEST_F(DiphoneTest, LongSoundIsPlayedInSeveralBuffersInOrder) {
  Samples unit(65000);
  // The pattern repeats only every 251 samples, so a piece lost, doubled or swapped at a buffer's
  // edge would shift the values and fail the comparison.
  for (std::size_t i = 0; i < unit.size(); ++i) unit[i] = static_cast<std::uint8_t>(i % 251);
  LoadVoice({{"$KA", unit}});
  Samples letter(70000);
  for (std::size_t i = 0; i < letter.size(); ++i) letter[i] = static_cast<std::uint8_t>(i % 13);
  // 65 is the code of "A". The added chunk moves the samples away from byte 44, so the reader has
  // to find "data" by walking the chunks.
  WriteFile("_65.wav", synth_test::WaveFile(letter, 200));  // a 200-byte chunk before "data"
  txinter::SpeakPhonemes("[kA]", 0);
  EXPECT_EQ(PlayedBuffers().size(), 2u);
  EXPECT_EQ(PlayedSamples(), unit);
  PlayedBuffers().clear();
  txinter::SpeakPhonemes("[ /_A]", 1);
  EXPECT_EQ(PlayedBuffers().size(), 2u);
  EXPECT_EQ(PlayedSamples(), letter);
  // A buffer holds the 44-byte header as well as the samples, and both together must stay below
  // its size.
  for (const auto& b : PlayedBuffers()) EXPECT_LT(b.size() + 44, txinter::kOutputBufferSize);
  // Silence past a buffer, too.
  PlayedBuffers().clear();
  std::string periods;
  for (int i = 0; i < 9; ++i) periods += "[ /_.] ";
  // Drops the space after the ninth word, so the text ends at its "]" with 8 gaps: 72000 samples
  // of pauses and 800 of gaps.
  periods.pop_back();
  txinter::SpeakPhonemes(periods, 0);  // 9 pauses and 8 gaps between the words
  EXPECT_EQ(PlayedBuffers().size(), 2u);
  EXPECT_EQ(PlayedSamples(), Fill(9 * 8000 + 8 * 100, 128));
}

TEST_F(DiphoneTest, MissingOrBrokenLetterRecordingIsSilent) {
  LoadVoice({{"$A", Fill(10, 1)}});
  WriteFile("_67.wav", "not a wave file at all, just text");
  // "B" has code 66, for which no file exists, while "C" finds _67.wav without a RIFF header.
  // Neither hands even an empty buffer to the player.
  txinter::SpeakPhonemes("[ /_B]", 1);
  txinter::SpeakPhonemes("[ /_C]", 1);
  EXPECT_TRUE(PlayedBuffers().empty());
}

TEST_F(DiphoneTest, IndexRecordsAndSearch) {
  // Three records take 45 bytes; the 4 bytes of "rest" are too few for another and are ignored.
  const std::string bytes = IndexRecordBytes(2, "$A", 7, 0) + IndexRecordBytes(12, "$ABCDEFGHIJ", 9, 7) +
                            IndexRecordBytes(3, "$BA", 1, 16) + "rest";
  const auto index = txinter::ParseIndex(bytes);
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(index[1].name, "$ABCDEFG");  // a name length over 8 is read as 8
  // The count and the offset come from fixed places behind the 8 name bytes, so the overlong name
  // length of 12 does not shift them.
  EXPECT_EQ(index[1].length, 9);
  EXPECT_EQ(index[1].offset, 7u);
  // The keys not found cover a prefix of a longer name ("$AB" against "$ABCDEFG"), a place before
  // the first record and places after the last.
  const struct {
    const char* key;
    long at;
  } cases[] = {{"$A", 0}, {"$ABCDEFG", 1}, {"$BA", 2}, {"$AB", -1}, {"$", -1}, {"$Z", -1}, {"$ZZZZZZZ", -1}};
  for (const auto& c : cases) EXPECT_EQ(txinter::FindIndexRecord(index, c.key), c.at) << c.key;
  EXPECT_EQ(txinter::FindIndexRecord({}, "$A"), -1);
}

TEST_F(DiphoneTest, UnitPastTheEndOfTheSampleFileAppendsWhatWasRead) {
  // The file holds 10 samples and "$E" claims 100 from offset 6, so just 4 can be read. The
  // capital in "[E]" keeps the unit from being cut as unstressed.
  LoadVoice({{"$A", Fill(10, 1)}}, IndexRecordBytes(2, "$E", 100, 6));
  txinter::SpeakPhonemes("[E]", 0);
  EXPECT_EQ(PlayedSamples(), Fill(4, 1));
}

TEST(BuildWaveHeader, Bytes) {
  std::uint8_t image[44];
  txinter::BuildWaveHeader(image, 512, 11025, 8, 1);
  auto at32 = [&](int i) { return image[i] | image[i + 1] << 8 | image[i + 2] << 16 | image[i + 3] << 24; };
  // The length 16 is given because the text contains zero bytes, which would otherwise end the
  // string early.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image), 16), std::string("RIFF\x24\x02\0\0WAVEfmt ", 16));
  // The RIFF size leaves out its own first 8 bytes: 512 samples plus the remaining 36 bytes of
  // header make 548, or 0x224.
  EXPECT_EQ(at32(4), 548);
  EXPECT_EQ(at32(16), 16);
  EXPECT_EQ(image[20] | image[21] << 8, 1);
  EXPECT_EQ(image[22] | image[23] << 8, 1);
  EXPECT_EQ(at32(24), 11025);
  // Bytes per second: 11025 samples of one channel at one byte each.
  EXPECT_EQ(at32(28), 11025);
  EXPECT_EQ(image[32] | image[33] << 8, 1);
  EXPECT_EQ(image[34] | image[35] << 8, 8);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image) + 36, 4), "data");
  EXPECT_EQ(at32(40), 512);
}

// The start reads its directories from TALIXA.INI in the Windows directory.
class SynthesizerStartTest : public synth_test::SpeechTest {
 protected:
  // The base class must run first, since it creates the directory that dir() names. The paths and
  // the profile cache are reset after the variables are set, so that nothing read earlier is used.
  void SetUp() override {
    SpeechTest::SetUp();
    setenv("TALIXA_WINDIR", dir().c_str(), 1);
    setenv("TALIXA_DATA", (dir() + "data").c_str(), 1);
    platform::ResetPathsForTests();
    platform::ClearProfileCache();
    std::filesystem::create_directories(dir() + "letras");
    std::filesystem::create_directories(dir() + "voz");
    // One directory is written without a closing slash and one with it; both must come out with
    // exactly one.
    WriteFile("TALIXA.INI", "[TRADUTOR]\ndirLetras=" + dir() + "letras\nDIRDIFONES=" + dir() + "voz/\n");
  }
  void TearDown() override {
    unsetenv("TALIXA_WINDIR");
    unsetenv("TALIXA_DATA");
    platform::ResetPathsForTests();
    platform::ClearProfileCache();
    // Comes last because it removes the directory that the variables and the cached settings
    // pointed to.
    SpeechTest::TearDown();
  }
};

TEST_F(SynthesizerStartTest, ResultCodes) {
  txinter::SetDiphoneSetName("TESTE");
  EXPECT_EQ(txinter::InitSynthesizer(), 1);  // no set yet
  // The set is named "TESTE" but its index is written in lower case, so the start has to find
  // files whatever their case.
  WriteFile("voz/teste.ind", IndexRecordBytes(2, "$A", 3, 0));
  WriteFile("voz/TESTE.DIF", "abc");
  EXPECT_EQ(txinter::InitSynthesizer(), 2);  // no rules
  // The directories can be read although the start has just failed, so the settings are taken
  // before the rules are loaded.
  EXPECT_EQ(txinter::LettersDir(), dir() + "letras/");
  EXPECT_EQ(txinter::DiphoneDir(), dir() + "voz/");
  const std::string data = std::string(KELBRIS_BUILD_DIR) + "/share/talixa/som/difones/";
  std::filesystem::copy_file(data + "regras.rgr", dir() + "voz/regras.rgr");
  EXPECT_EQ(txinter::InitSynthesizer(), 2);  // no exceptions
  std::filesystem::copy_file(data + "portug.exc", dir() + "voz/PORTUG.EXC");
  EXPECT_EQ(txinter::InitSynthesizer(), 0);
  // Set after the start and before speaking, so that the unit goes to the recorder and not to a
  // player the start may have put in.
  txinter::SetPlayer(synth_test::RecordBuffer, synth_test::NeverBusy);
  txinter::SpeakPhonemes("[A]", 0);
  EXPECT_EQ(PlayedSamples(), (Samples{'a', 'b', 'c'}));
  txinter::DoneSynthesizer();
  // Defaults under the data root when the keys are absent.
  WriteFile("TALIXA.INI", "[TRADUTOR]\n");
  // The profile is cached, so without this the directories of the old TALIXA.INI could still be
  // returned.
  platform::ClearProfileCache();
  // The default directories do not exist yet. The same call succeeds below once they and the
  // diphone set are there.
  EXPECT_FALSE(txinter::ReadSynthesizerSettings());
  std::filesystem::create_directories(dir() + "data/som/letras");
  std::filesystem::create_directories(dir() + "data/som/difones");
  WriteFile("data/som/difones/TESTE.IND", IndexRecordBytes(2, "$A", 3, 0));
  WriteFile("data/som/difones/TESTE.DIF", "xyz");
  EXPECT_TRUE(txinter::ReadSynthesizerSettings());
  EXPECT_EQ(txinter::LettersDir(), dir() + "data/som/letras/");
  // The start also loaded rules and exceptions, while the fixture's TearDown calls only the
  // synthesizer's reset; this keeps them out of later tests.
  txTradut::ResetTranslatorForTests();
}

}  // namespace
