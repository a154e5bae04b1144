// Text normalisation for speech: a table of Brazilian usage (numbers, money,
// percent, ordinals, dates, times, units, abbreviations, codes left digit by
// digit), agreement with the reference table of numbers, and hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engines/marela/uttsNormaliza.h"
#include "engines/marela/uttsPreproc.h"
#include "engines/marela/uttsTexto.h"
#include "platform/cp1252.h"
#include "platform/cp1252_literal.h"
#include "platform/fileops.h"

using namespace platform::literals;

namespace {

const uttsPreproc::AbbreviationTable& VoiceFile() {
  static const uttsPreproc::AbbreviationTable table = [] {
    uttsPreproc::AbbreviationTable t;
    EXPECT_TRUE(uttsPreproc::ReadAbbreviations(std::string(KELBRIS_SOURCE_DIR) + "/data/marelatts/portug.abr", t));
    return t;
  }();
  return table;
}

// Written and expected in UTF-8; the unit works on CP1252.
std::string Normalized(std::string_view utf8) {
  return platform::Cp1252ToUtf8(uttsNormaliza::NormalizeForSpeech(platform::Utf8ToCp1252(utf8), VoiceFile()));
}

struct Case {
  const char* text;
  const char* spoken;
};

void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(Normalized(c.text), c.spoken) << c.text;
}

TEST(Normaliza, NumbersWithThousandsSeparators) {
  ExpectAll({
      {"1.021", "mil e vinte e um"},
      {"1.000", "mil"},
      {"2.000", "dois mil"},
      {"1.100", "mil e cem"},
      {"1.200", "mil e duzentos"},
      {"1.250", "mil duzentos e cinqüenta"},
      {"10.000", "dez mil"},
      {"21.000", "vinte e um mil"},
      {"100.000", "cem mil"},
      {"101.000", "cento e um mil"},
      {"230.500", "duzentos e trinta mil e quinhentos"},
      {"999.999", "novecentos e noventa e nove mil novecentos e noventa e nove"},
      {"1.000.000", "um milhão"},
      {"2.000.000", "dois milhões"},
      {"1.500.000", "um milhão e quinhentos mil"},
      {"1.234.567", "um milhão duzentos e trinta e quatro mil quinhentos e sessenta e sete"},
      {"3.000.000.000", "três bilhões"},
      {"Foram 1.021 alunos.", "Foram mil e vinte e um alunos."},
      {"-1.500", "menos mil e quinhentos"},
      {"de 1.000 a 2.000", "de mil a dois mil"},
  });
}

TEST(Normaliza, DecimalCommas) {
  ExpectAll({
      {"12,50", "doze vírgula cinqüenta"},
      {"3,5", "três vírgula cinco"},
      {"0,5", "zero vírgula cinco"},
      {"1,05", "um vírgula zero cinco"},
      {"2,00", "dois vírgula zero zero"},
      {"1.234,56", "mil duzentos e trinta e quatro vírgula cinqüenta e seis"},
      {"-0,25", "menos zero vírgula vinte e cinco"},
      {"3,14159", "três vírgula quatorze mil cento e cinqüenta e nove"},
      {"0,1234567", "zero vírgula um dois três quatro cinco seis sete"},
      {"nota 7,5.", "nota sete vírgula cinco."},
      {"1,2,3", "1,2,3"},           // a list, as written
      {"1, 2 e 3", "1, 2 e 3"},     // plain numbers are the voices' own
      {"12,50x", "12,50x"},         // glued to a word: a code
  });
}

