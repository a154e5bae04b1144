// Loading the rules and exceptions files: field cutting and limits, chains,
// the exceptions' count, order and replacements, and bad files.
#include <string>
#include <vector>

#include "synth/txtradut.h"
#include "tradut_fixture.h"

namespace {

using txTradut::Rule;
using Loader = synth_test::TempFiles;

// Follows `next` from the head of the chain of `c`, so an empty chain gives an empty vector. The
// pointers lead to the loader's own rules, which is why the tests collect them again after each
// load.
std::vector<const Rule*> Chain(unsigned char c) {
  std::vector<const Rule*> v;
  for (const Rule* r = txTradut::RuleChain(c); r; r = r->next) v.push_back(r);
  return v;
}

// One input line and the fields it must give. The first character of `group` also picks the chain
// to look in, so `group` may not be empty here.
struct CutCase {
  const char* line;
  const char* left;
  const char* group;
  const char* right;
  const char* phonemes;
};

TEST_F(Loader, CutsRuleFieldsAtSeparatorsAndLimits) {
  // The third row hits three limits at once: the left context "123456" keeps 5 characters, the
  // right context "7890123" keeps 5, and the 15 letters of phonemes keep 11.
  const CutCase cases[] = {
      {"#(S)#= z", "#", "S", "#", " z"},
      {"(ABCDEFG)=x", "", "ABCDE", "", "x"},                       // a 7-character group keeps 5
      {"123456(A)7890123=abcdefghijklmno", "12345", "A", "78901", "abcdefghijk"},
      {"(H)=|silent", "", "H", "", ""},                             // empty phonemes
      {"(A)=a^|comment (with) = signs", "", "A", "", "a^"},         // only up to "|"
      {"(B)  no equals", "", "B", "  no ", ""},                     // missing "=": empty phonemes
      {"(C", "", "C", "", ""},                                      // missing ")"
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.line);
    // A load replaces the earlier rules, so the chain holds just this row's rule and the size
    // check below can be exact.
    ASSERT_TRUE(txTradut::LoadRules(Write(std::string(c.line) + "\n")));
    const auto chain = Chain(static_cast<unsigned char>(c.group[0]));
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0]->left, c.left);
    EXPECT_EQ(chain[0]->group, c.group);
    EXPECT_EQ(chain[0]->right, c.right);
    EXPECT_EQ(chain[0]->phonemes, c.phonemes);
  }
}

TEST_F(Loader, SkipsLinesWithoutAGroupOrOutsideTheChains) {
  ASSERT_TRUE(txTradut::LoadRules(Write("no parenthesis\n()=x\n(a)=lower case\n(\x80)=high\n\n(A)=a\n")));
  // Asking for all 256 bytes shows that a dropped line left no rule in another chain, and that
  // RuleChain answers null for bytes that have no chain.
  for (int c = 0; c < 256; ++c) {
    if (c == 'A') continue;
    EXPECT_EQ(txTradut::RuleChain(static_cast<unsigned char>(c)), nullptr) << c;
  }
  ASSERT_EQ(Chain('A').size(), 1u);
}

// LoadRules once linked each rule behind the previous line's rule, so a block
// that came back later in the file was spliced into another chain.
TEST_F(Loader, KeepsEveryRuleInItsOwnChainWhenBlocksAreSplit) {
  ASSERT_TRUE(txTradut::LoadRules(Write("(A)=1\n(B)=2\n(A)=3\n(B)=4\n(A)=5\n")));
  const auto a = Chain('A');
  const auto b = Chain('B');
  ASSERT_EQ(a.size(), 3u);
  ASSERT_EQ(b.size(), 2u);
  // Joining the phonemes checks the order as well as the membership: "135" is file order, while a
  // chain built by adding at the head would read "531".
  EXPECT_EQ(a[0]->phonemes + a[1]->phonemes + a[2]->phonemes, "135");
  EXPECT_EQ(b[0]->phonemes + b[1]->phonemes, "24");
}

TEST_F(Loader, ReloadingReplacesTheRulesAndClearsTheExceptions) {
  ASSERT_TRUE(txTradut::LoadExceptions(Write("casa=kaza\n")));
  ASSERT_EQ(txTradut::ExceptionCount(), 1u);
  // LoadRules empties the exceptions too, so a caller that needs both files has to load the rules
  // first.
  ASSERT_TRUE(txTradut::LoadRules(Write("(A)=1\n")));
  EXPECT_EQ(txTradut::ExceptionCount(), 0u);
  ASSERT_TRUE(txTradut::LoadRules(Write("(A)=2\n")));
  ASSERT_EQ(Chain('A').size(), 1u);
  EXPECT_EQ(Chain('A')[0]->phonemes, "2");
}

TEST_F(Loader, MissingFilesAreRefused) {
  EXPECT_FALSE(txTradut::LoadRules("/nonexistent/regras.rgr"));
  EXPECT_FALSE(txTradut::LoadExceptions("/nonexistent/portug.exc"));
}

