// The binding of the MBROLA library: which libraries are tried, all entry points
// or none.
#include "engines/marela/mbrola.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "marela/marela_fixture.h"

namespace {

using marela_test::MarelaFixture;
namespace fs = std::filesystem;

class MbrolaBindingTest : public MarelaFixture {
 protected:
  void TearDown() override {
    mbrola::UnbindMbrola();
    platform::SetExecutableDirectoryForTests("");
    MarelaFixture::TearDown();
  }
};

TEST_F(MbrolaBindingTest, BindsEveryEntryPointOfAWholeLibrary) {
  ASSERT_TRUE(mbrola::BindMbrola(FAKE_MBROLA_LIBRARY)) << mbrola::BindError();
  EXPECT_TRUE(mbrola::MbrolaBound());
  EXPECT_EQ(mbrola::BoundLibrary(), FAKE_MBROLA_LIBRARY);
  EXPECT_EQ(mbrola::ResetMbr(), 1);
  EXPECT_EQ(fake.Calls("reset_MBR"), 1);
  mbrola::UnbindMbrola();
  EXPECT_FALSE(mbrola::MbrolaBound());
  EXPECT_EQ(mbrola::BoundLibrary(), "");
}

TEST_F(MbrolaBindingTest, TheEntryPointsInTheirOrder) {
  EXPECT_STREQ(mbrola::kEntryPointNames[0], "init_MBR");
  EXPECT_STREQ(mbrola::kEntryPointNames[10], "setNoError_MBR");
  EXPECT_STREQ(mbrola::kEntryPointNames[22], "appendf0_Phone");
}

TEST_F(MbrolaBindingTest, ALibraryThatDoesNotLoadIsNotBound) {
  ASSERT_TRUE(mbrola::BindMbrola(FAKE_MBROLA_LIBRARY));
  EXPECT_FALSE(mbrola::BindMbrola((root / "nao-existe.so").string()));
  EXPECT_FALSE(mbrola::MbrolaBound());
  EXPECT_NE(mbrola::BindError(), "");
  EXPECT_FALSE(mbrola::BindMbrola(""));
}

TEST_F(MbrolaBindingTest, ALibraryLackingAnEntryPointIsReleased) {
  EXPECT_FALSE(mbrola::BindMbrola(FAKE_MBROLA_PARTIAL_LIBRARY));
  EXPECT_FALSE(mbrola::MbrolaBound());
  EXPECT_NE(mbrola::BindError().find("appendf0_Phone"), std::string::npos) << mbrola::BindError();
  // Nobody holds the library any more.
  EXPECT_EQ(dlopen(FAKE_MBROLA_PARTIAL_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(MbrolaBindingTest, CandidatesOfTheSetting) {
  EXPECT_EQ(mbrola::LibraryCandidates("/opt/x/libmbrola.so"), std::vector<std::string>{"/opt/x/libmbrola.so"});
  // Empty: an installed MBROLA library first, then ours, next to the program and
  // by its name.
  fs::create_directories(root / "bin");
  fs::create_directories(root / "lib");
  WriteFile(root / "lib/libtalixa-mbrola.so", "");
  platform::SetExecutableDirectoryForTests((root / "bin").string());
  const std::vector<std::string> list = mbrola::LibraryCandidates("");
  ASSERT_GE(list.size(), 4u);
  EXPECT_EQ(list[0], "libmbrola.so");
  EXPECT_EQ(list[1], "libmbrola.so.1");
  EXPECT_EQ(list[2], (root / "bin/../lib/libtalixa-mbrola.so").string());
  EXPECT_EQ(list.back(), "libtalixa-mbrola.so");
}

}  // namespace
