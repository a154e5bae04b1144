// The reader's own settings of section [KELBRIS]: how a slide's empty shapes, its
// footers, its builds, its descriptions and other alphabets are read, whether
// the reader gives notices, whether a timed slide waits for its reading and
// whether a slide's speaker notes are announced.
#include <string>

#include "reader/kelbris.h"
#include "speech/txwin.h"

namespace kelbris {

namespace {

// The first letter of a value, in upper case ('\0' when empty): "SIM", "Sim" and
// "S" agree, and so do "NAO" and "NÃO" in any encoding.
char FirstLetter(const std::string& value) {
  const std::size_t start = value.find_first_not_of(" \t");
  if (start == std::string::npos) return '\0';
  const char c = value[start];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

ReadingOptions ReadReadingOptions() {
  ReadingOptions options;
  options.empty_shapes = FirstLetter(txwin::ReadSuiteSetting("KELBRIS", "FORMASVAZIAS")) == 'S';
  switch (FirstLetter(txwin::ReadSuiteSetting("KELBRIS", "RODAPE"))) {
    case 'N': options.footers = FooterReading::kSkip; break;
    case 'O': options.footers = FooterReading::kInPlace; break;
    default: options.footers = FooterReading::kLast; break;
  }
  options.builds = FirstLetter(txwin::ReadSuiteSetting("KELBRIS", "ETAPAS")) == 'F' ? BuildReading::kShape
                                                                                   : BuildReading::kParagraph;
  options.figure_descriptions = FirstLetter(txwin::ReadSuiteSetting("KELBRIS", "DESCRICOES")) != 'S';
  options.notices = FirstLetter(txwin::ReadSuiteSetting("KELBRIS", "AVISOS")) != 'N';
  options.wait_for_reading = FirstLetter(txwin::ReadSuiteSetting("KELBRIS", "ESPERARLEITURA")) != 'N';
  options.other_alphabets = FirstLetter(txwin::ReadSuiteSetting("KELBRIS", "OUTROSALFABETOS")) != 'N';
  options.notes_cue = FirstLetter(txwin::ReadSuiteSetting("KELBRIS", "AVISOANOTACOES")) != 'N';
  return options;
}

}  // namespace kelbris