TEST(Normaliza, Money) {
  ExpectAll({
      {"R$ 12,50", "doze reais e cinqüenta centavos"},
      {"R$ 1,01", "um real e um centavo"},
      {"R$ 1,00", "um real"},
      {"R$ 0,50", "cinqüenta centavos"},
      {"R$ 0,01", "um centavo"},
      {"R$ 0,00", "zero reais"},
      {"R$ 2", "dois reais"},
      {"R$12", "doze reais"},
      {"R$ 100", "cem reais"},
      {"R$ 21,21", "vinte e um reais e vinte e um centavos"},
      {"R$ 3,5", "três reais e cinqüenta centavos"},
      {"R$ 1.000", "mil reais"},
      {"R$ 1.000.000,00", "um milhão de reais"},
      {"R$ 2.000.000", "dois milhões de reais"},
      {"R$ 1.500.000", "um milhão e quinhentos mil reais"},
      {"R$ 1234567", "um milhão duzentos e trinta e quatro mil quinhentos e sessenta e sete reais"},
      {"R$ 1,999", "um vírgula novecentos e noventa e nove reais"},
      {"R$ 2 milhões", "dois milhões de reais"},
      {"R$ 1,5 milhão", "um vírgula cinco milhão de reais"},
      {"R$ 5 mil", "cinco mil reais"},
      {"US$ 3", "três dólares"},
      {"US$ 1", "um dólar"},
      {"U$ 10,99", "dez dólares e noventa e nove centavos"},
      {"US$ 3 bi", "três bilhões de dólares"},
      {"Custa R$ 12,50.", "Custa doze reais e cinqüenta centavos."},
      {"(R$ 5)", "(cinco reais)"},
      {"R$", "R$"},
      {"R$ abc", "R$ abc"},
  });
}

TEST(Normaliza, Percent) {
  ExpectAll({
      {"15%", "quinze por cento"},
      {"100%", "cem por cento"},
      {"1%", "um por cento"},
      {"12,5%", "doze vírgula cinco por cento"},
      {"50 %", "cinqüenta por cento"},
      {"-3%", "menos três por cento"},
      {"alta de 2,3% no ano", "alta de dois vírgula três por cento no ano"},
      {"%", "%"},
  });
}

TEST(Normaliza, Ordinals) {
  ExpectAll({
      {"1º", "primeiro"},
      {"2ª", "segunda"},
      {"3os.", "terceiros"},
      {"3as.", "terceiras"},
      {"1o.", "primeiro"},
      {"10a.", "décima"},
      {"11º", "décimo primeiro"},
      {"21º", "vigésimo primeiro"},
      {"99º", "nonagésimo nono"},
      {"100ª", "centésima"},
      {"1.000º", "milésimo"},
      {"2º lugar", "segundo lugar"},
      {"a 5ª série", "a quinta série"},
      {"nº 5", "número 5"},
      {"Nº 12", "número 12"},
      {"n.º 3", "número 3"},
      {"nºs 1 e 2", "números 1 e 2"},
      {"2a fase", "2a fase"},
  });
}

TEST(Normaliza, Dates) {
  ExpectAll({
      {"21/03/2026", "vinte e um de março de dois mil e vinte e seis"},
      {"21/3", "vinte e um de março"},
      {"01/05/2026", "primeiro de maio de dois mil e vinte e seis"},
      {"1/05", "primeiro de maio"},
      {"1/06/2026", "primeiro de junho de dois mil e vinte e seis"},
      {"7/09/1822", "sete de setembro de mil oitocentos e vinte e dois"},
      {"25/12/2000", "vinte e cinco de dezembro de dois mil"},
      {"31/12/1999", "trinta e um de dezembro de mil novecentos e noventa e nove"},
      {"10/02/2024", "dez de fevereiro de dois mil e vinte e quatro"},
      {"15/11/89", "quinze de novembro de oitenta e nove"},
      {"12/10", "doze de outubro"},
      {"20/04", "vinte de abril"},
      {"8/08", "oito de agosto"},
      {"Em 02/01/2026, início.", "Em dois de janeiro de dois mil e vinte e seis, início."},
      {"1/2", "1/2"},                    // a fraction
      {"32/01/2026", "32/01/2026"},      // no such day
      {"10/13/2026", "10/13/2026"},      // no such month
      {"21/03/2026/1", "21/03/2026/1"},  // part of a longer code
      {"21/03/202", "21/03/202"},        // a year of three digits
  });
}

TEST(Normaliza, Times) {
  ExpectAll({
      {"15h30", "quinze horas e trinta minutos"},
      {"15:30", "quinze horas e trinta minutos"},
      {"15h", "quinze horas"},
      {"15h30min", "quinze horas e trinta minutos"},
      {"1h", "uma hora"},
      {"2h", "duas horas"},
      {"2h30", "duas horas e trinta minutos"},
      {"21h", "vinte e uma horas"},
      {"22:00", "vinte e duas horas"},
      {"0h", "zero hora"},
      {"12h01", "doze horas e um minuto"},
      {"9h05", "nove horas e cinco minutos"},
      {"01:01", "uma hora e um minuto"},
      {"23:59", "vinte e três horas e cinqüenta e nove minutos"},
      {"24h", "vinte e quatro horas"},
      {"às 8h.", "às oito horas."},
      {"25h", "25h"},
      {"15:60", "15:60"},
      {"15:30:20", "15:30:20"},
      {"3:1", "3:1"},
      {"15horas", "15horas"},
      {"15h5", "15h5"},
  });
}

