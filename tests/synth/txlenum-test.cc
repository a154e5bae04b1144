// Numbers in words, the recordings of a word list, the time and the date.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/cp1252_literal.h"
#include "speech_fixture.h"
#include "synth/txhora.h"
#include "synth/txlenum.h"

using namespace platform::literals;

namespace {

// Checks how numbers, times and dates become Brazilian Portuguese words, then names of recordings,
// then played samples. The plain tests compare text or lists of pieces, down to the trailing
// blanks. The fixture tests write small wave files whose sample bytes differ by word, so the bytes
// that come out show which recordings were joined and in what order. Prompts take another path,
// through a replaceable player that adds their names to a shared list. That list, the player and
// the fixed clock outlive a test, so a test that uses them clears the list first and puts the
// others back afterwards.
TEST(NumberToWords, Examples) {
  // A number whose last group is zero keeps a blank at the end: 1000 gives "mil ". An "e" goes
  // before the last spoken group when that group is below 100 or a whole hundred, so 1200 is "mil
  // e duzentos" but 1205 is "mil duzentos e cinco". The last case is the largest 32-bit value.
  const struct {
    std::uint32_t n;
    std::string_view words;
  } cases[] = {
      {0, "zero"},
      {10, "dez"},
      {15, "quinze"},
      {17, "dezessete"},
      {20, "vinte"},
      {21, "vinte e um"},
      {100, "cem"},
      {101, "cento e um"},
      {110, "cento e dez"},
      {999, "novecentos e noventa e nove"},
      {1000, "mil "},
      {1001, "mil e um"},
      {1021, "mil e vinte e um"},
      {1100, "mil e cem"},
      {1200, "mil e duzentos"},
      {1205, "mil duzentos e cinco"},
      {2026, "dois mil e vinte e seis"},
      {101000, "cento e um mil "},
      {1000000, "um milhão "_cp1252},
      {1001000, "um milhão e mil "_cp1252},
      {1500000, "um milhão e quinhentos mil "_cp1252},
      {2000000, "dois milhões "_cp1252},
      {2001001, "dois milhões mil e um"_cp1252},
      {4294967295u, "quatro bilhões duzentos e noventa e quatro milhões novecentos e sessenta e "
                    "sete mil duzentos e noventa e cinco"_cp1252},
  };
  for (const auto& c : cases) EXPECT_EQ(txlenum::NumberToWords(c.n), c.words) << c.n;
}

TEST(NumberToWords, GroupsAndScales) {
  // Starts as true so that the first call has to clear it; a call that left it alone would be
  // noticed.
  bool inner = true;
  EXPECT_EQ(txlenum::ConvertGroup("000", &inner), "");
  EXPECT_FALSE(inner);
  // The words of 305 hold an "e", which sets the flag; the single word for 014 must clear it
  // again.
  EXPECT_EQ(txlenum::ConvertGroup("305", &inner), "trezentos e cinco");
  EXPECT_TRUE(inner);
  EXPECT_EQ(txlenum::ConvertGroup("014", &inner), "quatorze");
  EXPECT_FALSE(inner);
  // The text is five groups of three digits, and the second argument picks one counting from 0 at
  // the left: here group 2 is 002, the millions.
  EXPECT_EQ(txlenum::ConvertScaledGroup("000000002000000", 2), "dois milhões "_cp1252);
  EXPECT_EQ(txlenum::ConvertScaledGroup("000001000000000", 1), "um bilhão "_cp1252);
  // A single thousand is "mil ", without "um" before it.
  EXPECT_EQ(txlenum::ConvertScaledGroup("000000000001000", 3), "mil ");
  // The group comes back without a joining "e", although the thousand before it is not zero.
  EXPECT_EQ(txlenum::ConvertScaledGroup("000000000001007", 4), "sete");
}

// Lower case, accents folded, blanks removed (CP1252 text).
std::string Fold(std::string_view cp1252) {
  std::string out;
  for (const char ch : cp1252) {
    // The two tables run in parallel, 13 characters each. The match relies on CP1252 holding each
    // accented letter in one byte: "ó" is at index 7, and so is its "o".
    const std::string_view from = "àáâãéêíóôõúüç"_cp1252;
    const std::string_view to = "aaaaeeiooouuc";
    // Dropping blanks makes "mil " and "mil" compare equal.
    if (ch == ' ') continue;
    const std::size_t at = from.find(ch);
    out += at == std::string_view::npos ? ch : to[at];
  }
  return out;
}

TEST(NumberToWords, AgreesWithTheOracle) {
  const std::string path = std::string(KELBRIS_TEST_DATA_DIR) + "/oracles/numbers_pt_br.tsv";
  std::ifstream file(path);
  ASSERT_TRUE(file) << "no reference file " << path;
  std::string line;
  // Read and dropped, since std::stoul below throws on text that does not begin with a number.
  std::getline(file, line);  // the heading
  int total = 0, agree = 0;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string number, words;
    std::getline(fields, number, '\t');
    std::getline(fields, words, '\t');
    const std::string ours = Fold(txlenum::NumberToWords(static_cast<std::uint32_t>(std::stoul(number))));
    // The reference words are UTF-8 and must become CP1252 first, because Fold works byte by byte.
    const std::string theirs = Fold(platform::Utf8ToCp1252(words));
    ++total;
    if (ours == theirs) {
      ++agree;
    } else {
      // Does not stop the test, so one run lists every disagreement.
      ADD_FAILURE() << number << ": " << ours << " vs " << theirs;
    }
  }
  // Without this an empty reference file would pass, with 0 equal to 0.
  EXPECT_GT(total, 0);
  EXPECT_EQ(agree, total);
}

