// Reading the voice's tables: the unit inventory expands onsets over vowels, and
// malformed lines are reported with the file and line.
#include "inventory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace voicebuild {
namespace {

// Each test gets its own fixture object, so paths_ starts empty and TearDown unlinks just the
// files that this test wrote, even when an assertion ended it early.
class TableFile : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const std::string& p : paths_) unlink(p.c_str());
  }
  std::string Write(const std::string& text) {
    char tmpl[] = "/tmp/kelbris-voice-table-XXXXXX";
    // mkstemp creates the file and replaces the X's in place, so tmpl must be a writable array.
    // The file is then reopened by name, and the temporary stream closes at the end of its
    // statement, so the text is on disk before a reader gets the path.
    const int fd = mkstemp(tmpl);
    close(fd);
    std::ofstream(tmpl, std::ios::binary) << text;
    paths_.push_back(tmpl);
    return tmpl;
  }

 private:
  std::vector<std::string> paths_;
};

std::vector<std::string> Names(const std::vector<UnitSource>& units) {
  std::vector<std::string> out;
  for (const UnitSource& u : units) out.push_back(u.name);
  return out;
}

TEST_F(TableFile, OnsetsGoBeforeTheirVowels) {
  const std::string path = Write(
      "# comment\n\nvowel a a\nvowel iTIL i~\n"
      "onset k k stop\nonset t t stop except=iTIL\nonset tch tS stop only=iTIL\n"
      "unit NN N\nunit AY aI voiced\n");
  std::vector<UnitSource> units;
  std::string why;
  ASSERT_TRUE(ReadUnitTable(path, units, why)) << why;
  // Table order is kept: the bare vowels, then each onset over the vowels in turn, then the plain
  // units. k takes both vowels, t skips iTIL and tch takes it alone, which gives $KA, $KITIL, $TA
  // and $TCHITIL.
  EXPECT_EQ(Names(units), (std::vector<std::string>{"$A", "$ITIL", "$KA", "$KITIL", "$TA", "$TCHITIL", "$NN", "$AY"}));
  const auto kitil = std::find_if(units.begin(), units.end(), [](const UnitSource& u) { return u.name == "$KITIL"; });
  EXPECT_EQ(kitil->phonemes, "ki~");
  EXPECT_TRUE(kitil->stop);
  EXPECT_TRUE(kitil->voiced);
  EXPECT_FALSE(units[6].voiced);  // $NN: a consonant alone
  EXPECT_TRUE(units[7].voiced);
}

TEST_F(TableFile, MalformedUnitTables) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"vowel a\n", "a phoneme string"},
      {"vowel a a\nonset k k loud\n", "unknown option loud"},
      {"syllable ka ka\n", "unknown kind syllable"},
      {"vowel eCIRC e\nonset rrr x\n", "longer than 8"},  // $RRRECIRC
  };
  // The reason is looked for inside the message, which may say more around it. The last case
  // counts the whole name: $ plus RRR plus ECIRC is 9 characters.
  for (const Case& c : cases) {
    std::vector<UnitSource> units;
    std::string why;
    EXPECT_FALSE(ReadUnitTable(Write(c.text), units, why)) << c.text;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  std::vector<UnitSource> units;
  std::string why;
  EXPECT_FALSE(ReadUnitTable("/nonexistent/phonemes.tsv", units, why));
}

TEST_F(TableFile, RecordingTables) {
  std::vector<RecordingSource> out;
  std::string why;
  ASSERT_TRUE(ReadRecordingTable(Write("# names\n65\tá\n044\tvírgula\n"), true, out, why)) << why;
  // The second table is appended to the first, two rows each. With false the names are kept as
  // written.
  ASSERT_TRUE(ReadRecordingTable(Write("_um\tum\n_e\t[[i]]\n"), false, out, why)) << why;
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].name, "_65");
  EXPECT_EQ(out[1].name, "_44");  // leading zeros dropped, as the player names it
  EXPECT_EQ(out[1].text, "vírgula");
  EXPECT_EQ(out[3].text, "[[i]]");
  // In turn: a code above 255, a code with a letter, a space for the tab, no code, and no text.
  for (const char* bad : {"256\tnada\n", "6a\tnada\n", "65 a\n", "\tnada\n", "65\t\n"}) {
    std::vector<RecordingSource> o;
    EXPECT_FALSE(ReadRecordingTable(Write(bad), true, o, why)) << bad;
  }
}

}  // namespace
}  // namespace voicebuild
