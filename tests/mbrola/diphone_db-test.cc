// The diphone database file: what is written is read back, in one order and
// byte for byte the same for the same units; damaged or foreign files are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "mbrola/diphone_db.h"

namespace {

// Writes small databases to a scratch folder, reads them back and compares the parsed fields or
// the raw bytes. Small() gives a valid database, and the tests reorder it, repeat one of its units
// or damage its written bytes before reading. Bytes and Put carry raw contents between memory and
// disk. A file that cannot be opened reads as an empty string, so the writes are asserted before
// any bytes are compared.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read at once. Earlier contents are replaced.
void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The units are out of stored order on purpose and cover the limits: the lowest and highest 16-bit
// samples, a unit without marks, and a boundary equal to the sample count (1 of 1), which is still
// valid.
mbrola_db::Database Small() {
  mbrola_db::Database db;
  db.phoneme_set = "marela-br";
  db.natural_pitch = 89;
  db.diphones.push_back({"a", "b", 3, {1, -2, 3, -32768, 32767}, {0, 2}});
  db.diphones.push_back({"_", "a", 0, {0, 0}, {}});
  db.diphones.push_back({"A", "_", 1, {5}, {0}});  // sorts by lower-case names
  return db;
}

class DiphoneDb : public ::testing::Test {
 protected:
  std::string dir_ = ::testing::TempDir() + "/diphone-db";
  void SetUp() override { std::filesystem::create_directories(dir_); }
};

TEST_F(DiphoneDb, WhatIsWrittenIsReadBackSortedAndTheSameBytesTwice) {
  ASSERT_TRUE(mbrola_db::WriteDatabase(dir_ + "/one", Small()));
  mbrola_db::Database other = Small();
  // The same units in another order have to give the same file, so the order comes from the writer
  // and not from the caller.
  std::swap(other.diphones[0], other.diphones[2]);
  ASSERT_TRUE(mbrola_db::WriteDatabase(dir_ + "/two", other));
  EXPECT_EQ(Bytes(dir_ + "/one"), Bytes(dir_ + "/two"));
  EXPECT_TRUE(mbrola_db::IsOurFormat(dir_ + "/one"));

  mbrola_db::Database db;
  std::string error;
  ASSERT_TRUE(mbrola_db::ReadDatabase(dir_ + "/one", db, error)) << error;
  EXPECT_EQ(db.phoneme_set, "marela-br");
  // Small() sets no rate, so this value comes from the database code itself.
  EXPECT_EQ(db.sample_rate, 16000u);
  EXPECT_EQ(db.natural_pitch, 89u);
  ASSERT_EQ(db.diphones.size(), 3u);
  // Compared as raw bytes, "A" would come before "_". In lower case "_" comes before "a", so the
  // pause unit is first.
  EXPECT_EQ(db.diphones[0].first + "-" + db.diphones[0].second, "_-a");
  EXPECT_EQ(db.diphones[1].first + "-" + db.diphones[1].second, "A-_");  // "_" before "b"
  EXPECT_EQ(db.diphones[2].first + "-" + db.diphones[2].second, "a-b");
  EXPECT_EQ(db.diphones[2].samples, (std::vector<std::int16_t>{1, -2, 3, -32768, 32767}));
  EXPECT_EQ(db.diphones[2].marks, (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(db.diphones[2].boundary, 3u);
  // Lookup ignores case and returns the index in the sorted list, or -1 if there is none. The
  // order of the names counts: a-b is stored, b-a is not.
  EXPECT_EQ(mbrola_db::FindDiphone(db, "A", "B"), 2);
  EXPECT_EQ(mbrola_db::FindDiphone(db, "a", "_"), 1);
  EXPECT_EQ(mbrola_db::FindDiphone(db, "b", "a"), -1);
}

TEST_F(DiphoneDb, ForeignDamagedOrCutFilesAreRefused) {
  ASSERT_TRUE(mbrola_db::WriteDatabase(dir_ + "/good", Small()));
  const std::string good = Bytes(dir_ + "/good");
  std::string flipped = good;
  // A single changed bit in the middle of the file has to be enough for a refusal.
  flipped[good.size() / 2] ^= 0x40;
  // The foreign header is given its length, 15 letters and 4 zeros, because a plain string would
  // end at the first zero.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"foreign", std::string("MBROLA database\0\0\0\0", 19) + std::string(200, 'x')},
      {"cut", good.substr(0, good.size() - 9)},
      {"flipped", flipped},
      {"magic only", good.substr(0, 8)},
  };
  for (const auto& c : cases) {
    Put(dir_ + "/bad", c.bytes);
    // New in each round, so that a message or a unit from an earlier case cannot affect the
    // checks.
    mbrola_db::Database db;
    std::string error;
    EXPECT_FALSE(mbrola_db::ReadDatabase(dir_ + "/bad", db, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_TRUE(db.diphones.empty()) << c.name;
  }
  mbrola_db::Database db;
  std::string error;
  EXPECT_FALSE(mbrola_db::ReadDatabase(dir_ + "/none", db, error));
  EXPECT_FALSE(mbrola_db::IsOurFormat(dir_ + "/none"));
}

TEST_F(DiphoneDb, UnitsThatBreakTheFormatAreNotWritten) {
  // Each case breaks one rule. With two samples the valid marks are 0 and 1, so mark 2 is outside,
  // equal marks do not count as increasing, and a name of nine letters is already too long.
  const struct {
    const char* name;
    mbrola_db::Diphone diphone;
  } cases[] = {
      {"mark outside", {"a", "b", 0, {1, 2}, {2}}},
      {"marks not increasing", {"a", "b", 0, {1, 2, 3}, {1, 1}}},
      {"boundary outside", {"a", "b", 4, {1, 2}, {}}},
      {"empty name", {"", "b", 0, {1}, {}}},
      {"long name", {"abcdefghi", "b", 0, {1}, {}}},
  };
  for (const auto& c : cases) {
    mbrola_db::Database db;
    db.diphones.push_back(c.diphone);
    EXPECT_FALSE(mbrola_db::WriteDatabase(dir_ + "/bad", db)) << c.name;
  }
  mbrola_db::Database twice = Small();
  twice.diphones.push_back(twice.diphones[0]);
  EXPECT_FALSE(mbrola_db::WriteDatabase(dir_ + "/twice", twice)) << "a pair stored twice";
}

}  // namespace
