// The Brazilian Portuguese rules and exceptions as installed in the build tree,
// checked word by word against golden_pt_br.txt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cp1252.h"
#include "synth/txtradut.h"

namespace {

const std::string kDataDir = std::string(KELBRIS_BUILD_DIR) + "/share/talixa/som/difones/";

TEST(PortugueseRules, GoldenWords) {
  txTradut::ResetTranslatorForTests();
  ASSERT_TRUE(txTradut::LoadRules(kDataDir + "regras.rgr"));
  ASSERT_TRUE(txTradut::LoadExceptions(kDataDir + "portug.exc"));
  const auto golden = std::filesystem::path(__FILE__).parent_path() / "golden_pt_br.txt";
  std::ifstream in(golden);
  ASSERT_TRUE(in) << golden;
  std::string line, out;
  int cases = 0;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << "line " << n;
    const std::string word = line.substr(0, tab);
    txTradut::TranslateToPhonemes(platform::Utf8ToCp1252(word), out);
    EXPECT_EQ(out, line.substr(tab + 1)) << word << " (line " << n << ")";
    ++cases;
  }
  EXPECT_GT(cases, 0);
  txTradut::ResetTranslatorForTests();
}

// Every rule of the installed file loads into the chain of its first character,
// and no line is lost to a missing group.
TEST(PortugueseRules, EveryLineIsARule) {
  txTradut::ResetTranslatorForTests();
  ASSERT_TRUE(txTradut::LoadRules(kDataDir + "regras.rgr"));
  std::ifstream in(kDataDir + "regras.rgr");
  int lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  int rules = 0;
  for (int c = txTradut::kFirstChainChar; c < txTradut::kFirstChainChar + txTradut::kChainCount; ++c) {
    for (const txTradut::Rule* r = txTradut::RuleChain(static_cast<unsigned char>(c)); r; r = r->next) {
      EXPECT_EQ(static_cast<unsigned char>(r->group[0]), c);
      ++rules;
    }
  }
  EXPECT_EQ(rules, lines);
  txTradut::ResetTranslatorForTests();
}

}  // namespace