struct ExcCase {
  const char* line;
  const char* palavra;
  const char* alias;
};

TEST_F(Loader, CutsExceptionLines) {
  // The first "=" ends the word, so "a=b=c" keeps "b=c" as its replacement. A line without "="
  // leaves a "|" at the end of its word.
  const ExcCase cases[] = {
      {"ele=Ele", "ele", "Ele"},
      {"ele=Ele|stressed first letter", "ele", "Ele"},
      {"hm=", "hm", ""},                    // silent word
      {"semigual", "semigual|", ""},        // no "=": can never match
      {"a=b=c", "a", "b=c"},
      {"x=y\r", "x", "y"},                  // a CR-LF line end is no part of the entry
  };
  for (const ExcCase& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(txTradut::LoadExceptions(Write(std::string(c.line) + "\n")));
    ASSERT_EQ(txTradut::ExceptionCount(), 1u);
    // Entries are counted from 1, so the only entry of the file is number 1.
    EXPECT_EQ(txTradut::ExceptionEntry(1).palavra, c.palavra);
    EXPECT_EQ(txTradut::ExceptionEntry(1).alias, c.alias);
  }
}

TEST_F(Loader, SkipsEmptyExceptionLinesAndSortsByBytes) {
  ASSERT_TRUE(txTradut::LoadExceptions(Write("zeta=1\n\nalfa=2\n\n\xE1gil=3\nalfa'=4\nAlfa=5\n")));
  ASSERT_EQ(txTradut::ExceptionCount(), 5u);
  // Bytes compare as unsigned values: "A" (0x41) comes before "a" (0x61), "alfa" before its longer
  // form "alfa'", and 0xE1 after every ASCII letter.
  const char* want[] = {"Alfa", "alfa", "alfa'", "zeta", "\xE1gil"};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(txTradut::ExceptionEntry(i + 1).palavra, want[i]);
}

TEST_F(Loader, ReadsAtMost15000Exceptions) {
  std::string text;
  // The numbers run down from w20000 to w1, so the entries arrive out of order and the loader has
  // to sort them. No word occurs twice, which lets the comparison below be strict.
  for (int i = 0; i < 20000; ++i) text += "w" + std::to_string(20000 - i) + "=r\n";
  ASSERT_TRUE(txTradut::LoadExceptions(Write(text)));
  ASSERT_EQ(txTradut::ExceptionCount(), 15000u);
  for (std::size_t i = 1; i < 15000; ++i)
    ASSERT_LT(txTradut::ExceptionEntry(i).palavra, txTradut::ExceptionEntry(i + 1).palavra);
}

TEST_F(Loader, CutsLongLinesAt255Characters) {
  const std::string word(300, 'a');
  ASSERT_TRUE(txTradut::LoadExceptions(Write(word + "=x\nb=y\n")));
  // The cut falls before the "=", so the first entry has no replacement and ends in "|". A count
  // of 2 shows that the rest of the long line is dropped and not read as a further entry.
  ASSERT_EQ(txTradut::ExceptionCount(), 2u);
  EXPECT_EQ(txTradut::ExceptionEntry(1).palavra, std::string(255, 'a') + "|");
  EXPECT_EQ(txTradut::ExceptionEntry(2).alias, "y");
  ASSERT_TRUE(txTradut::LoadRules(Write(std::string(260, 'x') + "(A)=a\n(B)=b\n")));
  EXPECT_EQ(txTradut::RuleChain('A'), nullptr);  // its "(" lay beyond the cut
  EXPECT_NE(txTradut::RuleChain('B'), nullptr);
}

TEST_F(Loader, BinaryGarbageLoadsWithoutHarm) {
  std::string junk;
  // 7919 is odd, so each run of 256 steps yields every byte value once; the junk therefore holds
  // zero bytes, line ends and separators, 16 of each value.
  for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
  EXPECT_TRUE(txTradut::LoadRules(Write(junk)));
  EXPECT_TRUE(txTradut::LoadExceptions(Write(junk)));
  EXPECT_LE(txTradut::ExceptionCount(), 15000u);
  std::string out;
  // The junk is also translated with the rules and exceptions just made from it, so odd entries
  // are used and not merely stored.
  txTradut::TranslateToPhonemes(junk, out);
  EXPECT_FALSE(out.empty());
}

TEST_F(Loader, FreeTranslatorEmptiesTheChainsAndKeepsTheExceptions) {
  ASSERT_TRUE(txTradut::LoadRules(Write("(A)=a\n(B)=b\n")));
  ASSERT_TRUE(txTradut::LoadExceptions(Write("x=y\n")));
  txTradut::FreeTranslator();
  EXPECT_EQ(txTradut::RuleChain('A'), nullptr);
  EXPECT_EQ(txTradut::RuleChain('B'), nullptr);
  // Unlike LoadRules, FreeTranslator leaves the exceptions in place.
  EXPECT_EQ(txTradut::ExceptionCount(), 1u);
}

}  // namespace
