// The zip package: parts found by name whatever the case, among many entries,
// and the bytes a deck may read as a whole.
#include "presentation/package.h"

#include <gtest/gtest.h>

#include "presentation/deck_fixture.h"

namespace {

using presentation::detail::Package;
using presentation_test::TempDir;
using presentation_test::WriteZip;

TEST(Package, PartsFoundWhateverTheCaseAmongManyEntries) {
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> parts;
  for (int i = 0; i < 3000; ++i) parts.emplace_back("junk/" + std::to_string(i), "");
  parts.emplace_back("ppt/Slides/Slide1.xml", "first");
  parts.emplace_back("PPT/slides/slide1.XML", "second");  // the same name but for case: the first wins
  WriteZip(dir.File("many.zip"), parts);
  const Package package(dir.File("many.zip"), {});
  EXPECT_TRUE(package.Has("ppt/slides/slide1.xml"));
  EXPECT_EQ(package.Read("PPT/SLIDES/SLIDE1.XML"), std::optional<std::string>("first"));
  EXPECT_EQ(package.Read("junk/2999"), std::optional<std::string>(""));
  EXPECT_FALSE(package.Has("junk/3000"));
  EXPECT_EQ(package.Read("junk/3000"), std::nullopt);
}

TEST(Package, PartsReadCountAgainstTheDeck) {
  TempDir dir;
  WriteZip(dir.File("parts.zip"), {{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}});
  presentation::ReadLimits limits;
  limits.max_read_bytes = 1000;
  const Package package(dir.File("parts.zip"), limits);
  EXPECT_EQ(package.Read("a")->size(), 600u);
  try {
    package.Read("b");
    ADD_FAILURE() << "read past the deck's allowance";
  } catch (const presentation::OpenError& e) {
    EXPECT_EQ(e.reason(), presentation::OpenFailure::kTooLarge);
  }
}

}  // namespace
