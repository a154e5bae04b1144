// The diphone set's files as the builder writes them, read back by the player's
// own index parser and halving search.
#include "unit_index.h"

#include <gtest/gtest.h>

#include <string_view>

#include "synth/txinter.h"

namespace voicebuild {
namespace {

// Fills a unit with one repeated value, so that its samples can be recognised wherever they end
// up.
std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t v) { return std::vector<std::uint8_t>(n, v); }

TEST(BuildDiphoneSet, WritesSortedRecordsThePlayerFinds) {
  // Given out of order; "$KA" must sort before its extension "$KACIRC" and "$K" before both.
  std::vector<Unit> units = {{"$KACIRC", Bytes(3, 1)}, {"$A", Bytes(5, 2)},     {"$KA", Bytes(7, 3)},
                             {"$K", Bytes(2, 4)},      {"$ZOTIL", Bytes(1, 5)}, {"$NN", Bytes(4, 6)}};
  std::vector<std::uint8_t> index, samples;
  std::string why;
  ASSERT_TRUE(BuildDiphoneSet(units, index, samples, why)) << why;
  // Each index record takes 15 bytes, so six units give 90. The sample file is the bare units end
  // to end: 3 + 5 + 7 + 2 + 1 + 4 = 22.
  ASSERT_EQ(index.size(), units.size() * 15);
  ASSERT_EQ(samples.size(), 22u);
  const auto records = txinter::ParseIndex(std::string_view(reinterpret_cast<const char*>(index.data()), index.size()));
  ASSERT_EQ(records.size(), units.size());
  // The halving search depends on this order; strictly less also rules out a repeated name.
  for (std::size_t i = 1; i < records.size(); ++i) EXPECT_LT(records[i - 1].name, records[i].name);
  for (const Unit& u : units) {
    const long at = txinter::FindIndexRecord(records, u.name);
    ASSERT_GE(at, 0) << u.name;
    const auto& r = records[static_cast<std::size_t>(at)];
    EXPECT_EQ(r.length, u.samples.size());
    ASSERT_LE(r.offset + r.length, samples.size());
    // The six units have different fill values, so an offset that is off by even one sample runs
    // into a neighbour's value or past the end.
    for (std::size_t k = 0; k < r.length; ++k) ASSERT_EQ(samples[r.offset + k], u.samples[0]) << u.name;
  }
  // $ZZ sorts after the last record, $ZOTIL, so the search has to give up at the upper end.
  EXPECT_EQ(txinter::FindIndexRecord(records, "$ZZ"), -1);
}

TEST(BuildDiphoneSet, RefusesWhatTheIndexCannotHold) {
  struct Case {
    std::vector<Unit> units;
    const char* reason;
  } cases[] = {
      {{{"$ABCDEFGH", Bytes(1, 1)}}, "name of 9 characters"},
      {{{"", Bytes(1, 1)}}, "empty name"},
      {{{"$KA", Bytes(1, 1)}, {"$KA", Bytes(2, 1)}}, "the same name twice"},
      {{{"$KA", Bytes(65536, 1)}}, "longer than a 16-bit length"},
  };
  // The first and last cases are one past a limit: 9 characters against 8, and 65536 samples
  // against the 65535 that 16 bits can hold.
  for (const Case& c : cases) {
    std::vector<std::uint8_t> index, samples;
    std::string why;
    EXPECT_FALSE(BuildDiphoneSet(c.units, index, samples, why)) << c.reason;
    EXPECT_FALSE(why.empty()) << c.reason;
  }
  std::vector<std::uint8_t> index, samples;
  std::string why;
  // Name and length both sit exactly on their limits, 8 characters and 65535 samples, and must
  // still be accepted.
  EXPECT_TRUE(BuildDiphoneSet({{"$ABCDEFG", Bytes(65535, 1)}}, index, samples, why)) << why;
}

}  // namespace
}  // namespace voicebuild
