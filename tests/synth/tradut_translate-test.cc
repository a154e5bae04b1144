// The translation stages on their own: normalisation, word cutting, exceptions
// with the s/m suffix loop, stress marking, spelling and the rules' contexts.
#include <string>

#include "platform/cp1252_literal.h"
#include "synth/txtradut.h"
#include "tradut_fixture.h"

namespace {

using namespace platform::literals;
using Translator = synth_test::TempFiles;

struct TextCase {
  std::string_view in;
  std::string_view out;
};

TEST(NormaliseText, AccentsMarksAndUnreadableCharacters) {
  const TextCase cases[] = {
      {"d'água"_cp1252, "da'gua"},               // the elision of d' is dropped
      {"D'Ávila"_cp1252, "Da'vila"},
      {"'a", "'a"},                              // an apostrophe at the start stays
      {"o'", "o'"},
      {"show", "shou"},                          // w and y touching a letter
      {"york", "iork"},
      {"w y", "w y"},                            // alone they stay
      {"a\tb", "a \x01 b"},                      // a control character cannot be read
      {"coração"_cp1252, "corassa~o"},
      {"ÀÂÉÊÍÓÔÕÚÜÇÑ"_cp1252, "a`a^e'e^i'o'o^o~u'ussnh"},
      {"«»×ø"_cp1252, "\xAA\xBAx0"},
      {"\x87\x82\xA0", "sse'a'"},                // DOS code page letters
      {"\xB0", " \x01 "},                        // no replacement: unreadable
  };
  for (const TextCase& c : cases) EXPECT_EQ(txTradut::NormaliseText(c.in), c.out) << c.in;
}

TEST(NextWord, CutsWordsAndCountsVowels) {
  const std::string t = txTradut::NormaliseText("Pé, 12 r\x01"_cp1252);
  std::size_t pos = 1;
  struct Want {
    const char* word;
    int vowels;
    bool accent;
  } want[] = {{"pe'", 1, true}, {",", 0, false}, {"1", 0, false}, {"2", 0, false}, {"r", 0, false},
              {"\x01", 0, false}};
  for (const Want& w : want) {
    ASSERT_TRUE(txTradut::NextWord(t, pos));
    EXPECT_EQ(txTradut::WordBuffer(), w.word);
    EXPECT_EQ(txTradut::VowelCount(), w.vowels);
    EXPECT_EQ(txTradut::AccentFlag(), w.accent);
  }
  EXPECT_FALSE(txTradut::NextWord(t, pos));
}

TEST(NextWord, TheDiaeresisSetsNoAccentFlag) {
  const std::string t = "lingu\"ica";
  std::size_t pos = 1;
  ASSERT_TRUE(txTradut::NextWord(t, pos));
  EXPECT_FALSE(txTradut::AccentFlag());
}

TEST(NextWord, AWordLongerThan255CharactersIsReadInPieces) {
  const std::string t(600, 'b');
  std::size_t pos = 1;
  std::size_t total = 0;
  while (txTradut::NextWord(t, pos)) {
    EXPECT_LE(txTradut::WordBuffer().size(), txTradut::kMaxWordLength);
    total += txTradut::WordBuffer().size();
  }
  EXPECT_EQ(total, 600u);
}

struct StressCase {
  const char* word;
  const char* marked;
};

TEST(MarkStress, Cases) {
  const StressCase cases[] = {
      {"casa", "cAsa"},     {"amor", "amOr"},       {"sol", "sOl"},
      {"mar", "mar"},       // one vowel, not ending in l
      {"rainha", "raInha"}, {"peixe", "pEixe"},
      {"ele", "ele"},       // chosen at the first letter: never marked
      {"falam", "fAlam"},   {"jardim", "jardIm"},   {"bombom", "bombOm"},
      {"tatu", "tatU"},     {"saia", "sAia"},       {"seguia", "seguIa"},
      {"caqui", "caqUi"},   {"paraguai", "paraguaI"}, {"ainda", "ainda"},
      {"vida", "vida"},     // the i is chosen at the first letter, one step too late
      {"xxx", "xxx"},
  };
  for (const StressCase& c : cases) {
    int vowels = 0;
    for (const char* p = c.word; *p; ++p) vowels += txTradut::IsVowel(static_cast<unsigned char>(*p));
    txTradut::SetWordForTests(c.word, vowels, false);
    txTradut::MarkStress();
    EXPECT_EQ(txTradut::WordBuffer(), c.marked) << c.word;
  }
  txTradut::SetWordForTests("cafe'", 2, true);  // a written accent already shows the stress
  txTradut::MarkStress();
  EXPECT_EQ(txTradut::WordBuffer(), "cafe'");
}

TEST_F(Translator, ExceptionsAndTheSuffixLoop) {
  ASSERT_TRUE(txTradut::LoadExceptions(Write("ele=Ele\ncidade=sidadi\nbem=bein\nhm=\n")));
  const TextCase cases[] = {
      {"ele", "Ele"},
      {"eles", "Eles"},        // plural through the s loop
      {"cidades", "sidadis"},
      {"bens", "bens"},        // looked up as "ben" and "be" only: not found
      {"bem", "bein"},
      {"hms", "s"},            // an empty replacement keeps the suffix
      {"outro", "outro"},
  };
  for (const TextCase& c : cases) {
    txTradut::SetWordForTests(c.in, 0, false);
    txTradut::LookupException();
    EXPECT_EQ(txTradut::WordBuffer(), c.out) << c.in;
  }
}

TEST_F(Translator, SpellsWordsWithoutVowelsAndPunctuation) {
  ASSERT_TRUE(txTradut::LoadRules(Write("(P)= p\n(T)= t\n(A)=a\n")));
  EXPECT_EQ(Translate("pt"), "[ /_p][ /_t]");
  EXPECT_EQ(Translate("."), "[ /_.]");
  EXPECT_EQ(Translate("a, pa"), "[a][ /_,][ p/a]");
  EXPECT_EQ(Translate("a\tb"), "[a][ /_\x01][ /_b]");
  EXPECT_EQ(Translate("y"), "[ /_y]");
  EXPECT_EQ(Translate(""), "");
  EXPECT_EQ(Translate("   "), "");
}

TEST_F(Translator, WithoutRulesEveryCharacterIsALetterUnit) {
  EXPECT_EQ(Translate("casa"), "[ /_C/ /_A/ /_S/ /_A]");
}

TEST_F(Translator, StressPassesToTheUnitOnlyFromTheGroupsFirstCharacter) {
  ASSERT_TRUE(txTradut::LoadRules(Write("(AI)=ay\n(A)=a\n(I)=i\n(S)= s\n(C)= k\n(P)= p\n")));
  EXPECT_EQ(Translate("casa"), "[ k/A/ s/a]");
  EXPECT_EQ(Translate("pais"), "[ p/Ay/ s]");
  ASSERT_TRUE(txTradut::LoadExceptions(Write("pais=paIs\n")));
  EXPECT_EQ(Translate("pais"), "[ p/ay/ s]");  // the I inside the group passes no stress
}

struct ContextCase {
  const char* rule;  // the rule tried before the fallback "(X)=-"
  const char* word;
  const char* out;
};

TEST_F(Translator, ContextClasses) {
  const ContextCase cases[] = {
      {"%(X)=1", "xax", "[1/a/-]"},        // beginning of word
      {"(X)%=1", "xax", "[-/a/1]"},        // end of word
      {"#(X)=1", "aexa", "[a/e/1/a]"},     // vowels and marks before
      {"%#(X)=1", "ae'xa", "[a/e/'/1/a]"},
      {"(X)#%=1", "xae", "[1/a/e]"},
      {"_(X)=1", "a'x", "[a/'/1]"},        // vowel plus mark
      {"](X)=1", "ix ox", "[i/-][o/1]"},   // back vowels only
      {"|(X)=1", "anx abx", "[a/n/1][a/b/-]"},   // n, r, s
      {"(X)*=1", "xba xla", "[1/b/a][-/l/a]"},   // consonant other than r and l
      {"(X)+A=1", "xe'a xa", "[1/e/'/a][-/a]"},
      {"(X)[=1", "ax axh axb", "[a/1][a/-/h][a/1/b]"},
      {"(X)\\A=1", "xsa xa xba", "[1/s/a][1/a][-/b/a]"},
      {"(X)&=1", "axz axs", "[a/1/z][a/-/s]"},
      {"A(X)A=1", "axa", "[a/1/a]"},       // literals compare in upper case
  };
  for (const ContextCase& c : cases) {
    SCOPED_TRACE(c.rule);
    ASSERT_TRUE(txTradut::LoadRules(Write(std::string(c.rule) +
                                          "\n(X)=-\n(A)=a\n(E)=e\n(I)=i\n(O)=o\n(')='\n(B)=b\n(H)=h\n(L)=l\n(N)=n\n"
                                          "(S)=s\n(Z)=z\n")));
    // Words of one vowel are not stressed, so the cases read without capitals.
    std::string out;
    txTradut::TranslateToPhonemes(c.word, out);
    for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(out, c.out) << c.word;
  }
}

}  // namespace
