// The export's transcripts: each item's line, SubRip times and documents, the
// names of the files beside the WAV.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp1252_literal.h"
#include "reader/export.h"

namespace {

using namespace platform::literals;
using kelbris::TranscriptCue;

TEST(ExportTranscript, EachItemIsHeardAsItsLine) {
  const std::string other = std::string("Moscou "_cp1252) + std::string(1, '\0') + "Москва";
  struct Case {
    std::string item;
    bool figure_descriptions;
    std::string line;
  } cases[] = {
      {"SLD:", true, "Novo sláide"},
      {std::string("TXT:Vendas em ação"_cp1252), true, "Vendas em ação"},
      {"BLD:Norte", true, "Norte"},
      {"TXT:" + other, true, "Москва"},  // the presentation's own text, not its CP1252 stand-in
      {std::string("ALT:Gráfico"_cp1252), true, "Figura Gráfico"},
      {std::string("ALT:Gráfico"_cp1252), false, "Gráfico"},
      {"ALT:", true, "Figura sem descrição"},
      {std::string("MSG:Não existe o sláide 9"_cp1252), true, "Não existe o sláide 9"},
      {"FIM:", true, "Fim da apresentação"},
      // Sounds without words: their time goes with the line before.
      {"TIT:", true, ""},
      {"TAB:", true, ""},
      {"ETP:", true, ""},
      {"TXT:", true, ""},
  };
  for (const Case& c : cases) {
    kelbris::ReadingOptions options;
    options.figure_descriptions = c.figure_descriptions;
    EXPECT_EQ(kelbris::TranscriptText(c.item, options), c.line) << c.item;
  }
}

TEST(ExportTranscript, SubRipTimesRoundToTheMillisecond) {
  struct Case {
    std::uint64_t frame;
    std::uint32_t rate;
    const char* time;
  } cases[] = {
      {0, 22050, "00:00:00,000"},
      {22050, 22050, "00:00:01,000"},
      {11, 22050, "00:00:00,000"},   // 0.499 ms
      {12, 22050, "00:00:00,001"},   // 0.544 ms
      {22050ull * 3723 + 2205, 22050, "01:02:03,100"},
      {16000ull * 3600 * 123, 16000, "123:00:00,000"},  // hours do not wrap
  };
  for (const Case& c : cases) EXPECT_EQ(kelbris::SubRipTime(c.frame, c.rate), c.time) << c.frame;
}

TEST(ExportTranscript, SpansFollowEachOtherFromZeroToTheEnd) {
  const std::vector<TranscriptCue> cues = {{0, "Novo sláide"}, {22050, "Vendas"}, {33075, "Fim da apresentação"}};
  EXPECT_EQ(kelbris::SubRipText(cues, 66150, 22050),
            "1\n00:00:00,000 --> 00:00:01,000\nNovo sláide\n\n"
            "2\n00:00:01,000 --> 00:00:01,500\nVendas\n\n"
            "3\n00:00:01,500 --> 00:00:03,000\nFim da apresentação\n\n");
  EXPECT_EQ(kelbris::TranscriptLines(cues), "Novo sláide\nVendas\nFim da apresentação\n");
  // A first cue that does not start the sound still does; starts never go back
  // and no span passes the end.
  const std::vector<TranscriptCue> odd = {{500, "a"}, {300, "b"}, {99999, "c"}};
  EXPECT_EQ(kelbris::SubRipText(odd, 22050, 22050),
            "1\n00:00:00,000 --> 00:00:00,014\na\n\n"
            "2\n00:00:00,014 --> 00:00:01,000\nb\n\n"
            "3\n00:00:01,000 --> 00:00:01,000\nc\n\n");
  EXPECT_EQ(kelbris::SubRipText({}, 22050, 22050), "");
}

TEST(ExportTranscript, TheTranscriptsGoBesideTheWav) {
  struct Case {
    const char* wav;
    const char* srt;
  } cases[] = {
      {"saida.wav", "saida.srt"},       {"/tmp/x/Show.WAV", "/tmp/x/Show.srt"},
      {"saida", "saida.srt"},           {"a.b/saida", "a.b/saida.srt"},
      {"saida.wave", "saida.wave.srt"}, {"dir/.wav", "dir/.wav.srt"},
  };
  for (const Case& c : cases) EXPECT_EQ(kelbris::BesideName(c.wav, ".srt"), c.srt) << c.wav;
}

}  // namespace