TEST(Normaliza, Units) {
  ExpectAll({
      {"5 km", "cinco quilômetros"},
      {"1 km", "um quilômetro"},
      {"2kg", "dois quilos"},
      {"1 kg", "um quilo"},
      {"20 m²", "vinte metros quadrados"},
      {"1 m²", "um metro quadrado"},
      {"3 m³", "três metros cúbicos"},
      {"25°C", "vinte e cinco graus Celsius"},
      {"1 °C", "um grau Celsius"},
      {"25ºC", "vinte e cinco graus Celsius"},
      {"-5°C", "menos cinco graus Celsius"},
      {"98,6 °F", "noventa e oito vírgula seis graus Fahrenheit"},
      {"30°", "trinta graus"},
      {"100 km/h", "cem quilômetros por hora"},
      {"1,5 km", "um vírgula cinco quilômetros"},
      {"1.000 km", "mil quilômetros"},
      {"500 g", "quinhentos gramas"},
      {"10 mg", "dez miligramas"},
      {"2 l", "dois litros"},
      {"250 ml", "duzentos e cinqüenta mililitros"},
      {"10 cm", "dez centímetros"},
      {"5 mm", "cinco milímetros"},
      {"100 m", "cem metros"},
      {"3 min", "três minutos"},
      {"2 GB", "dois gigabytes"},
      {"2,4 GHz", "dois vírgula quatro gigahertz"},
      {"50 ha", "cinqüenta hectares"},
      {"60 W", "sessenta watts"},
      {"1 kWh", "um quilowatt-hora"},
      {"5 metros", "5 metros"},  // already a word
      {"5 mais", "5 mais"},
  });
}

TEST(Normaliza, AbbreviationsOfTheVoiceFile) {
  ExpectAll({
      {"Sr. Silva", "senhor Silva"},
      {"Dra. Ana", "doutora Ana"},
      {"Profa. Maria", "professora Maria"},
      {"pág. 3", "página 3"},
      {"etc.", "et cétera."},  // the end of the line: the dot is the full stop too
      {"frutas, legumes etc. ", "frutas, legumes et cétera. "},
      {"etc.\nfim", "et cétera.\nfim"},
      {"etc. e mais", "et cétera e mais"},
      {"Av. Paulista", "avenida Paulista"},
      {"Obs. importante", "observação importante"},
      {"tel. 3333-4444", "telefone 3333-4444"},
      {"fig. 2", "figura 2"},
      {"jan. e fev.", "janeiro e fevereiro."},
      {"Sr.Silva", "Sr.Silva"},  // no break after the dot
      {"o Sr", "o Sr"},          // no dot
      {"casa.", "casa."},
  });
}

TEST(Normaliza, CodesAndPlainTextAreLeftAsWritten) {
  ExpectAll({
      {"1234567", "1 2 3 4 5 6 7"},
      {"99887766", "9 9 8 8 7 7 6 6"},
      {"0123456", "0 1 2 3 4 5 6"},
      {"tel 11987654321", "tel 1 1 9 8 7 6 5 4 3 2 1"},
      {"-1234567", "-1 2 3 4 5 6 7"},
      {"123456", "123456"},
      {"3333-4444", "3333-4444"},
      {"ABC1234567", "ABC1234567"},
      {"007", "007"},
      {"2026", "2026"},
      {"1.5", "1.5"},
      {"192.168.0.1", "192.168.0.1"},
      {"1.000.00", "1.000.00"},
      {"v1.000", "v1.000"},
      {"2.5.1", "2.5.1"},
      {"", ""},
      {"Olá, mundo.", "Olá, mundo."},
      {"casa.com", "casa.com"},
      {"a - b", "a - b"},
  });
}

TEST(Normaliza, ASlideLine) {
  ExpectAll({
      {"2ª feira às 15h30, sala 1.021: R$ 12,50 (10%).",
       "segunda feira às quinze horas e trinta minutos, sala mil e vinte e um: doze reais e cinqüenta centavos "
       "(dez por cento)."},
      {"Dr. João, 1º lugar em 21/03/2026 com 42,5 km.",
       "doutor João, primeiro lugar em vinte e um de março de dois mil e vinte e seis com quarenta e dois vírgula "
       "cinco quilômetros."},
  });
}

