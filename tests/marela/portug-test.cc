// The Portuguese transcription: loading the rules and exceptions, aliases, the
// stress finder, the rules' contexts, the stress mark, linking, hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engines/marela/uttsPortug.h"

namespace {

using uttsTexto::Lines;

// Fixture for tests that write their own rules files. The loaded rules and exceptions live in
// uttsPortug rather than in an object the test holds, so a test must load what it needs before it
// transcribes, and TearDown frees them so that the next test starts without them.
class PortugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "/utts-portug";
    std::filesystem::create_directories(dir_);
    Write("empty.exc", "");
  }
  void TearDown() override { uttsPortug::FreeTranscriber(); }

  // The unnamed stream is destroyed at the end of its statement, which closes the file, so the
  // text is written out before the path goes back. Using the same name again replaces the earlier
  // text, as LoadRules does with t.nrl.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Loads a rules text with no exceptions.
  void LoadRules(const std::string& rules) {
    // A failed ASSERT leaves this helper but not the test that called it, which would then go on
    // with whatever rules are in force.
    ASSERT_TRUE(uttsPortug::LoadPortugueseRules(Write("t.nrl", rules), dir_ + "/empty.exc"));
  }
  // The phoneme lines of an upper-case word, its end line left out.
  static Lines Word(const std::string& word, std::size_t stress = uttsPortug::kNoStress) {
    Lines out;
    uttsPortug::TranscribeWord(word, stress, out);
    EXPECT_FALSE(out.empty());
    if (!out.empty()) {
      EXPECT_EQ(out.back(), "") << "a word ends with an empty line";
      out.pop_back();
    }
    return out;
  }

  std::string dir_;
};

TEST_F(PortugTest, ExceptionsLoadAtMost15000SkippingEmptyLines) {
  std::string text = "\n";  // an empty line is no entry
  // The names count from zero, so the 15000th entry is W14999. Had the leading empty line used up
  // a place, W14999 would be the 15001st and its lookup below would fail.
  for (int i = 0; i < 20000; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "W%05d=A%05d\n", i, i);
    text += line;
  }
  ASSERT_TRUE(uttsPortug::LoadPortugueseRules(Write("r.nrl", ""), Write("big.exc", text)));
  std::string w = "W14999";
  uttsPortug::FindAlias(w);
  EXPECT_EQ(w, "A14999") << "the 15000th entry is kept";
  w = "W15000";
  uttsPortug::FindAlias(w);
  EXPECT_EQ(w, "W15000") << "entries after 15000 are dropped";
}

TEST_F(PortugTest, AliasesAreUpperCaseAndKeepBlanks) {
  ASSERT_TRUE(uttsPortug::LoadPortugueseRules(
      Write("r.nrl", "(A)=a\n"), Write("a.exc", "zeta=ceta|comment\nTAXI=TAKSI\nFALA=FALLA\nNADA=\n A = B \n")));
  // TAXISM shows that more than one ending letter can be set aside: without S and M it is TAXI,
  // and both letters return after the alias, giving TAKSISM. The key " A " is stored with its
  // blanks, so the bare word "A" does not find it.
  struct Case {
    const char* word;
    const char* alias;
  } cases[] = {
      {"ZETA", "CETA"},     {"TAXI", "TAKSI"},   {"TAXIS", "TAKSIS"},  // the plural uses the stem
      {"FALAM", "FALLAM"},  {"TAXISM", "TAKSISM"}, {"CASA", "CASA"},   // no entry: unchanged
      {"SSS", "SSS"},       {"", ""},            {"NADA", ""},         // "=" last: empty alias
      {" A ", " B "},       {"A", "A"},
  };
  for (const auto& c : cases) {
    std::string w = c.word;
    uttsPortug::FindAlias(w);
    EXPECT_EQ(w, c.alias) << c.word;
  }
  const Lines out = uttsPortug::TranscribeItems({"555|nada"});
  EXPECT_EQ(out, (Lines{";555|nada", "", "__"})) << "an empty alias gives no phonemes";
}