TEST(WordRecordingNames, CutFoldAndFeminine) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(txlenum::WordRecordingNames("quatorze", 0), Names{"_quatorz"});
  // Cut to seven letters, "dezessete" and "dezesseis" would both be "dezesse"; this one gets a
  // name of its own.
  EXPECT_EQ(txlenum::WordRecordingNames("dezessete", 0), Names{"_dezeset"});
  EXPECT_EQ(txlenum::WordRecordingNames("dezesseis", 0), Names{"_dezesse"});
  EXPECT_EQ(txlenum::WordRecordingNames("dois milhões novecentos"_cp1252, 0),
            (Names{"_dois", "_milhoes", "_novecen"}));
  EXPECT_EQ(txlenum::WordRecordingNames("um milhão "_cp1252, 0), (Names{"_um", "_milhao"}));
  // The feminine flag changes the last word only, here "um" to "uma".
  EXPECT_EQ(txlenum::WordRecordingNames("vinte e um", 1), (Names{"_vinte", "_e", "_uma"}));
  EXPECT_EQ(txlenum::WordRecordingNames("dois", 1), Names{"_duas"});
  EXPECT_EQ(txlenum::WordRecordingNames("dois mil ", 1), (Names{"_dois", "_mil"}));  // blank after
  EXPECT_EQ(txlenum::WordRecordingNames("um", 0), Names{"_um"});
}

using WordRecordingsTest = synth_test::SpeechTest;

TEST_F(WordRecordingsTest, JoinsRecordingsAndSkipsMissingAndShortOnes) {
  // The first 44 bytes stand for the wave header and must not be played; an 'h' among the samples
  // would show that they were.
  WriteFile("_vinte.wav", std::string(44, 'h') + std::string(3, '\x01'));
  WriteFile("_e.wav", std::string(44, 'h') + std::string(2, '\x02'));
  WriteFile("_UMA.WAV", std::string(44, 'h') + std::string(1, '\x03'));  // names match ignoring case
  // Must stay silent: a 9 in the result would mean the feminine flag was ignored.
  WriteFile("_um.wav", std::string(44, 'h') + std::string(1, '\x09'));
  // Shorter than a header, so it adds no samples.
  WriteFile("_short.wav", std::string(20, 'h'));
  txlenum::SpeakWordRecordings("vinte e short absent um", 1);
  ASSERT_EQ(synth_test::PlayedBuffers().size(), 1u);
  EXPECT_EQ(synth_test::PlayedSamples(), (std::vector<std::uint8_t>{1, 1, 1, 2, 2, 3}));
}

