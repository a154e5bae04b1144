// The reader's settings of section [KELBRIS]: FORMASVAZIAS, RODAPE and ETAPAS, their
// defaults and the values they take.
#include <fstream>

#include "reader/reader_fixture.h"

namespace reader_test {
namespace {

using kelbris::BuildReading;
using kelbris::FooterReading;

TEST_F(ReaderTest, ReadingOptionsComeFromTheKelbrisSection) {
  const struct {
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
    std::ofstream(dir_ + "/TALIXA.INI", std::ios::trunc) << "[KELBRIS]\nDIRKELBRIS=\n" << c.lines;
    const kelbris::ReadingOptions options = kelbris::ReadReadingOptions();
    EXPECT_EQ(options.empty_shapes, c.empty_shapes) << c.lines;
    EXPECT_EQ(options.footers, c.footers) << c.lines;
  }
}

TEST_F(ReaderTest, BuildReadingComesFromEtapas) {
  const struct {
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

}  // namespace
}  // namespace reader_test
