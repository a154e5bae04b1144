// The reader's settings of section [KELBRIS]: FORMASVAZIAS, RODAPE, ETAPAS,
// DESCRICOES, AVISOS and OUTROSALFABETOS, their defaults and the values they take.
#include <fstream>

#include "reader/reader_fixture.h"

namespace reader_test {
namespace {

using kelbris::BuildReading;
using kelbris::FooterReading;

// Every case rewrites the settings file and asks for the options again, so the test holds only if
// ReadReadingOptions takes its values from the file at each call and keeps nothing from the case
// before.
TEST_F(ReaderTest, ReadingOptionsComeFromTheKelbrisSection) {
  const struct {
    // Whole INI lines, each with its own line end, placed under the section header as they stand.
    // An empty string leaves the keys out, which is a different input from a key present with no
    // value, yet both must give the defaults.
    const char* lines;
    bool empty_shapes;
    FooterReading footers;
  } cases[] = {
      {"", false, FooterReading::kLast},  // the defaults
      {"FORMASVAZIAS=SIM\nRODAPE=ORDEM\n", true, FooterReading::kInPlace},
      {"formasvazias=sim\nrodape=ordem\n", true, FooterReading::kInPlace},
      {"FORMASVAZIAS=NAO\nRODAPE=NAO\n", false, FooterReading::kSkip},
      {"FORMASVAZIAS=N\xC3O\nRODAPE=N\xC3O\n", false, FooterReading::kSkip},  // CP1252
      {"FORMASVAZIAS=NÃO\nRODAPE=NÃO\n", false, FooterReading::kSkip},        // UTF-8
      {"FORMASVAZIAS=NAO\nRODAPE=FIM\n", false, FooterReading::kLast},
      {"FORMASVAZIAS=talvez\nRODAPE=meio\n", false, FooterReading::kLast},  // not understood: the defaults
      {"FORMASVAZIAS=\nRODAPE=\n", false, FooterReading::kLast},
  };
  for (const auto& c : cases) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the options are read; a named stream still open here could leave the text in its
    // buffer. The file goes in dir_ because the fixture's console looks for its settings there.
    std::ofstream(dir_ + "/TALIXA.INI", std::ios::trunc) << "[KELBRIS]\nDIRKELBRIS=\n" << c.lines;
    // One read serves both checks, so the two settings are shown to come out of the same file
    // together.
    const kelbris::ReadingOptions options = kelbris::ReadReadingOptions();
    EXPECT_EQ(options.empty_shapes, c.empty_shapes) << c.lines;
    EXPECT_EQ(options.footers, c.footers) << c.lines;
  }
}

TEST_F(ReaderTest, BuildReadingComesFromEtapas) {
  const struct {
    // The single letter F is enough for FORMA, and a blank after the equals sign is ignored:
    // "etapas= forma" still gives kShape.
    const char* line;
    BuildReading builds;
  } cases[] = {
      {"", BuildReading::kParagraph},  // the default
      {"ETAPAS=PARAGRAFO\n", BuildReading::kParagraph},
      {"ETAPAS=PAR\xC1GRAFO\n", BuildReading::kParagraph},  // CP1252
      {"ETAPAS=FORMA\n", BuildReading::kShape},
      {"etapas= forma\n", BuildReading::kShape},
      {"ETAPAS=F\n", BuildReading::kShape},
      {"ETAPAS=todas\n", BuildReading::kParagraph},  // not understood: the default
      {"ETAPAS=\n", BuildReading::kParagraph},
  };
  for (const auto& c : cases) {
    std::ofstream(dir_ + "/TALIXA.INI", std::ios::trunc) << "[KELBRIS]\nDIRKELBRIS=\n" << c.line;
    EXPECT_EQ(kelbris::ReadReadingOptions().builds, c.builds) << c.line;
  }
}

// In N\xC3O the hex escape ends at the O, which is no hex digit, so the value is the three bytes
// N, C3, O. The UTF-8 spelling has four, and both must read as a no.
TEST_F(ReaderTest, OtherAlphabetsComeFromOutrosAlfabetos) {
  const struct {
    const char* line;
    bool other_alphabets;
  } cases[] = {
      {"", true},  // the default
      {"OUTROSALFABETOS=SIM\n", true},
      {"OUTROSALFABETOS=NAO\n", false},
      {"outrosalfabetos= n\n", false},
      {"OUTROSALFABETOS=N\xC3O\n", false},  // CP1252
      {"OUTROSALFABETOS=NÃO\n", false},     // UTF-8
      {"OUTROSALFABETOS=talvez\n", true},   // not understood: the default
      {"OUTROSALFABETOS=\n", true},
  };
  for (const auto& c : cases) {
    std::ofstream(dir_ + "/TALIXA.INI", std::ios::trunc) << "[KELBRIS]\nDIRKELBRIS=\n" << c.line;
    EXPECT_EQ(kelbris::ReadReadingOptions().other_alphabets, c.other_alphabets) << c.line;
  }
}

// For DESCRICOES a lone S stands for SIMPLES and turns the figure descriptions off; it must not be
// taken as a yes.
TEST_F(ReaderTest, DescriptionsAndNoticesComeFromTheKelbrisSection) {
  const struct {
    const char* lines;
    bool figure_descriptions;
    bool notices;
  } cases[] = {
      {"", true, true},  // the defaults
      {"DESCRICOES=SIMPLES\nAVISOS=NAO\n", false, false},
      {"descricoes=simples\navisos=nao\n", false, false},
      {"DESCRICOES=S\nAVISOS=N\xC3O\n", false, false},  // CP1252
      {"DESCRICOES=SIMPLES\nAVISOS=NÃO\n", false, false},  // UTF-8
      {"DESCRICOES=FIGURA\nAVISOS=SIM\n", true, true},
      {"DESCRICOES=talvez\nAVISOS=talvez\n", true, true},  // not understood: the defaults
      {"DESCRICOES=\nAVISOS=\n", true, true},
  };
  for (const auto& c : cases) {
    std::ofstream(dir_ + "/TALIXA.INI", std::ios::trunc) << "[KELBRIS]\nDIRKELBRIS=\n" << c.lines;
    const kelbris::ReadingOptions options = kelbris::ReadReadingOptions();
    EXPECT_EQ(options.figure_descriptions, c.figure_descriptions) << c.lines;
    EXPECT_EQ(options.notices, c.notices) << c.lines;
  }
}

TEST_F(ReaderTest, WaitingForTheReadingComesFromEsperarleitura) {
  const struct {
    const char* lines;
    // Waiting is given up only on a no, whole or as the letter n; a missing or unknown value keeps
    // it.
    bool wait;
  } cases[] = {
      {"", true},
      {"ESPERARLEITURA=NAO\n", false},
      {"esperarleitura=n\n", false},
      {"ESPERARLEITURA=SIM\n", true},
      {"ESPERARLEITURA=talvez\n", true},
  };
  for (const auto& c : cases) {
    std::ofstream(dir_ + "/TALIXA.INI", std::ios::trunc) << "[KELBRIS]\nDIRKELBRIS=\n" << c.lines;
    EXPECT_EQ(kelbris::ReadReadingOptions().wait_for_reading, c.wait) << c.lines;
  }
}

// A value need not be NAO to count as a no: "nunca" turns the cue off, while "talvez" leaves it
// on.
TEST_F(ReaderTest, TheNotesCueComesFromAvisoAnotacoes) {
  const struct {
    const char* line;
    bool notes_cue;
  } cases[] = {
      {"", true},  // the default
      {"AVISOANOTACOES=SIM\n", true},
      {"avisoanotacoes=sim\n", true},
      {"AVISOANOTACOES=NAO\n", false},
      {"AVISOANOTACOES=N\xC3O\n", false},  // CP1252
      {"AVISOANOTACOES=NÃO\n", false},      // UTF-8
      {"AVISOANOTACOES=nunca\n", false},
      {"AVISOANOTACOES=talvez\n", true},  // not understood: the default
      {"AVISOANOTACOES=\n", true},
  };
  for (const auto& c : cases) {
    std::ofstream(dir_ + "/TALIXA.INI", std::ios::trunc) << "[KELBRIS]\nDIRKELBRIS=\n" << c.line;
    // The streamed line names the failing case, since a failed EXPECT lets the loop go on to the
    // next one.
    EXPECT_EQ(kelbris::ReadReadingOptions().notes_cue, c.notes_cue) << c.line;
  }
}

}  // namespace
}  // namespace reader_test
