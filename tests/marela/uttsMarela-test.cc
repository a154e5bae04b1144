// The Marela driver against the fake MBROLA library: start-up and its failures,
// the lines sent, the audio played in pieces or written to a wave file.
#include "engines/marela/uttsMarela.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engines/marela/mbrola.h"
#include "engines/marela/uttsEtapas.h"
#include "marela/marela_fixture.h"
#include "platform/cp1252_literal.h"
#include "sound/txwav.h"

namespace {

using namespace platform::literals;
using marela_test::MarelaFixture;
namespace fs = std::filesystem;
using marela_test::Recorded;

// Runs the Marela driver against a fake MBROLA library and checks both of its ends: the lines
// written to the library, and the wave images played or the file saved. A test usually sets what
// it needs, calls Init and then MarelaSynthesize, and reads the results from the fake's counters,
// Written() and Recorded(). Settings that the start depends on, such as the library, the registry
// and the output file, have to be in place before Init. The shared paragraph is long enough for
// more than ten lines and more than one played piece, which the tests on pieces and on the stop
// key rely on.
constexpr char kParagraph[] =
    "O rato roeu a roupa do rei de Roma. Quem vai ao mar, perde o lugar? "
    "A Marela fala devagar, com calma, e a voz sobe e desce com a frase.";

// The top byte is widened to unsigned before its shift, because a promoted int would lose its sign
// bit to any value from 128 up. Bytes 0C 04 00 00 give 12 + 4 * 256 = 1036.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Every piece is a complete wave image, so 44 header bytes come off each one, not once for the
// lot. The sum includes the padding of a short piece. A piece under 44 bytes would wrap the
// unsigned subtraction.
std::size_t PlayedDataBytes() {
  std::size_t n = 0;
  for (const auto& piece : Recorded().pieces) n += piece.size() - 44;
  return n;
}

class MarelaDriverTest : public MarelaFixture {};

TEST(WriteWaveHeaderTest, TheStandardHeader) {
  std::uint8_t h[44];
  // The arguments after the buffer are rate, bits per sample, data bytes and channels.
  uttsMarela::WriteWaveHeader(h, 16000, 16, 1000, 1);
  EXPECT_EQ(std::memcmp(h, "RIFF", 4), 0);
  // The RIFF size leaves out its own tag and size field: 44 - 8 + 1000 = 1036.
  EXPECT_EQ(Le32(h + 4), 1036u);
  EXPECT_EQ(std::memcmp(h + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(Le32(h + 16), 16u);
  EXPECT_EQ(Le16(h + 20), 1u);
  EXPECT_EQ(Le16(h + 22), 1u);
  EXPECT_EQ(Le32(h + 24), 16000u);
  // Bytes per second are rate times block size: 16000 * 2 = 32000.
  EXPECT_EQ(Le32(h + 28), 32000u);
  EXPECT_EQ(Le16(h + 32), 2u);
  EXPECT_EQ(Le16(h + 34), 16u);
  EXPECT_EQ(std::memcmp(h + 36, "data", 4), 0);
  EXPECT_EQ(Le32(h + 40), 1000u);
  // Two channels of 8 bits make the same 2-byte block as one channel of 16 bits, so this call
  // shows that both factors count: 11025 * 2 * 1 = 22050. It also covers an empty data part.
  uttsMarela::WriteWaveHeader(h, 11025, 8, 0, 2);
  EXPECT_EQ(Le32(h + 28), 22050u);
  EXPECT_EQ(Le16(h + 32), 2u);
}

TEST_F(MarelaDriverTest, StartsOnOurDatabaseByDefault) {
  ASSERT_TRUE(Init()) << uttsMarela::MarelaError();
  EXPECT_EQ(fake.Database(), Data("br4"));
  EXPECT_EQ(fake.Calls("setNoError_MBR"), 1);
  EXPECT_EQ(fake.NoError(), 1);
  EXPECT_EQ(uttsMarela::MarelaError(), "");
  EXPECT_FALSE(uttsMarela::FileMode());
  uttsMarela::MarelaDone();
  EXPECT_EQ(fake.Calls("close_MBR"), 1);
  EXPECT_FALSE(mbrola::MbrolaBound());
}

TEST_F(MarelaDriverTest, DatabasePathsByRegistryThenName) {
  WriteFile(root / "data/marelatts/outra", "FAKEDB");
  WriteRegistry(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=/vozes/br4/br4\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\VAZIA]\n@=\n");
  // The expected lists are complete and in the order of trying. A registered path stands alone,
  // with no fallback to our br4, and an empty name is treated as br4.
  struct Case {
    std::string name;
    std::vector<std::string> paths;
  } cases[] = {
      {"br4", {"/vozes/br4/br4"}},
      {"", {"/vozes/br4/br4"}},
      {"vazia", {Data("br4")}},                  // registered with an empty value
      {"/tmp/minha/voz", {"/tmp/minha/voz"}},    // not registered: a path
      {"desconhecida", {"desconhecida"}},        // nowhere: given as it is
      {"outra", {Data("outra")}},                // one of ours in the data folder
  };
  for (const Case& c : cases) EXPECT_EQ(uttsMarela::DatabasePaths(c.name), c.paths) << c.name;
  // A voice Linux installed comes before ours of the same name.
  fs::create_directories(root / "voices/outra");
  // An installed voice lies in a folder of its own name, hence outra twice in the path. Ours stays
  // in the list as the second choice.
  WriteFile(root / "voices/outra/outra", "MBROLA");
  EXPECT_EQ(uttsMarela::DatabasePaths("outra"),
            (std::vector<std::string>{(root / "voices/outra/outra").string(), Data("outra")}));
}

TEST_F(MarelaDriverTest, AForeignDatabaseGivesWayToOursOfTheSameName) {
  fs::create_directories(root / "voices/br4");
  WriteFile(root / "voices/br4/br4", "MBROLA voice of another format");
  ASSERT_TRUE(Init()) << uttsMarela::MarelaError();
  EXPECT_EQ(fake.Database(), Data("br4"));
  // One call for the installed file, which is refused, and one for ours. A single call would mean
  // that the installed voice was never tried.
  EXPECT_EQ(fake.Calls("init_MBR"), 2);
}

TEST_F(MarelaDriverTest, AnUnregisteredNameIsPassedAsAPath) {
  const std::string path = (root / "minha-voz").string();
  WriteFile(path, "FAKEDB");
  ASSERT_TRUE(Init(path)) << uttsMarela::MarelaError();
  EXPECT_EQ(fake.Database(), path);
}

TEST_F(MarelaDriverTest, StartFailuresGiveTheirReason) {
  struct Case {
    const char* what;
    std::string library;
    std::string database;
    bool fail_init;
    std::string reason_holds;
  } cases[] = {
      {"no library", (root / "nao-existe.so").string(), "", false, "Biblioteca MBROLA"},
      {"a library lacking an entry point", FAKE_MBROLA_PARTIAL_LIBRARY, "", false, "appendf0_Phone"},
      {"refused database", FAKE_MBROLA_LIBRARY, "", true, "Base de dados da Marela"},
      {"foreign database", FAKE_MBROLA_LIBRARY, Data("portug.pro"), false, "not a database of this synthesizer"},
      {"missing database", FAKE_MBROLA_LIBRARY, (root / "falta").string(), false, "database not found"},
  };
  for (const Case& c : cases) {
    // Each case may need another library, so the setting is renewed before every Init. This works
    // only because a failed start leaves nothing bound, as checked below.
    uttsMarela::SetLibrarySetting(c.library);
    // Set in every round, so that the refusal asked for by one case is switched off again for the
    // next.
    fake.FailInit(c.fail_init);
    EXPECT_FALSE(Init(c.database)) << c.what;
    EXPECT_NE(uttsMarela::MarelaError().find(c.reason_holds), std::string::npos)
        << c.what << ": " << uttsMarela::MarelaError();
    EXPECT_FALSE(mbrola::MbrolaBound()) << c.what;
    // The text of an error is kept within 255 bytes, also when it has a path or a library's own
    // message to report.
    EXPECT_LE(uttsMarela::MarelaError().size(), 255u);
  }
}

TEST_F(MarelaDriverTest, DataFileFailuresGiveTheDesignedTexts) {
  struct Case {
    const char* missing;
    std::string reason;
  } cases[] = {
      {"portug.nrl", std::string("Erro na base de dados de português"_cp1252)},
      {"portug.abr", "Erro no arquivo de abreviaturas"},
      {"portug.pro", std::string("Erro no arquivo de prosódia"_cp1252)},
      {"portug.dfn", std::string("Erro no arquivo de prosódia"_cp1252)},
  };
  for (const Case& c : cases) {
    const fs::path file = root / "data/marelatts" / c.missing;
    // Only one file is missing at a time: it is moved aside here and put back at the end of the
    // round. The reason is compared whole, with accented letters as single cp1252 bytes.
    fs::rename(file, root / "guardado");
    EXPECT_FALSE(Init()) << c.missing;
    EXPECT_EQ(uttsMarela::MarelaError(), c.reason) << c.missing;
    // The library stays bound until the driver is done.
    EXPECT_TRUE(mbrola::MbrolaBound());
    uttsMarela::MarelaDone();
    fs::rename(root / "guardado", file);
  }
}

TEST_F(MarelaDriverTest, BlankTextSendsNothing) {
  ASSERT_TRUE(Init());
  // The start may reset the synthesizer itself, so the count is taken after Init and only a change
  // from it matters.
  const int resets = fake.Calls("reset_MBR");
  for (const char* text : {"", "   ", " \t\r\n "}) EXPECT_TRUE(uttsMarela::MarelaSynthesize(text));
  EXPECT_EQ(fake.Calls("write_MBR"), 0);
  EXPECT_EQ(fake.Calls("reset_MBR"), resets);
  EXPECT_TRUE(Recorded().pieces.empty());
}

// Normalising off (the start value) sends the lines of the five stages alone, as
// ever; on, the lines of the normalised text, which differ where it holds money,
// a date or a time.
TEST_F(MarelaDriverTest, TheTextIsNormalisedOnlyWhenAsked) {
  ASSERT_TRUE(Init());
  constexpr char kLine[] = "R$ 12,50 em 21/03/2026 às 15h30.";
  std::vector<std::string> sent[2];
  for (const bool on : {false, true}) {
    // The switch is left alone in the first round, which proves that normalising is off from the
    // start and not merely after being turned off.
    if (on) uttsMarela::SetNormalizing(true);
    EXPECT_EQ(uttsMarela::Normalizing(), on);
    // Written() keeps growing through the test, so the lines of this round are those from this
    // index on.
    const std::size_t before = fake.Written().size();
    ASSERT_TRUE(uttsMarela::MarelaSynthesize(kLine));
    const std::vector<std::string> all = fake.Written();
    std::vector<std::string> expected;
    // The expected lines use the driver's own duration and pitch factors, so that normalising is
    // the only thing that varies between the rounds.
    const uttsEtapas::Lines lines = uttsEtapas::TextToSynthesizerLines(
        kLine, uttsMarela::DurationFactor(), uttsMarela::PitchFactor(), nullptr,
        on ? uttsEtapas::Normalization::kOn : uttsEtapas::Normalization::kOff);
    // Empty lines are not sent, except a last one, which goes out as a bare line end. The lines "a
    // 80", "" and "" would be sent as "a 80\r\n" and "\r\n".
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (!lines[i].empty() || i + 1 == lines.size()) expected.push_back(lines[i] + "\r\n");
    sent[on].assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    EXPECT_EQ(sent[on], expected) << on;
  }
  // Without this, a sample text that normalising leaves unchanged would pass both rounds and prove
  // nothing.
  EXPECT_NE(sent[0], sent[1]);
}

TEST_F(MarelaDriverTest, LinesEndInCrLfAndEverythingIsReadOut) {
  ASSERT_TRUE(Init());
  ASSERT_TRUE(uttsMarela::MarelaSynthesize(kParagraph));
  const std::vector<std::string> written = fake.Written();
  ASSERT_GT(written.size(), 10u);
  std::size_t samples = 0;
  for (const std::string& line : written) {
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    // Lines that begin with a semicolon are comments and give no sound, so they add nothing to the
    // expected length.
    if (line[0] == ';') continue;
    double duration = 0;
    char name[16];
    ASSERT_EQ(std::sscanf(line.c_str(), "%15s %lf", name, &duration), 2) << line;
    // At 16 kHz a millisecond is 16 samples, so a phoneme of 100 ms adds 1600. The fraction is cut
    // off line by line, not on the total.
    samples += static_cast<std::size_t>(duration * 16);
  }
  EXPECT_EQ(fake.Calls("flush_MBR"), 1);
  // Every sample was played (the last piece padded to 256 bytes at most).
  EXPECT_GE(PlayedDataBytes(), samples * 2);
  EXPECT_LT(PlayedDataBytes(), samples * 2 + 256);
  // In pieces of less than half a second, each a 16 kHz 16-bit mono image.
  ASSERT_GT(Recorded().pieces.size(), 1u);
  for (const auto& piece : Recorded().pieces) {
    // Half a second is 8000 samples of two bytes, or 16000 bytes without the header.
    EXPECT_LT(piece.size() - 44, 16000u);
    EXPECT_EQ(Le32(piece.data() + 40), piece.size() - 44);
    EXPECT_EQ(Le32(piece.data() + 24), 16000u);
    EXPECT_EQ(Le16(piece.data() + 34), 16u);
    EXPECT_EQ(Le16(piece.data() + 22), 1u);
  }
}

TEST_F(MarelaDriverTest, ShortAudioIsPaddedTo256Bytes) {
  ASSERT_TRUE(Init());
  // Fifty samples are 100 bytes, so 156 bytes of padding are needed to reach 256.
  fake.TotalSamples(50);
  ASSERT_TRUE(uttsMarela::MarelaSynthesize("sim"));
  ASSERT_EQ(Recorded().pieces.size(), 1u);
  const auto& piece = Recorded().pieces[0];
  ASSERT_EQ(piece.size(), 44u + 256u);
  EXPECT_EQ(Le32(piece.data() + 40), 256u);
  bool silent = true;
  // The padding starts after the header and the 100 bytes of sound, at offset 144, and has to be
  // zero, which is silence in 16-bit audio.
  for (std::size_t i = 44 + 100; i < piece.size(); ++i) silent = silent && piece[i] == 0;
  EXPECT_TRUE(silent);
}

TEST_F(MarelaDriverTest, TheSpeedSwitchesAreOffWhilePlayingAndRestored) {
  ASSERT_TRUE(Init());
  // The callback below has no captures, so it can reach only variables with static storage.
  static bool fast_seen, cut_seen;
  // Cleared on each run, since statics keep their values if the test is repeated in one process.
  fast_seen = cut_seen = false;
  static const uttsMarela::WaveOutput watch = {
      [](std::uint8_t*, std::size_t) {
        fast_seen = fast_seen || txwav::FastPlayback();
        cut_seen = cut_seen || txwav::CutSpeech();
      },
      marela_test::RecordBusy, marela_test::RecordStop, marela_test::RecordKey};
  uttsMarela::SetWaveOutputForTests(&watch);
  txwav::SetFastPlayback(true);
  txwav::SetCutSpeech(true);
  EXPECT_TRUE(uttsMarela::MarelaSynthesize(kParagraph));
  EXPECT_FALSE(fast_seen);
  EXPECT_FALSE(cut_seen);
  EXPECT_TRUE(txwav::FastPlayback());
  EXPECT_TRUE(txwav::CutSpeech());
  // The switches belong to the whole process, so they are put back for the tests that follow.
  txwav::SetFastPlayback(false);
  txwav::SetCutSpeech(false);
}

TEST_F(MarelaDriverTest, ARejectedLineFailsTheTextAndTheRestIsStillSent) {
  ASSERT_TRUE(Init());
  ASSERT_TRUE(uttsMarela::MarelaSynthesize(kParagraph));
  const std::vector<std::string> all = fake.Written();
  const int resets = fake.Calls("reset_MBR");
  // The first phoneme of the text's second sound line.
  std::string rejected;
  for (const std::string& line : all)
    if (line[0] != ';' && line[0] != '_') {
      // The phoneme is the text before the first space, so "r 80" would give "r". Pauses are
      // passed over above, so that a real sound is the one refused.
      rejected = line.substr(0, line.find(' '));
      break;
    }
  ASSERT_FALSE(rejected.empty());
  fake.Reject(rejected.c_str());
  EXPECT_FALSE(uttsMarela::MarelaSynthesize(kParagraph));
  const std::vector<std::string> again = fake.Written();
  // Written() now holds both runs. Equal length and an equal second half show that no line was
  // dropped after the refused one.
  ASSERT_EQ(again.size(), 2 * all.size());
  EXPECT_TRUE(std::equal(all.begin(), all.end(), again.begin() + static_cast<long>(all.size())));
  EXPECT_GT(fake.Calls("reset_MBR"), resets + 1);
  // The next text starts clean.
  fake.Reject("");
  EXPECT_TRUE(uttsMarela::MarelaSynthesize(kParagraph));
}

TEST_F(MarelaDriverTest, SynthesizerFaultsFailTheTextWithoutHanging) {
  ASSERT_TRUE(Init());
  fake.FailReads(true);
  EXPECT_FALSE(uttsMarela::MarelaSynthesize("Bom dia."));
  // Cleared before the next fault is set, so that the second failure can come only from the
  // endless samples. No new Init is needed after a failed text.
  fake.FailReads(false);
  // A library that never stops giving samples is cut off.
  fake.Endless(true);
  EXPECT_FALSE(uttsMarela::MarelaSynthesize("a"));
  fake.Endless(false);
}

TEST_F(MarelaDriverTest, WithoutAStartNothingIsSpoken) {
  EXPECT_FALSE(uttsMarela::MarelaSynthesize("Bom dia."));
  EXPECT_TRUE(Recorded().pieces.empty());
}

TEST_F(MarelaDriverTest, AKeyStopsSpeechAtOnce) {
  ASSERT_TRUE(Init());
  ASSERT_TRUE(uttsMarela::MarelaSynthesize(kParagraph));
  // The number of lines in an undisturbed run, against which the interrupted one is measured.
  const int all = fake.Calls("write_MBR");
  // The key arrives while the first piece plays.
  static const uttsMarela::WaveOutput keyed = {
      [](std::uint8_t* image, std::size_t length) {
        marela_test::RecordPlay(image, length);
        // Raised inside the play call, so the driver can first see the key after one piece has
        // been handed over.
        Recorded().key = true;
      },
      marela_test::RecordBusy, marela_test::RecordStop, marela_test::RecordKey};
  uttsMarela::SetWaveOutputForTests(&keyed);
  // Drops the pieces of the undisturbed run, so the counts below belong to the interrupted one
  // alone.
  Recorded() = marela_test::Played{};
  // Being stopped by a key is not a failure, so the result is still true.
  EXPECT_TRUE(uttsMarela::MarelaSynthesize(kParagraph));
  EXPECT_EQ(Recorded().pieces.size(), 1u);
  EXPECT_EQ(Recorded().stops, 1);
  // The call count runs on from the first run, which is therefore taken off. If the full text took
  // 60 lines, fewer than 30 may be sent here.
  EXPECT_LT(fake.Calls("write_MBR") - all, all / 2);
}

TEST_F(MarelaDriverTest, FileModeWritesAValidWaveFile) {
  const std::string out = (root / "saida.wav").string();
  // An existing file has to be replaced. Leftover bytes would spoil the RIFF tag or the sizes
  // checked below.
  WriteFile(out, "old contents that must go");
  uttsMarela::SetOutputFile(out);
  ASSERT_TRUE(Init()) << uttsMarela::MarelaError();
  EXPECT_TRUE(uttsMarela::FileMode());
  EXPECT_TRUE(uttsMarela::MarelaSynthesize(kParagraph));
  // Both texts go into the same file, so the sizes in its header have to cover the two together.
  EXPECT_TRUE(uttsMarela::MarelaSynthesize("Fim."));
  EXPECT_TRUE(Recorded().pieces.empty());
  // The file is read only after the driver is done with it, when its header has to agree with its
  // final length.
  uttsMarela::MarelaDone();
  EXPECT_FALSE(uttsMarela::FileMode());
  std::ifstream in(out, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 44u + 16000u);
  EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
  EXPECT_EQ(Le32(bytes.data() + 40), bytes.size() - 44);
  // The RIFF size leaves out the first 8 bytes, so it is 36 more than the data size.
  EXPECT_EQ(Le32(bytes.data() + 4), bytes.size() - 8);
  EXPECT_EQ(Le32(bytes.data() + 24), 16000u);
}

TEST_F(MarelaDriverTest, AnOutputFileThatCannotBeCreatedFailsTheStart) {
  // The parent folders do not exist, so the file cannot be created. The failure shows at Init, not
  // at the first text.
  uttsMarela::SetOutputFile((root / "nao/existe/saida.wav").string());
  EXPECT_FALSE(Init());
  // The search text stops before the first accented letter, so the check does not depend on how
  // that letter is encoded.
  EXPECT_NE(uttsMarela::MarelaError().find("Arquivo de sa"), std::string::npos) << uttsMarela::MarelaError();
  EXPECT_FALSE(uttsMarela::FileMode());
}

}  // namespace