TEST_F(PortugTest, StressFollowsTheAccentOrTheEnding) {
  // Positions count from one, and zero means that no letter is stressed: in "papel" the stressed e
  // is letter 4. In "quero" the u after the q is passed over, which gives 3. The literal for ações
  // is in two pieces because a hex escape takes in all hex digits that follow it, and the e of
  // "es" would be one.
  struct Case {
    const char* word;
    std::size_t stress;
  } cases[] = {
      {"casa", 2},  {"caf\xE9", 4}, {"papel", 4},   {"lingua", 2}, {"rua", 2},
      {"CASA", 2},  {"casas", 2},   {"falam", 2},   {"homem", 2},  {"jardim", 5},
      {"aqui", 4},  {"quero", 3},   {"guerra", 3},  {"a\xE7\xF5" "es", 3},  // ações
      {"l\xE2mpada", 2},  {"pa\xEDs", 3}, {"tatu", 4}, {"feliz", 4}, {"xyz", 2},
      {"brr", 0},   {"", 0},        {"\x01\x02", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(uttsPortug::FindStressPosition(c.word), c.stress) << c.word;
}

TEST_F(PortugTest, ShortAndFunctionWordsAreUnstressed) {
  for (const char* w : {"COM", "DE", "SIM", "N\xC3O", "POR", "DAS", "DOS", "A", "EU", ""})
    EXPECT_TRUE(uttsPortug::IsUnstressedWord(w)) << w;
  for (const char* w : {"CASA", "PARA", "COMO", "N\xC3" "OS"}) EXPECT_FALSE(uttsPortug::IsUnstressedWord(w)) << w;
  LoadRules("(C)=k\n(O)=o\n(M)=m\n");
  const Lines out = uttsPortug::TranscribeItems({"555|com"});
  EXPECT_EQ(out, (Lines{";555|com", "k", "o", "m", "", "__"}));
}

TEST_F(PortugTest, StressMarkGoesWithTheFirstOutputAtOrAfterTheStressedLetter) {
  // CA is a two-letter target starting at letter 1. A stress at 1 therefore marks its first
  // phoneme, while a stress at 2 falls inside it and has to wait for the B. X writes two phonemes,
  // and the mark goes on the first one alone.
  LoadRules("(CA)=k&a\n(B)=b\n(H)=\n(A)=a\n(X)=k&s\n");
  EXPECT_EQ(Word("CAB", 1), (Lines{">k", "a", "b"})) << "stress on the target's first letter";
  EXPECT_EQ(Word("CAB", 2), (Lines{"k", "a", ">b"})) << "stress inside a longer target";
  EXPECT_EQ(Word("AHB", 2), (Lines{"a", ">b"})) << "a rule writing nothing passes the mark on";
  EXPECT_EQ(Word("AXA", 2), (Lines{"a", ">k", "s", "a"}));
  EXPECT_EQ(Word("AXA"), (Lines{"a", "k", "s", "a"})) << "no stress, no mark";
  EXPECT_EQ(Word("A?A", 2), (Lines{"a", ">a"})) << "a letter no rule reads is dropped";
}

TEST_F(PortugTest, OneStressMarkEvenInVeryLongWords) {
  LoadRules("(A)=a\n");
  // 300 letters are more than one byte can count: a position kept in a byte would be back at 1 on
  // letter 257 and could set a second mark.
  const Lines out = Word(std::string(300, 'A'), 1);
  ASSERT_EQ(out.size(), 300u);
  int marks = 0;
  for (const std::string& l : out) marks += l[0] == '>';
  EXPECT_EQ(marks, 1);
}

// Each context symbol, with a word it must match and one it must not.
TEST_F(PortugTest, ContextSymbols) {
  // The rows also fix how many letters a symbol uses up. "##(X)" matches AEX but not BEX, so each
  // "#" takes a letter of its own. "(X)*B" matches XB but not XCB, so "*" looks at the next letter
  // without using it up, and so does "[" in "(X)[B". By contrast "&" uses up the M of XMA before
  // the A is compared.
  struct Case {
    const char* rule;  // its target is always X, written as "x"
    const char* yes;
    const char* no;
  } cases[] = {
      {"%(X)", "XA", "AX"},          {"#(X)", "AX", "BX"},         {"_(X)", "X", "BX"},
      {"_(X)", "\xC9X", "BX"},       {"](X)", "OX", "EX"},         {"|(X)", "NX", "LX"},
      {"B(X)", "BX", "CX"},          {"%B(X)", "BX", "ABX"},       {"##(X)", "AEX", "BEX"},
      {"(X)%", "AX", "XA"},          {"(X)#", "X\xDA", "XB"},      {"(X)+", "XI", "XA"},
      {"(X)+", "X\xCD", "X\xCA"},    {"(X)*", "XB", "XL"},         {"(X)*", "X\xC7", "XR"},
      {"(X)[", "X", "XH"},           {"(X)[", "XB", "XA"},         {"(X)\\%", "XS", "XSA"},
      {"(X)\\%", "X", "XA"},         {"(X)&", "XZ", "XB"},         {"(X)&A", "XMA", "XM"},
      {"(X)*B", "XB", "XCB"},        {"(X)[B", "XB", "XHB"},       {"(X)B", "Xb", "XC"},
  };
  for (const auto& c : cases) {
    // Loading has to replace the rules of the row before. If they piled up, "B(X)" would still
    // match the X of ABX in the row for "%B(X)", which expects no match.
    LoadRules(std::string(c.rule) + "=x\n");
    // The other letters have no rule and are dropped. Word gets no stress here, so the phoneme
    // cannot come out as ">x" and be missed.
    auto has_x = [](const Lines& l) { return std::find(l.begin(), l.end(), "x") != l.end(); };
    EXPECT_TRUE(has_x(Word(c.yes))) << c.rule << " on " << c.yes;
    EXPECT_FALSE(has_x(Word(c.no))) << c.rule << " on " << c.no;
  }
}

TEST_F(PortugTest, RulesLinesAreCutIntoBoundedFields) {
  LoadRules(
      "; a comment (X)=bad\n"
      "\n"
      "()=never\n"                     // empty target: never matches, never loops
      "X=never\n"                      // no target at all
      "(ABCDEFG)=cut\n"                // target cut to ABCDE
      "(Q)=abcdefghijklmnopqrstuvwxyz\n"  // output: 20 kept, 11 written
      "(K)=k|comment\n"
      "(Z\n"                           // no ")": target Z, no output
      "(J)=k&\n"                       // a trailing "&" makes no empty phoneme
      "(A)=a\n");
  EXPECT_EQ(Word("X"), Lines{});
  EXPECT_EQ(Word("ABCDE"), Lines{"cut"});
  // ABCD falls short of the five-letter target, so its A is read by the last rule, and B, C and D
  // are dropped.
  EXPECT_EQ(Word("ABCD"), (Lines{"a"}));
  EXPECT_EQ(Word("Q"), Lines{"abcdefghijk"});
  EXPECT_EQ(Word("K"), Lines{"k"});
  EXPECT_EQ(Word("ZA"), Lines{"a"});
  EXPECT_EQ(Word("JA"), (Lines{"k", "a"}));
}

TEST_F(PortugTest, ItemsBecomeWordsPausesAndBoundaries) {
  LoadRules("(A)=a\n(B)=b\n");
  // An item with no text gives a pause "__" and an end line, and "55", which has no "|", is
  // handled alike. A blank gives its ";" line and nothing more. The final "__" closes the whole
  // list and does not belong to "55".
  const Lines out = uttsPortug::TranscribeItems({"555|", "555|abab", "555|,", "555|?", "555| ", "55"});
  EXPECT_EQ(out, (Lines{";555|", "__", "", ";555|abab", "a", "b", ">a", "b", "", ";555|,", "_,", ";555|?", "_?",
                        ";555| ", ";55", "__", "", "__"}));
  Lines pauses;
  for (const char c : std::string("!(),.:;?- a")) uttsPortug::PunctuationPause(c, pauses);
  EXPECT_EQ(pauses, (Lines{"_!", "_(", "_)", "_,", "_.", "_:", "_;", "_?"}));
}

TEST_F(PortugTest, LinkingBeforeAVowel) {
  // The R and S rules need the end of the word and write r2 and s2 there. Linking then turns these
  // into r and z if the next item starts with a vowel. The y of "ya" counts as one, while an empty
  // item or a comma prevents the link.
  LoadRules("(R)%=r2\n(S)%=s2\n(A)=a\n(M)=m\n(B)=b\n(O)=o\n(E)=e\n(Y)=y\n");
  struct Case {
    const char* first;
    const char* second;
    const char* last;  // the first word's last phoneme afterwards
  } cases[] = {
      {"mar", "amo", "r"},  {"mas", "amo", "z"},   {"mar", "bom", "r2"}, {"mas", "bom", "s2"},
      {"mar", "e", "r"},    {"mas", "e", "z"},     // "amo" above: a first phoneme with the stress mark
      {"mas", "ya", "z"},   {"mar", "", "r2"},     {"mas", ",", "s2"},
  };
  for (const auto& c : cases) {
    const Lines out = uttsPortug::TranscribeItems({std::string("555|") + c.first, std::string("555|") + c.second});
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[3], c.last) << c.first << " " << c.second;
  }
  // A mark in front of the last phoneme stays.
  Lines marked{";555|", "__", "", ";555|x", ">s2", "", ";555|amo", "a", "", "__"};
  uttsPortug::ApplyLinking(marked);
  EXPECT_EQ(marked[4], ">z");
}

TEST_F(PortugTest, HostileFilesLoadBoundedOrFail) {
  EXPECT_FALSE(uttsPortug::LoadPortugueseRules(dir_ + "/none.nrl", dir_ + "/empty.exc"));
  EXPECT_FALSE(uttsPortug::LoadPortugueseRules(Write("ok.nrl", "(A)=a\n"), dir_ + "/none.exc"));
  EXPECT_FALSE(uttsPortug::LoadPortugueseRules(dir_, dir_ + "/empty.exc")) << "a directory is no file";
  EXPECT_TRUE(uttsPortug::LoadPortugueseRules(Write("e.nrl", ""), dir_ + "/empty.exc"));
  EXPECT_EQ(uttsPortug::TranscribeItems({"555|casa"}), (Lines{";555|casa", "", "__"}));

  std::mt19937 rng(7);
  std::string binary(20000, '\0');
  for (char& c : binary) c = static_cast<char>(rng());
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "(A)" + std::string(i % 300, '=') + "a|" + std::string(i % 7, '(') + "\n";
  const std::string long_line = std::string(100000, '(') + "\n" + std::string(100000, '=') + "\n";
  for (const std::string& text : {binary, many, long_line}) {
    ASSERT_TRUE(uttsPortug::LoadPortugueseRules(Write("h.nrl", text), Write("h.exc", text)));
    std::string word(2000, '\0');
    for (char& c : word) c = static_cast<char>(rng());
    std::string all_bytes;
    for (int b = 1; b < 256; ++b) all_bytes += static_cast<char>(b);
    for (const std::string& w : {word, all_bytes, std::string(50000, 'S'), std::string(50000, 'A')}) {
      const Lines out = uttsPortug::TranscribeItems({"555|" + w});
      // A match uses at least one letter and writes at most 11 characters, so 11 lines per byte is
      // a ceiling. The 4 covers what an item without text gives: ";" line, pause, end line and
      // closing pause.
      EXPECT_LE(out.size(), 4 + 11 * w.size());
    }
  }
}

// The installed rules and exceptions on the words of a few sentences.
namespace real_data {

const std::string kDataDir = std::string(KELBRIS_BUILD_DIR) + "/share/talixa/marelatts";
const std::filesystem::path kSourceData =
    std::filesystem::path(KELBRIS_SOURCE_DIR) / "data/marelatts";

// Joins the phonemes of one word with blanks, leaving out the ";" line at the front, the closing
// "__" and the empty end line: ";555|O", "u", "", "__" becomes "u".
std::string Phonemes(const std::string& word) {
  const Lines out = uttsPortug::TranscribeItems({"555|" + word});
  std::string joined;
  for (std::size_t i = 1; i + 1 < out.size(); ++i) {
    if (out[i].empty()) continue;
    joined += (joined.empty() ? "" : " ") + out[i];
  }
  return joined;
}

TEST(PortugData, SentenceWordsTranscribe) {
  ASSERT_TRUE(uttsPortug::LoadPortugueseRules(kDataDir + "/portug.nrl", kDataDir + "/portug.exc"));
  // Words are sent one at a time, so no linking takes place: "ouvir" ends in r2 although its
  // sentence goes on with "a".
  struct Case {
    const char* word;  // CP1252
    const char* phonemes;
  } cases[] = {
      // O gato subiu no telhado da casa.
      {"O", "u"}, {"gato", "g >a t u"}, {"subiu", "s u b >i w"}, {"telhado", "t e lh >a d u"},
      {"casa", "k >a z a"},
      // Hoje eu quero ouvir a próxima apresentação.
      {"Hoje", ">o j i"}, {"eu", "e w"}, {"quero", "k >e r u"}, {"ouvir", "o w v >i r2"},
      {"pr\xF3xima", "p r >oh s i m a"}, {"apresenta\xE7\xE3o", "a p r e z en t a s >an w"},
      // Os alunos chegaram cedo à escola.
      {"Os", "u s2"}, {"alunos", "a l >u n u s2"}, {"chegaram", "x e g >a r an w"}, {"\xE0", "a"},
      {"escola", "e s k >oh l a"},
      // Ele disse que a noite estava quente.
      {"Ele", ">e l i"}, {"disse", "dj >i s i"}, {"que", "k >i"}, {"noite", "n >o y ch i"},
      {"quente", "k >en ch i"},
      // Mais um exemplo de texto em português.
      {"Mais", "m >a y s2"}, {"um", "un"}, {"exemplo", "e z >en p l u"}, {"de", "dj i"},
      {"texto", "t >e s t u"}, {"em", "en y"}, {"portugu\xEAs", "p o r2 t u g >e s2"},
      // O carro vermelho parou no sinal.
      {"carro", "k >a rr u"}, {"vermelho", "v e r2 m >e lh u"}, {"parou", "p a r >o w"},
      {"sinal", "s i n >a w"},
      // Amanhã vamos jogar bola com os filhos.
      {"Amanh\xE3", "a m a nh >an"}, {"jogar", "j o g >a r2"}, {"com", "k on"}, {"filhos", "f >i lh u s2"},
      // A guerra acabou; quanto custa o táxi até o aeroporto?
      {"guerra", "g >eh rr a"}, {"quanto", "k w >an t u"}, {"t\xE1xi", "t >a k s i"},
      {"t\xE1xis", "t >a k s i s2"}, {"at\xE9", "a t >eh"}, {"aeroporto", "a e r o p >o r2 t u"},
      // Ninguém sabe qual é a melhor solução.
      {"Ningu\xE9m", "n in g >en y"}, {"qual", "k w >a w"}, {"melhor", "m e lh >o r2"},
      {"solu\xE7\xE3o", "s o l u s >an w"}, {"senhor", "s e nh >o r2"}, {"rato", "rr >a t u"},
      {"honra", ">on rr a"}, {"mesmo", "m >e z m u"}, {"nascer", "n a s >e r2"}, {"exame", "e z >a m i"},
  };
  for (const auto& c : cases) EXPECT_EQ(Phonemes(c.word), c.phonemes) << c.word;
  // A plain TEST has no TearDown to free the tables. The loop uses EXPECT, so a mismatch does not
  // skip this call.
  uttsPortug::FreeTranscriber();
}

// Names of phonemes.tsv, checked against the constraints every phoneme name meets.
std::set<std::string> Inventory() {
  std::set<std::string> names;
  std::set<std::string> folded;
  std::ifstream in(kSourceData / "phonemes.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#' || line.rfind("name\t", 0) == 0) continue;
    const std::string name = line.substr(0, line.find('\t'));
    EXPECT_TRUE(!name.empty() && name.size() <= 2) << name;
    for (const char c : name) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c)) || c == '2' || c == '_') << name;
    if (!name.empty() && std::string("aeiouAEIOU").find(name[0]) != std::string::npos) {
      EXPECT_TRUE(std::islower(static_cast<unsigned char>(name[0]))) << "vowel names begin in lower case: " << name;
    }
    std::string f = name;
    for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(folded.insert(f).second) << "two names differ only in case: " << name;
    names.insert(name);
  }
  return names;
}

