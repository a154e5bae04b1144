// The reader's settings of section [KELBRIS]: FORMASVAZIAS and RODAPE, their
// defaults and the values they take.
#include <fstream>

#include "reader/reader_fixture.h"

namespace reader_test {
namespace {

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

}  // namespace
}  // namespace reader_test