TEST_F(WordRecordingsTest, LongListsAndLongRecordingsGoInPieces) {
  WriteFile("_cem.wav", std::string(44, 'h') + std::string(20000, '\x05'));
  WriteFile("_mil.wav", std::string(44, 'h') + std::string(70000, '\x06'));
  txlenum::SpeakWordRecordings("cem cem mil", 0);
  std::vector<std::size_t> sizes;
  // Buffers hold 30000 samples here. Two "cem" need 40000, so each gets its own buffer, and the
  // 70000 of "mil" split into 30000, 30000 and 10000.
  for (const auto& b : synth_test::PlayedBuffers()) sizes.push_back(b.size());
  // A word that does not fit starts a new buffer; a long one fills whole buffers.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{20000, 20000, 30000, 30000, 10000}));
  // The totals show that no sample is lost or repeated where the buffers are cut.
  const auto all = synth_test::PlayedSamples();
  EXPECT_EQ(std::count(all.begin(), all.end(), 5), 40000);
  EXPECT_EQ(std::count(all.begin(), all.end(), 6), 70000);
}

using Piece = txhora::Piece;
Piece W(std::string_view text, std::uint8_t feminine = 0) { return {Piece::kWords, std::string(text), feminine}; }
Piece P(std::string_view name) { return {Piece::kPrompt, std::string(name), 0}; }

TEST(TimeRecordings, Table) {
  using V = std::vector<Piece>;
  EXPECT_EQ(txhora::TimeRecordings(1, 1), (V{W("um", 1), P("_hora"), W("um"), P("_minuto")}));
  // Hour 0 takes the singular prompt, and a minute of zero is left out altogether.
  EXPECT_EQ(txhora::TimeRecordings(0, 0), (V{W("zero", 1), P("_hora")}));
  EXPECT_EQ(txhora::TimeRecordings(22, 0), (V{W("vinte e dois", 1), P("_horas")}));
  EXPECT_EQ(txhora::TimeRecordings(2, 30), (V{W("dois", 1), P("_horas"), W("trinta"), P("_minutos")}));
  // Feminine last words: "vinte e duas".
  EXPECT_EQ(txlenum::WordRecordingNames(txhora::TimeRecordings(22, 0)[0].text, 1),
            (std::vector<std::string>{"_vinte", "_e", "_duas"}));
}