TEST(PortugData, EveryPhonemeTheRulesWriteIsInTheInventory) {
  const std::set<std::string> names = Inventory();
  // If phonemes.tsv cannot be opened, the set is simply empty, and these lookups are what reports
  // it.
  for (const char* n : {"a", "e", "eh", "i", "o", "oh", "u", "an", "en", "in", "on", "un", "r2", "s2", "_", "w", "y"})
    EXPECT_TRUE(names.count(n)) << n;
  std::ifstream in(kSourceData / "portug.nrl");
  std::string line;
  int rules = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';') continue;
    const std::size_t close = line.find(')');
    ASSERT_NE(close, std::string::npos) << line;
    const std::size_t eq = line.find('=', close);
    ASSERT_NE(eq, std::string::npos) << line;
    // Takes the text between "=" and "|". In "(A)=k&a|x" they stand at 3 and 7, so the count is 3
    // and the output "k&a". Without a "|" the count becomes huge and substr stops at the end of
    // the line.
    std::string output = line.substr(eq + 1, line.find('|', eq) - eq - 1);
    EXPECT_LE(output.size(), uttsPortug::kOutputUsed) << line;
    ++rules;
    std::size_t start = 0;
    // The bound is <= so that a trailing "&" is noticed: "k&" yields "k" and then an empty name,
    // which is not in the inventory, though the loader accepts such a line. An empty output skips
    // the loop, since a rule may write nothing.
    while (!output.empty() && start <= output.size()) {
      const std::size_t amp = std::min(output.find('&', start), output.size());
      const std::string name = output.substr(start, amp - start);
      EXPECT_TRUE(names.count(name)) << "\"" << name << "\" in " << line;
      start = amp + 1;
    }
  }
  EXPECT_GT(rules, 50);
  // The diphone list made at build time with the database holds pairs of the
  // inventory, among them every phoneme before and after the pause and after the
  // glide "y" (the fillers of a missing pair).
  std::ifstream dfn(kDataDir + "/portug.dfn");
  std::set<std::string> pairs;
  while (std::getline(dfn, line)) {
    const std::size_t dash = line.find('-', 1);
    ASSERT_NE(dash, std::string::npos) << line;
    EXPECT_TRUE(names.count(line.substr(0, dash)) && names.count(line.substr(dash + 1))) << line;
    pairs.insert(line);
  }
  for (const std::string& n : names) EXPECT_TRUE(pairs.count("_-" + n) && pairs.count(n + "-_") && pairs.count("y-" + n)) << n;
  EXPECT_TRUE(pairs.count("r2-_") && pairs.count("_-a") && pairs.count("k-a"));
}

}  // namespace real_data

}  // namespace