// The reference spells "cinquenta" without the diaeresis the voice's words keep.
std::string Folded(std::string words) {
  for (std::size_t at = words.find("ü"); at != std::string::npos; at = words.find("ü")) words.replace(at, 2, "u");
  return words;
}

std::string OrdinalVariants(std::string words) {
  for (const auto& [from, to] : {std::pair{"trecent", "tricent"}, std::pair{"sexcent", "seiscent"}})
    for (std::size_t at = words.find(from); at != std::string::npos; at = words.find(from, at))
      words.replace(at, std::string_view(from).size(), to);
  return words;
}

std::string Grouped(std::string digits) {
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ".");
  return digits;
}

// Every row of the reference: written with thousands separators it is read in
// the reference's words; as an amount of money the same words take the currency;
// as an ordinal, the reference's ordinals; a plain number of up to six digits is
// left to the voices' own cardinals.
TEST(Normaliza, NumbersAgreeWithTheReference) {
  const std::string path = std::string(KELBRIS_TEST_DATA_DIR) + "/oracles/numbers_pt_br.tsv";
  std::string raw;
  ASSERT_TRUE(platform::ReadWholeFile(path, raw)) << "no reference file " << path;
  std::istringstream lines(raw);
  std::string line;
  std::getline(lines, line);  // number, cardinal, ordinal_m, ordinal_f
  int rows = 0;
  while (std::getline(lines, line)) {
    std::vector<std::string> cols;
    std::istringstream fields(line);
    for (std::string f; std::getline(fields, f, '\t');) cols.push_back(f);
    if (cols.size() < 2) continue;
    const std::string& n = cols[0];
    const std::string& words = cols[1];
    if (n.size() > 3) {
      EXPECT_EQ(Folded(Normalized(Grouped(n))), words) << n;
    }
    if (n.size() < 7) {
      EXPECT_EQ(Normalized(n), n) << n;
    }
    const bool large = words.ends_with("ão") || words.ends_with("ões");
    const std::string currency = n == "1" ? " real" : large ? " de reais" : " reais";
    EXPECT_EQ(Folded(Normalized("R$ " + Grouped(n))), words + currency) << n;
    if (cols.size() >= 4 && !cols[2].empty()) {
      EXPECT_EQ(Folded(Normalized(Grouped(n) + "º")), OrdinalVariants(cols[2])) << n;
      EXPECT_EQ(Folded(Normalized(Grouped(n) + "ª")), OrdinalVariants(cols[3])) << n;
    }
    ++rows;
  }
  EXPECT_GT(rows, 1000);
}

// Hostile text: any bytes, long runs of digits, separators and signs. No crash,
// and the output stays within its bound.
TEST(Normaliza, HostileTextIsBoundedAndNeverBreaks) {
  std::mt19937 rng(23);
  const std::string alphabet = std::string("0123456789.,/:-%hRUS$ º°ª²³mkgaoC") + "\xBA\xB0\xAA\xB2\xB3";
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(rng() % 64);
    for (int i = 0; i < length; ++i)
      text += (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    const std::string out = uttsNormaliza::NormalizeForSpeech(text, VoiceFile());
    const std::size_t dots = static_cast<std::size_t>(std::count(text.begin(), text.end(), '.'));
    EXPECT_LE(out.size(), text.size() * uttsNormaliza::kMaxGrowth + dots * uttsPreproc::kMaxExpansion) << text;
  }
  const std::string digits(100000, '9');
  EXPECT_EQ(uttsNormaliza::NormalizeForSpeech(digits, VoiceFile()).size(), digits.size() * 2 - 1);
  std::string groups = "1";
  for (int i = 0; i < 10000; ++i) groups += ".000";
  EXPECT_EQ(uttsNormaliza::NormalizeForSpeech(groups, VoiceFile()), groups) << "too many digits to be one number";
}

TEST(Normaliza, NoAbbreviationsWithAnEmptyTable) {
  const uttsPreproc::AbbreviationTable none;
  EXPECT_EQ(uttsNormaliza::NormalizeForSpeech("Sr. Silva", none), "Sr. Silva");
  EXPECT_EQ(uttsNormaliza::NormalizeForSpeech("Sr. 1.000", none), "Sr. mil");
}

}  // namespace
