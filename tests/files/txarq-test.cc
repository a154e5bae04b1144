// The whole dialogue: a name or a pattern typed on the line, the list when asked
// for, and what comes back; the working directory is always as it was.
#include <string>

#include "files/picker_fixture.h"
#include "platform/fileops.h"

namespace files_test {
namespace {

class ChooseFileTest : public PickerTest {
 protected:
  void SetUp() override {
    PickerTest::SetUp();
    for (const char* name : {"b.ppt", "A.pps", "c.doc", "relatorio", "relat.txt", "\xC3\x81" "baco.ppt",
                             "\xE9t\xE9.ppt"})  // not UTF-8: comes back as its bytes
      Touch(name);
    std::filesystem::create_directory("sub");
    Touch("sub/s.ppt");
    TxCrt::MoveCursor(10, 3);
  }
};

TEST_F(ChooseFileTest, NamesAndPatternsGiveTheChosenFile) {
  const std::string sub = work_ + "/sub/";
  const struct {
    std::vector<std::string> keys;
    std::string result;
  } cases[] = {
      {{"type x.ppt", "Enter"}, "x.ppt"},  // a plain name: no list
      {{"type   b.ppt  ", "Enter"}, "b.ppt"},
      {{"type Ábaco.ppt", "Enter"}, "\xC3\x81" "baco.ppt"},  // typed CP1252, returned UTF-8
      {{"Enter"}, ""},
      {{"type b.ppt", "Esc"}, ""},
      // Tab on an empty line lists the default mask.
      {{"Tab", "Enter"}, "A.pps"},
      {{"Tab", "Down", "Enter"}, "\xC3\x81" "baco.ppt"},
      {{"Tab", "Down", "Down", "Enter"}, "b.ppt"},
      {{"type *.ppt", "Enter", "Enter"}, "\xC3\x81" "baco.ppt"},
      {{"type *.ppt", "Enter", "Down", "Down", "Enter"}, "\xE9t\xE9.ppt"},
      {{"type relat", "Tab", "Enter"}, "relat.txt"},
      {{"type relat", "Tab", "Down", "Enter"}, "relatorio"},
      {{"Tab", "Esc"}, ""},
      {{"Tab", "Up", "Enter"}, ""},
      {{"Tab", "Up", "x", "Enter"}, "A.pps"},
      // A directory: typed with Enter it is the answer; listed, its files come
      // back with the directory in front.
      {{"type sub", "Enter"}, "sub/"},
      {{"type sub", "Tab", "Enter"}, sub + "s.ppt"},
      {{"type sub/*", "Enter", "Enter"}, sub + "s.ppt"},
      {{"type ./*.pps", "Enter", "Enter"}, "./A.pps"},  // the same directory: the bare name, after "./"
      {{"type " + work_ + "/sub/*", "Enter", "Enter"}, sub + "s.ppt"},
      // Nothing to list: the directory part of the line comes back.
      {{"type *.xyz", "Enter"}, ""},
      {{"type sub/*.xyz", "Enter"}, "sub/"},
      {{"type nada/*", "Enter"}, "nada/"},    // no such directory
      {{"type b.ppt/*", "Enter"}, "b.ppt/"},  // a file is no directory
  };
  for (const auto& c : cases) {
    Keys(c.keys);
    const std::string chosen = txarq::ChooseFile(10, "*.pp*");
    EXPECT_EQ(chosen, c.result) << c.keys[0];
    if (!chosen.empty() && chosen.back() != '/' && chosen != "x.ppt") {
      EXPECT_TRUE(platform::IsRegularFile(chosen)) << chosen;  // found as given, from the working directory
    }
    EXPECT_EQ(Cwd(), work_) << c.keys[0];
    EXPECT_TRUE(keys_.script.empty()) << c.keys[0];
    keys_.script.clear();
  }
}

TEST_F(ChooseFileTest, APlainNameIsAnsweredWithoutAList) {
  Keys({"type x.ppt", "Enter"});
  EXPECT_EQ(txarq::ChooseFile(10, "*.pp*"), "x.ppt");
  EXPECT_EQ(HeardFrom("Enter"), (Lines{"key Enter"}));
}

TEST_F(ChooseFileTest, TabInTheListGoesBackToTheLineWithTwoClicks) {
  Keys({"type *.pps", "Tab", "Tab", "Esc"});
  EXPECT_EQ(txarq::ChooseFile(10, "*.pp*"), "");
  EXPECT_EQ(HeardFrom("Tab"), (Lines{"key Tab", "speak A", "char 46", "speak pps ", "key Tab", "click", "click", "key Esc"}));
}

TEST_F(ChooseFileTest, TheListOpensAtTheCursorAndRowsBelowIt) {
  FillScreen();
  TxCrt::MoveCursor(70, 22);
  const Snapshot before = Snapshot::Take();
  Keys({"Tab", "@snap", "Esc"});
  EXPECT_EQ(txarq::ChooseFile(10, "*.pp*"), "");
  ASSERT_EQ(snapshots_.size(), 1u);
  // From the cursor to the right edge, down to the last row; column 80 unused
  // because the box reaches row 25.
  EXPECT_EQ(snapshots_[0].Text(22, 70, 79), " A.pps    ");
  EXPECT_EQ(snapshots_[0].Text(24, 70, 79), " b.ppt    ");
  for (int row = 23; row <= 25; ++row) {  // row 22 is the input line's
    EXPECT_EQ(snapshots_[0].Char(80, row), before.Char(80, row)) << row;
    EXPECT_EQ(snapshots_[0].Attr(80, row), before.Attr(80, row)) << row;
    EXPECT_EQ(snapshots_[0].Text(row, 1, 69), before.Text(row, 1, 69)) << row;
  }
}

TEST_F(ChooseFileTest, ADirectoryThatCannotBeEnteredOrReadShowsNothing) {
  const struct {
    const char* what;
    void (*fail)();
  } cases[] = {
      {"enter", [] { txarq::detail::Sys().change_directory = [](const char*) { return -1; }; }},
      {"read", [] { txarq::detail::Sys().open_directory = [](const char*) -> DIR* { return nullptr; }; }},
  };
  for (const auto& c : cases) {
    c.fail();
    Keys({"type sub/*", "Enter"});
    EXPECT_EQ(txarq::ChooseFile(10, "*.pp*"), "sub/") << c.what;
    EXPECT_EQ(HeardFrom("Enter"), (Lines{"key Enter"})) << c.what;
    EXPECT_EQ(Cwd(), work_) << c.what;
    txarq::detail::ResetSystemCallsForTests();
  }
}

}  // namespace
}  // namespace files_test
