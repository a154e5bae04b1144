// The database builder's inventory: how each phoneme is said, which diphones are
// recorded, and the carriers that say them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "inventory.h"

namespace {

// Follows the builder's planning from the phoneme table to the text that espeak is given. The
// table is read into an inventory, requested pairs are checked against it, the set of diphones is
// widened with pauses and fillers, and a pair is turned into a carrier. The inventory comes from
// the real source data, so a change to that table can fail these tests.
const std::filesystem::path kSourceData =
    std::filesystem::path(KELBRIS_SOURCE_DIR) / "data/marelatts";

// A failed read is reported with EXPECT, because ASSERT cannot be used in a function that returns
// a value. The caller then goes on with whatever was read.
std::vector<marelabuild::Phoneme> Inventory() {
  std::vector<marelabuild::Phoneme> inventory;
  std::string why;
  EXPECT_TRUE(marelabuild::ReadInventory((kSourceData / "phonemes.tsv").string(), inventory, why)) << why;
  return inventory;
}

TEST(MarelabuildInventory, EveryPhonemeOfTheVoiceIsSaidByTheSpeaker) {
  const auto inventory = Inventory();
  // Adding or removing a phoneme in the table means changing this number too.
  EXPECT_EQ(inventory.size(), 38u);
  ASSERT_NE(marelabuild::FindPhoneme(inventory, "nh"), nullptr);
  EXPECT_EQ(marelabuild::FindPhoneme(inventory, "nh")->espeak, "n^");
  EXPECT_TRUE(marelabuild::IsStop(*marelabuild::FindPhoneme(inventory, "ch")));
  EXPECT_TRUE(marelabuild::IsVowel(*marelabuild::FindPhoneme(inventory, "an")));
  EXPECT_EQ(marelabuild::FindPhoneme(inventory, "zz"), nullptr);

  // A name the builder cannot say is refused with its line.
  const std::string path = ::testing::TempDir() + "/phonemes-unknown.tsv";
  std::ofstream(path) << "name\texample\n_\t-\ny\tpai\nq9\tnada\n";
  std::vector<marelabuild::Phoneme> other;
  std::string why;
  EXPECT_FALSE(marelabuild::ReadInventory(path, other, why));
  EXPECT_NE(why.find(":4:"), std::string::npos) << why;
  EXPECT_FALSE(marelabuild::ReadInventory(path + ".missing", other, why));
}

TEST(MarelabuildInventory, PairsAreReadInBothFormsAndCheckedAgainstTheInventory) {
  const auto inventory = Inventory();
  const std::string path = ::testing::TempDir() + "/pairs.txt";
  // Comments and blank lines are skipped, names may be parted by a space, a tab or a hyphen, and
  // blanks around a pair are ignored.
  std::ofstream(path) << "# comment\n\na b\nr2-_\n  nh\tlh  \n";
  std::vector<marelabuild::Pair> pairs;
  std::string why;
  ASSERT_TRUE(marelabuild::ReadPairs(path, inventory, pairs, why)) << why;
  EXPECT_EQ(pairs, (std::vector<marelabuild::Pair>{{"a", "b"}, {"r2", "_"}, {"nh", "lh"}}));
  std::ofstream(path) << "a b\na qq\n";
  pairs.clear();
  EXPECT_FALSE(marelabuild::ReadPairs(path, inventory, pairs, why));
  // Only the second line names an unknown phoneme, so the message has to point there.
  EXPECT_NE(why.find(":2:"), std::string::npos) << why;
}

TEST(MarelabuildInventory, EveryFillerTheProsodyMayInsertIsRecorded) {
  const auto inventory = Inventory();
  // The pair a-t is asked for twice, to show that a repeated request is stored once.
  const auto chosen = marelabuild::SelectDiphones(inventory, {{"a", "t"}, {"t", "a"}, {"a", "t"}});
  // The order is checked first because the binary search in the helper below depends on it.
  EXPECT_TRUE(std::is_sorted(chosen.begin(), chosen.end()));
  EXPECT_EQ(std::adjacent_find(chosen.begin(), chosen.end()), chosen.end());
  auto has = [&chosen](const std::string& a, const std::string& b) {
    return std::binary_search(chosen.begin(), chosen.end(), marelabuild::Pair{a, b});
  };
  EXPECT_TRUE(has("a", "t") && has("t", "a"));
  // Neither requested nor a filler, so the selection does not simply take every combination.
  EXPECT_FALSE(has("t", "t"));
  // Each phoneme needs a pause before it, a pause after it and a "y" before it. The pause is in
  // the inventory too, so this includes "_-_".
  for (const auto& p : inventory) {
    EXPECT_TRUE(has("_", p.name)) << p.name;
    EXPECT_TRUE(has(p.name, "_")) << p.name;
    EXPECT_TRUE(has("y", p.name)) << p.name;
  }
}

TEST(MarelabuildInventory, CarriersFrameThePairWithPausesAndVowels) {
  const auto inventory = Inventory();
  // The index counts the phonemes between the bars from 0, with the leading pause as 0. In _, a,
  // t, a, _ the pair a-t starts at 1 and t-a at 2, so one text serves both.
  struct Case {
    const char* first;
    const char* second;
    const char* text;
    std::size_t index;
  } cases[] = {
      {"a", "t", "[[_:|'a|t|'a|_:]]", 1},        // a vowel begins, a consonant is followed by "a"
      {"t", "a", "[[_:|'a|t|'a|_:]]", 2},        // a consonant is said after "a"
      {"_", "nh", "[[_:|n^|'a|_:]]", 0},         // the leading pause is the first phoneme
      {"lh", "_", "[[_:|'a|l^|_:]]", 2},         // the trailing pause the second
      {"_", "_", "[[_:|_:]]", 0},
      {"a", "r2", "[[_:|'a|r|_:]]", 1},          // a coda ends the word
      {"en", "y", "[[_:|'e~|j|'a|_:]]", 1},
      {"ch", "i", "[[_:|'a|tS|'i|_:]]", 2},
  };
  for (const auto& c : cases) {
    const auto carrier = marelabuild::MakeCarrier(inventory, *marelabuild::FindPhoneme(inventory, c.first),
                                                  *marelabuild::FindPhoneme(inventory, c.second));
    EXPECT_EQ(carrier.text, c.text) << c.first << "-" << c.second;
    EXPECT_EQ(carrier.first, c.index) << c.first << "-" << c.second;
    ASSERT_EQ(carrier.what.size(), carrier.espeak.size());
    // The pair has to sit at the index and the place after it, which is how the recorded sound is
    // matched to its two phonemes.
    EXPECT_EQ(carrier.what[carrier.first]->name, c.first);
    EXPECT_EQ(carrier.what[carrier.first + 1]->name, c.second);
  }
}

}  // namespace
