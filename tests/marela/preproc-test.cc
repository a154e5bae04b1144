// Text preprocessing of the Marela voice: numbers, ordinals, character names,
// consonant-only words, abbreviations, and hostile input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "engines/marela/uttsPreproc.h"
#include "engines/marela/uttsTexto.h"
#include "platform/cp1252.h"
#include "platform/cp1252_literal.h"
#include "platform/fileops.h"

namespace {

using namespace platform::literals;

std::string TempDir() {
  const std::string dir = ::testing::TempDir() + "/utts-preproc";
  std::filesystem::create_directories(dir);
  return dir;
}

std::string WriteFile(const std::string& name, const std::string& contents) {
  const std::string path = TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

// Each test starts and ends with an empty abbreviations table.
class Preproc : public ::testing::Test {
 protected:
  void SetUp() override { uttsPreproc::ClearAbbreviations(); }
  void TearDown() override { uttsPreproc::ClearAbbreviations(); }
};

struct Case {
  std::string_view text;
  std::string_view expected;
};

TEST_F(Preproc, TextsReadAsWords) {
  ASSERT_TRUE(uttsPreproc::LoadAbbreviations(WriteFile("sr.abr", "SR=senhor\n")));
  // The comparison is exact, so blanks count. A dot joins digits when a group of three follows, so
  // "1.000" is "mil", while "1.5" and "1.0001" get "ponto". A hyphen is "menos" before a number, a
  // comma between blanks, "traço" in "b-c", and stays as it is in "guarda-chuva". "Sr." expands
  // before a blank, but not in "Sr.Silva", and without its dot it is spelled.
  const Case cases[] = {
      {"-5", "menos cinco "},
      {"a - e", "a , e"},
      {"b - c", "bê ,  sê"_cp1252},
      {"3,5", "três vírgula cinco "_cp1252},
      {"1.000", "mil  "},
      {"1.000.000", "um milhão  "_cp1252},
      {"1.5", "um ponto cinco "},
      {"1.0001", "um ponto zero zero zero um "},
      {"007", "zero zero sete "},
      {"a 0", "a zero "},
      {"555-1234", " cinco cinco cinco traço um dois três quatro "_cp1252},
      {"2ª"_cp1252, "segunda "},
      {"1º"_cp1252, "primeiro "},
      {"1o. lugar", "primeiro  lugar"},
      {"3os.", "terceiros "},
      {"10a.", "décima "_cp1252},
      {"01º"_cp1252, "primeiro "},
      {"2001º"_cp1252, "dois mil e um "},
      {"2000os.", "dois mil  "},
      {"CPF", " sêpêéfe"_cp1252},
      {"Sr. Silva", "senhor Silva"},
      {"sr. Silva", "senhor Silva"},
      {"Sr Silva", "ésseérre Silva"_cp1252},
      {"Sr.Silva", "Sr ponto Silva"},
      {"casa.com", "casa ponto com"},
      {"www", "dábliudábliudábliu"_cp1252},
      {"b-c", "bêtraço sê"_cp1252},
      {"guarda-chuva", "guarda-chuva"},
      {"-a", " traço a"_cp1252},
      {"a@e", "a arrôba e"_cp1252},
      {"um\ttexto", "um texto"},
      {"fim\r\n", "fim"},
      {"um\r\ndois", "um dois"},
      {"um \tdois", "um dois"},
      {"a...", "a... "},
      {"Oi! (sim); não? fim."_cp1252, "Oi! (sim); não? fim."_cp1252},
      {"6 ÷ 2"_cp1252, "seis   dividido por  dois "},
      {"2 × 3"_cp1252, "dois   vezes  três "_cp1252},
      {"a\x81\x90", "a    "},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(uttsPreproc::PreprocessText(c.text), c.expected) << c.text;
}

TEST_F(Preproc, OneCharacterIsItsName) {
  // A text of a single character takes its name instead of being read as running text: "0" is
  // "zéro" here but "zero" in "a 0". Upper and lower case share a name, and a character without
  // one gives an empty string.
  const Case cases[] = {
      {"%", "porcento"},          {"á"_cp1252, "A agudo"},   {"à"_cp1252, "A grave"},
      {"0", "zéro"_cp1252},       {"c", " sê"_cp1252},       {"~", "til"},
      {"¿"_cp1252, "interrogação reversa"_cp1252},          {"Ü"_cp1252, "U com trema"},
      {"ü"_cp1252, "U com trema"}, {"×"_cp1252, "vezes"},    {"÷"_cp1252, "dividido por"},
      {"\x7F", ""},               {"\xFF", ""},              {"\t", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(uttsPreproc::PreprocessText(c.text), c.expected) << c.text;
  EXPECT_EQ(uttsPreproc::CharacterName(' '), "espaço"_cp1252);
  EXPECT_EQ(uttsPreproc::CharacterName(160), "");
  EXPECT_EQ(uttsPreproc::CharacterName(221), "");
}

// The reference words use "cinquenta" and no blank after scale words.
std::string Folded(std::string words) {
  // In CP1252 "ü" is a single byte, so comparing and replacing one char is enough. Trim then
  // removes the blank left by a closing scale word: "dois mil " becomes "dois mil".
  for (char& c : words)
    if (c == "ü"_cp1252[0]) c = 'u';
  return uttsTexto::Trim(words);
}

// The reference's ordinals of 300 and 600 in the forms this voice uses: both
// forms are standard Portuguese.
std::string OrdinalVariants(std::string words) {
  for (const auto& [from, to] : {std::pair{"trecent"_cp1252, "tricent"_cp1252},
                                 std::pair{"sexcent"_cp1252, "seiscent"_cp1252}}) {
    // The search resumes where the replacement was made. It cannot find the same place again,
    // because neither "tricent" nor "seiscent" contains the text it replaces.
    for (std::size_t at = words.find(from); at != std::string::npos; at = words.find(from, at))
      words.replace(at, from.size(), to);
  }
  return words;
}

TEST_F(Preproc, NumbersAgreeWithTheReference) {
  const std::string path = std::string(KELBRIS_TEST_DATA_DIR) + "/oracles/numbers_pt_br.tsv";
  std::string raw;
  ASSERT_TRUE(platform::ReadWholeFile(path, raw)) << "no reference file " << path;
  // The voice produces CP1252, so the reference is converted before any words are compared.
  std::istringstream lines(platform::TextFileToCp1252(raw));
  std::string line;
  std::getline(lines, line);  // number, cardinal, ordinal_m, ordinal_f
  int rows = 0;
  while (std::getline(lines, line)) {
    std::vector<std::string> cols;
    std::istringstream fields(line);
    // getline gives no last field when the row ends in a tab: "5", "cinco" and two closing tabs
    // make three columns, not four. The size checks below therefore have to come before columns 2
    // and 3 are read.
    for (std::string f; std::getline(fields, f, '\t');) cols.push_back(f);
    if (cols.size() < 2) continue;
    const std::uint64_t n = std::stoull(cols[0]);
    EXPECT_EQ(Folded(uttsPreproc::CardinalWords(n)), cols[1]) << n;
    if (cols.size() >= 4 && !cols[2].empty()) {
      EXPECT_EQ(Folded(uttsPreproc::OrdinalWords(false, n)), OrdinalVariants(cols[2])) << n;
      EXPECT_EQ(Folded(uttsPreproc::OrdinalWords(true, n)), OrdinalVariants(cols[3])) << n;
    }
    ++rows;
  }
  EXPECT_GT(rows, 0);
}

TEST_F(Preproc, CardinalWordsJoinGroupsTheStandardWay) {
  // The rows pin down where "e" joins groups of three digits. It stands before the last nonzero
  // group when that group is 1, 100 or 200, but not when it is 250 or 999. In 1001001 it comes
  // before the final 1 alone, giving "um milhão mil e um". A number ending in a scale word keeps a
  // blank after it.
  const struct {
    std::uint64_t value;
    std::string_view words;
  } cases[] = {
      {0, "zero"},
      {1, "um"},
      {21, "vinte e um"},
      {100, "cem"},
      {105, "cento e cinco"},
      {1001, "mil e um"},
      {1100, "mil e cem"},
      {1200, "mil e duzentos"},
      {1250, "mil duzentos e cinqüenta"_cp1252},  // not "mil e duzentos e ..."
      {2000, "dois mil "},
      {21000, "vinte e um mil "},
      {101000, "cento e um mil "},
      {1000000, "um milhão "_cp1252},
      {1001000, "um milhão e mil "_cp1252},
      {1001001, "um milhão mil e um"_cp1252},
      {1100000, "um milhão e cem mil "_cp1252},
      {2000000, "dois milhões "_cp1252},
      {2000100, "dois milhões e cem"_cp1252},
      {1000001000, "um bilhão e mil "_cp1252},
      {1001000000, "um bilhão e um milhão "_cp1252},
      {1000000000001, "um trilhão e um"_cp1252},
      {999999999999999,
       "novecentos e noventa e nove trilhões novecentos e noventa e nove bilhões "
       "novecentos e noventa e nove milhões novecentos e noventa e nove mil "
       "novecentos e noventa e nove"_cp1252},
  };
  for (const auto& c : cases) EXPECT_EQ(uttsPreproc::CardinalWords(c.value), c.words) << c.value;
  // Values above fifteen digits are read as the largest one allowed, so even the top of the 64-bit
  // range gives words.
  EXPECT_EQ(uttsPreproc::CardinalWords(UINT64_MAX), uttsPreproc::CardinalWords(999999999999999));
}

TEST_F(Preproc, OrdinalWords) {
  // The gender applies to all parts of the ordinal, as in 1999. For 0 and 2001 the cardinal stands
  // in, and there the feminine flag changes nothing.
  const struct {
    bool feminine;
    std::uint64_t value;
    std::string_view words;
  } cases[] = {
      {false, 1, "primeiro"},
      {true, 2, "segunda"},
      {false, 23, "vigésimo terceiro"_cp1252},
      {true, 20, "vigésima"_cp1252},
      {false, 80, "octogésimo"_cp1252},
      {false, 400, "quadringentésimo"_cp1252},
      {false, 700, "septingentésimo"_cp1252},
      {true, 800, "octingentésima"_cp1252},
      {false, 1500, "milésimo quingentésimo"_cp1252},
      {true, 1999, "milésima nongentésima nonagésima nona"_cp1252},
      {false, 0, "zero"},
      {true, 2001, "dois mil e um"},
  };
  for (const auto& c : cases) EXPECT_EQ(uttsPreproc::OrdinalWords(c.feminine, c.value), c.words) << c.value;
}

TEST_F(Preproc, NumbersStopAtFifteenDigits) {
  // ReadNumberText moves pos past what it used. Here it stops after 15 of the 16 digits, and
  // PreprocessText reads the remaining 6 as a number of its own.
  std::size_t pos = 0;
  const std::string text = "1234567890123456";
  EXPECT_EQ(uttsPreproc::ReadNumberText(text, pos), uttsPreproc::CardinalWords(123456789012345));
  EXPECT_EQ(pos, 15u);
  EXPECT_EQ(uttsPreproc::PreprocessText(text),
            uttsPreproc::CardinalWords(123456789012345) + " seis ");
  // A thousands group that would pass the limit is not taken as one.
  pos = 0;
  // Five groups make 15 digits, and with the four dots between them 19 characters. The sixth group
  // would make 18 digits, so its dot is left over and read as "ponto".
  const std::string grouped = "999.999.999.999.999.999";
  EXPECT_EQ(uttsPreproc::ReadNumberText(grouped, pos), uttsPreproc::CardinalWords(999999999999999));
  EXPECT_EQ(pos, 19u);
  EXPECT_EQ(uttsPreproc::PreprocessText(grouped),
            uttsPreproc::CardinalWords(999999999999999) + " ponto " +
                uttsPreproc::CardinalWords(999) + " ");
}

TEST_F(Preproc, ReadWordLeavesThePositionAfterTheWord) {
  std::size_t pos = 2;
  EXPECT_EQ(uttsPreproc::ReadWord("x guarda-chuva!", pos), "guarda-chuva");
  EXPECT_EQ(pos, 14u);
  pos = 0;
  EXPECT_EQ(uttsPreproc::ReadWord("Dr.", pos), " dêérre"_cp1252) << "unknown: spelled";
  EXPECT_EQ(pos, 2u);
  ASSERT_TRUE(uttsPreproc::LoadAbbreviations(WriteFile("dr.abr", "DR=doutor\n")));
  // With DR in the table and a dot behind it, the word comes back unspelled and unexpanded;
  // PreprocessText is where the expansion appears. The same word without a dot is still spelled,
  // so the table alone does not decide.
  pos = 0;
  EXPECT_EQ(uttsPreproc::ReadWord("Dr.", pos), "Dr") << "a known abbreviation before a dot";
  pos = 0;
  EXPECT_EQ(uttsPreproc::ReadWord("Dr", pos), " dêérre"_cp1252) << "no dot: spelled";
}

TEST_F(Preproc, AbbreviationsFileFormat) {
  // Of the nine lines the comment and the empty one give no entry, which leaves seven. The second
  // SR is stored too, and it is the lookup that prefers the first. A line without "=" gets an
  // empty key with the whole line as its expansion, and no lookup reaches it, not even one for the
  // empty string.
  const std::string path = WriteFile("format.abr",
                                     "; comentário\n"
                                     "\n"
                                     "  sr = senhor  \r\n"
                                     "Dra=doutora\n"
                                     "sem igual\n"
                                     "SR=segundo\n"
                                     "pág=página\n"
                                     "X=\n"
                                     "tab=um\tdois\n");
  ASSERT_TRUE(uttsPreproc::LoadAbbreviations(path));
  const auto& table = uttsPreproc::Abbreviations();
  ASSERT_EQ(table.size(), 7u);
  EXPECT_EQ(table[0].key, "SR");
  EXPECT_EQ(table[0].expansion, "senhor");
  EXPECT_EQ(table[2].key, "");
  EXPECT_EQ(table[2].expansion, "sem igual");
  EXPECT_EQ(uttsPreproc::FindAbbreviation("sR"), "senhor") << "the first of equal keys wins";
  EXPECT_EQ(uttsPreproc::FindAbbreviation("dra"), "doutora");
  EXPECT_EQ(uttsPreproc::FindAbbreviation("PÁG"_cp1252), "página"_cp1252);
  EXPECT_EQ(uttsPreproc::FindAbbreviation("pag"), "");
  EXPECT_EQ(uttsPreproc::FindAbbreviation("sem igual"), "");
  EXPECT_EQ(uttsPreproc::FindAbbreviation(""), "");
  EXPECT_EQ(uttsPreproc::FindAbbreviation("tab"), "um dois") << "controls inside become blanks";
  // An abbreviation also ends a text or a line.
  EXPECT_EQ(uttsPreproc::PreprocessText("Ver pág."_cp1252), "Ver página"_cp1252);
  EXPECT_EQ(uttsPreproc::PreprocessText("Dra.\nAna"), "doutora Ana");
  // The entry "X=" is in the table, but its empty expansion looks the same as not found, so the X
  // is read by its letter name and the dot stays.
  EXPECT_EQ(uttsPreproc::PreprocessText("X. a"), "xis. a") << "an empty expansion is no abbreviation";
}

TEST_F(Preproc, BadAbbreviationFiles) {
  ASSERT_TRUE(uttsPreproc::LoadAbbreviations(WriteFile("one.abr", "Sr=senhor\n")));
  EXPECT_FALSE(uttsPreproc::LoadAbbreviations(TempDir() + "/missing.abr"));
  EXPECT_TRUE(uttsPreproc::Abbreviations().empty()) << "a failed load leaves no stale entries";
  EXPECT_FALSE(uttsPreproc::LoadAbbreviations(TempDir()));
  EXPECT_TRUE(uttsPreproc::LoadAbbreviations(WriteFile("empty.abr", "")));
  EXPECT_TRUE(uttsPreproc::Abbreviations().empty());

  std::string many;
  // Keys count from zero, so with K999x kept and K1000x dropped the limit is 1000 entries. The
  // comment line before each entry shows that the limit counts entries and not lines.
  for (int i = 0; i < 1500; ++i) many += "; nota\nK" + std::to_string(i) + "x=v" + std::to_string(i) + "\n";
  ASSERT_TRUE(uttsPreproc::LoadAbbreviations(WriteFile("many.abr", many)));
  EXPECT_EQ(uttsPreproc::Abbreviations().size(), uttsPreproc::kMaxAbbreviations);
  EXPECT_EQ(uttsPreproc::FindAbbreviation("k999x"), "v999");
  EXPECT_EQ(uttsPreproc::FindAbbreviation("k1000x"), "");

  // Both ways to an expansion are cut at the same length: the text after "=" and a whole line that
  // has no "=".
  ASSERT_TRUE(uttsPreproc::LoadAbbreviations(WriteFile("long.abr", "L=" + std::string(2000, 'a') + "\n" +
                                                                       std::string(10000, 'b') + "\n")));
  ASSERT_EQ(uttsPreproc::Abbreviations().size(), 2u);
  EXPECT_EQ(uttsPreproc::Abbreviations()[0].expansion, std::string(uttsPreproc::kMaxExpansion, 'a'));
  EXPECT_EQ(uttsPreproc::Abbreviations()[1].expansion.size(), uttsPreproc::kMaxExpansion);

  std::mt19937 rng(7);
  std::string binary(200000, '\0');
  for (char& c : binary) c = static_cast<char>(rng());
  ASSERT_TRUE(uttsPreproc::LoadAbbreviations(WriteFile("binary.abr", binary)));
  EXPECT_LE(uttsPreproc::Abbreviations().size(), uttsPreproc::kMaxAbbreviations);
  for (const auto& entry : uttsPreproc::Abbreviations()) {
    EXPECT_LE(entry.expansion.size(), uttsPreproc::kMaxExpansion);
    for (const char c : entry.expansion) EXPECT_GE(static_cast<unsigned char>(c), 32u);
  }
  // Ordinary text must still read as usual while the table made from random bytes is in force.
  EXPECT_EQ(uttsPreproc::PreprocessText("casa 1"), "casa um ");
}

TEST_F(Preproc, InstalledAbbreviations) {
  const std::string path = std::string(KELBRIS_BUILD_DIR) + "/share/talixa/marelatts/portug.abr";
  uttsTexto::Lines lines;
  ASSERT_TRUE(uttsTexto::ReadDataLines(path, lines)) << path;
  std::set<std::string> keys;
  // Reads the file on its own, apart from the loader, so that mistakes in the data show up line by
  // line instead of being skipped or stored without notice.
  for (const std::string& raw : lines) {
    const std::string line = uttsTexto::Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    const std::size_t eq = line.find('=');
    ASSERT_NE(eq, std::string::npos) << line;
    // Lookups ignore case, so keys are compared in upper case: "Sr" and "SR" would be duplicates,
    // and the second could not be found.
    const std::string key = uttsTexto::ToUpper(uttsTexto::Trim(line.substr(0, eq)));
    EXPECT_FALSE(uttsTexto::Trim(line.substr(eq + 1)).empty()) << line;
    ASSERT_FALSE(key.empty()) << line;
    for (const char c : key) EXPECT_TRUE(uttsTexto::IsLetter(c)) << "a key is a word: " << line;
    EXPECT_TRUE(keys.insert(key).second) << "duplicate key " << line;
  }
  ASSERT_TRUE(uttsPreproc::LoadAbbreviations(path));
  // Equal sizes show that the loader kept each entry counted above and added none.
  EXPECT_EQ(uttsPreproc::Abbreviations().size(), keys.size());
  EXPECT_GE(keys.size(), 300u);
  EXPECT_LE(keys.size(), uttsPreproc::kMaxAbbreviations);
  EXPECT_EQ(uttsPreproc::PreprocessText("O Sr. Silva e a Profa. Ana, pág. 12, fig. 3 etc."_cp1252),
            "O senhor Silva e a professora Ana, página doze , figura três  et cétera"_cp1252);
}

// Hostile texts of a megabyte: every shape must finish (the walk is linear) and
// stay within a bounded growth.
TEST_F(Preproc, HostileTextsOfAMegabyte) {
  ASSERT_TRUE(uttsPreproc::LoadAbbreviations(WriteFile("sr.abr", "SR=senhor\n")));
  const std::size_t size = 1 << 20;
  auto repeat = [size](std::string_view unit) {
    std::string s;
    while (s.size() < size) s += unit;
    return s;
  };
  std::mt19937 rng(11);
  std::string noise(size, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  const std::string texts[] = {
      repeat("9"), repeat("0"), repeat("1-"), repeat("1.000"), repeat("."), repeat("..."),
      repeat("1,"), repeat("bcdfg"), repeat("Sr. "), repeat("@"), repeat("-"), repeat("1a.2os."),
      repeat("a-"), noise, repeat("\t\n"),
  };
  for (const std::string& text : texts) {
    const std::string out = uttsPreproc::PreprocessText(text);
    // One byte can grow into a whole word, as "@" does into "arrôba", so the bound is set per
    // input byte. The message shows the first ten bytes, enough to tell the shapes apart without
    // printing a megabyte.
    EXPECT_LE(out.size(), 40 * text.size()) << text.substr(0, 10);
  }
  // Short random mixes of digits, signs, ordinal marks and letters reach combinations the repeated
  // shapes do not. The alphabet has exactly 22 characters, so the index cannot hit the closing
  // zero. The result is not looked at: the calls just have to return.
  for (int i = 0; i < 3000; ++i) {
    std::string small(rng() % 24, '\0');
    for (char& c : small) c = "0123456789-.,ao\xBA \xAA\tbSr"[rng() % 22];
    uttsPreproc::PreprocessText(small);
  }
}

}  // namespace
