// The database builder as a whole: the prosody file's pitch, the diphone list,
// the natural pitch, two builds giving the same bytes, and the database the
// build made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "build.h"
#include "mbrola/diphone_db.h"

namespace {

const std::filesystem::path kSourceData =
    std::filesystem::path(KELBRIS_SOURCE_DIR) / "data/marelatts";
const std::filesystem::path kBuiltData = std::filesystem::path(KELBRIS_BUILD_DIR) / "share/talixa/marelatts";

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(MarelabuildBuild, TheProsodyFileTakesTheDatabasesPitch) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"[PROSÓDIA]\nHERTZ=89\nTABHERTZ=1,2\n", "[PROSÓDIA]\nHERTZ=93\nTABHERTZ=1,2\n"},
      {"; HERTZ=89 in a comment\r\n  hertz=230\r\n", "; HERTZ=89 in a comment\r\n  HERTZ=93\r\n"},
      {"HERTZ=7", "HERTZ=93"},
      {"no pitch here\n", "no pitch here\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(marelabuild::WithHertz(c.in, 93), c.out) << c.in;
}

TEST(MarelabuildBuild, TheListNamesEachDiphoneAndTheNaturalPitchIsTheMarksMeanPeriod) {
  mbrola_db::Database db;
  db.diphones.push_back({"_", "a", 0, {0, 0, 0, 0}, {}});
  // Marks 180 and 180 samples apart, then 400 across a gap (not a period).
  db.diphones.push_back({"a", "r2", 0, std::vector<std::int16_t>(1200), {10, 190, 370, 770}});
  db.diphones.push_back({"i", "a", 0, std::vector<std::int16_t>(1200), {0, 160}});
  EXPECT_EQ(marelabuild::DiphoneList(db), "_-a\na-r2\ni-a\n");
  EXPECT_EQ(marelabuild::NaturalPitch(db, 180), 16000u * 3 / (180 + 180 + 160));  // 92.3 -> 92
  EXPECT_EQ(marelabuild::NaturalPitch(mbrola_db::Database{}, 180), 0u);
}

// The builder as the build runs it, twice on a small list of pairs, each run in
// its own process (espeak-ng cannot be started twice in one).
TEST(MarelabuildBuild, TwoBuildsGiveTheSameBytes) {
  const std::filesystem::path tool = std::filesystem::path(KELBRIS_BUILD_DIR) / "bin/marelabuild";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "build the marelabuild target first";
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "marelabuild";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "data");
  for (const char* name : {"phonemes.tsv", "portug.pro"})
    std::filesystem::copy_file(kSourceData / name, dir / "data" / name, std::filesystem::copy_options::overwrite_existing);
  std::ofstream(dir / "data/pairs.txt") << "k a\na z\nz a\nl t\nan w\nr2 _\n";
  for (const char* out : {"one", "two"}) {
    const std::string command = tool.string() + " " + (dir / "data").string() + " " + (dir / out).string() + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  for (const char* name : {"br4", "portug.dfn", "portug.pro"}) {
    EXPECT_EQ(Bytes(dir / "one" / name), Bytes(dir / "two" / name)) << name;
    EXPECT_FALSE(Bytes(dir / "one" / name).empty()) << name;
  }
  mbrola_db::Database db;
  std::string why;
  ASSERT_TRUE(mbrola_db::ReadDatabase((dir / "one/br4").string(), db, why)) << why;
  EXPECT_GE(mbrola_db::FindDiphone(db, "l", "t"), 0);
  EXPECT_GE(mbrola_db::FindDiphone(db, "y", "z"), 0);  // a filler's pair
}

// The database the build made, its list and its prosody file.
TEST(MarelabuildBuild, TheBuiltDatabaseHoldsItsListWithBoundariesMarksAndItsPitch) {
  mbrola_db::Database db;
  std::string why;
  if (!std::filesystem::exists(kBuiltData / "br4")) GTEST_SKIP() << "build the marela-voice target first";
  ASSERT_TRUE(mbrola_db::ReadDatabase((kBuiltData / "br4").string(), db, why)) << why;
  EXPECT_EQ(db.phoneme_set, "marela-br");
  EXPECT_EQ(db.sample_rate, 16000u);
  EXPECT_GE(db.natural_pitch, 80u);
  EXPECT_LE(db.natural_pitch, 100u);
  EXPECT_NE(Bytes(kBuiltData / "portug.pro").find("\nHERTZ=" + std::to_string(db.natural_pitch) + "\n"),
            std::string::npos);

  std::ifstream list(kBuiltData / "portug.dfn");
  std::size_t listed = 0;
  for (std::string line; std::getline(list, line); ++listed) {
    const std::size_t dash = line.find('-', 1);
    ASSERT_NE(dash, std::string::npos) << line;
    EXPECT_GE(mbrola_db::FindDiphone(db, line.substr(0, dash), line.substr(dash + 1)), 0) << line;
  }
  EXPECT_EQ(listed, db.diphones.size());

  // A unit with a vowel is voiced: it has marks, and marks are a period apart
  // (within the 15 % a mark is looked for in) except across an unvoiced gap.
  const double period = 16000.0 / db.natural_pitch;
  const std::set<std::string> vowels{"a", "e", "eh", "i", "o", "oh", "u", "an", "en", "in", "on", "un"};
  long gaps = 0, periods = 0;
  for (const auto& d : db.diphones) {
    const std::string name = d.first + "-" + d.second;
    EXPECT_GT(d.boundary, 0u) << name;
    EXPECT_LT(d.boundary, d.samples.size()) << name;
    if (vowels.count(d.first) || vowels.count(d.second)) {
      EXPECT_GE(d.marks.size(), 3u) << name;
    }
    for (std::size_t k = 1; k < d.marks.size(); ++k, ++gaps)
      periods += std::abs(d.marks[k] - d.marks[k - 1] - period) <= 0.15 * period;
    if (d.first == "_" && d.second == "_") {
      EXPECT_TRUE(d.marks.empty());
    }
  }
  EXPECT_GT(periods, gaps * 95 / 100);
}

}  // namespace