TEST(TimeRecordings, Names) {
  using Names = std::vector<std::string>;
  // Hours are feminine and minutes masculine, so 1:01 needs both "_uma" and "_um".
  const struct {
    int hour, minute;
    Names names;
  } cases[] = {
      {1, 1, {"_uma", "_hora", "_um", "_minuto"}},
      {0, 0, {"_zero", "_hora"}},
      {22, 0, {"_vinte", "_e", "_duas", "_horas"}},
      {21, 17, {"_vinte", "_e", "_uma", "_horas", "_dezeset", "_minutos"}},
      {12, 59, {"_doze", "_horas", "_cinquen", "_e", "_nove", "_minutos"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(txhora::RecordingNames(txhora::TimeRecordings(c.hour, c.minute)), c.names) << c.hour << ":" << c.minute;
  }
}

TEST(DateRecordings, Names) {
  using Names = std::vector<std::string>;
  // Day 1 is the ordinal prompt instead of a number word.
  EXPECT_EQ(txhora::RecordingNames(txhora::DateRecordings(1, 9, 2026)),
            (Names{"_Terca", "_primeir", "_de", "_Setembr", "_de", "_dois", "_mil", "_e", "_vinte", "_e", "_seis"}));
  EXPECT_EQ(txhora::RecordingNames(txhora::DateRecordings(17, 1, 2000)),
            (Names{"_Segunda", "_dezeset", "_de", "_Janeiro", "_de", "_dois", "_mil"}));
  EXPECT_EQ(txhora::RecordingNames(txhora::DateRecordings(2, 11, 1999)),
            (Names{"_Terca", "_dois", "_de", "_Novembr", "_de", "_noventa", "_e", "_nove"}));
}

// Keeps the kind of each piece, which the names alone hide: the "e" after "dois mil " is a prompt,
// while the one inside "vinte e cinco" belongs to the words.
TEST(DateRecordings, Table) {
  using V = std::vector<Piece>;
  // 1 February 2007 was a Thursday.
  EXPECT_EQ(txhora::DateRecordings(1, 2, 2007),
            (V{P("_Quinta"), P("_primeir"), P("_de"), P("_Feverei"), P("_de"), W("dois mil "), P("_e"),
               W("sete")}));
  // 25 December 2000, a Monday.
  EXPECT_EQ(txhora::DateRecordings(25, 12, 2000),
            (V{P("_Segunda"), W("vinte e cinco"), P("_de"), P("_Dezembr"), P("_de"), W("dois mil ")}));
  // 31 March 1999, a Wednesday: only the last two digits.
  EXPECT_EQ(txhora::DateRecordings(31, 3, 1999),
            (V{P("_Quarta"), W("trinta e um"), P("_de"), P("_Marco"), P("_de"), W("noventa e nove")}));
}

TEST(WeekdayOf, Table) {
  // Weekdays run from 0 for Sunday to 6 for Saturday. The cases include both century rules: 2000
  // has a 29 February, 1900 does not.
  const struct {
    int day, month, year, weekday;
  } cases[] = {{1, 1, 2000, 6}, {29, 2, 2000, 2}, {1, 3, 1900, 4}, {15, 12, 2026, 2},
               {31, 12, 1999, 5}, {4, 7, 1976, 0}, {1, 1, 2007, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(txhora::WeekdayOf(c.day, c.month, c.year), c.weekday) << c.day << "/" << c.month << "/" << c.year;
  }
}

// The prompt players below are lambdas without captures, so they reach the list through this
// function.
std::vector<std::string>& Prompts() {
  static std::vector<std::string> prompts;
  return prompts;
}

TEST_F(WordRecordingsTest, TimeAndDatePlayWordsAndPrompts) {
  WriteFile("_uma.wav", std::string(44, 'h') + std::string(2, '\x07'));
  WriteFile("_um.wav", std::string(44, 'h') + std::string(1, '\x08'));
  Prompts().clear();
  txhora::SetPromptPlayer([](std::string_view name) { Prompts().emplace_back(name); });
  txhora::SpeakTimeParts(1, 1);
  txhora::SetPromptPlayer(nullptr);
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"_hora", "_minuto"}));
  // The hour plays "_uma" (7, 7) and the minute "_um" (8). Prompts are collected apart, so their
  // order relative to the samples is not checked here.
  EXPECT_EQ(synth_test::PlayedSamples(), (std::vector<std::uint8_t>{7, 7, 8}));
}

TEST_F(WordRecordingsTest, TimeAndDateComeFromTheConsoleClock) {
  WriteFile("_treze.wav", std::string(44, 'h') + std::string(1, '\x0d'));
  WriteFile("_cinco.wav", std::string(44, 'h') + std::string(1, '\x05'));
  WriteFile("_quinze.wav", std::string(44, 'h') + std::string(1, '\x0f'));
  // Tuesday 15 December 2026, 13:05. Each recording above holds its own number as its one sample,
  // so hour, minute and day come out as 13, 5, 15.
  platform::SetFixedLocalTime({2026, 12, 15, 2, 13, 5, 0, 0});
  Prompts().clear();
  txhora::SetPromptPlayer([](std::string_view name) { Prompts().emplace_back(name); });
  txhora::SpeakTime();
  txhora::SpeakDate();
  txhora::SetPromptPlayer(nullptr);
  // The fixed time is global and would otherwise carry over into later tests.
  platform::UseRealLocalTime();
  EXPECT_EQ(Prompts(), (std::vector<std::string>{"_horas", "_minutos", "_Terca", "_de", "_Dezembr", "_de", "_e"}));
  // "vinte e seis" has no recordings here: skipped.
  EXPECT_EQ(synth_test::PlayedSamples(), (std::vector<std::uint8_t>{13, 5, 15}));
}

}  // namespace
