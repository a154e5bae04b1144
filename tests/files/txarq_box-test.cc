// The picker box: where it lies, its colours, scrolling, and the screen under it
// given back cell for cell.
#include <string>

#include "files/picker_fixture.h"

namespace files_test {
namespace {

using BoxTest = PickerTest;

constexpr std::uint8_t Colours(std::uint8_t fg) { return static_cast<std::uint8_t>(txarq::kBoxBackground * 16 + fg); }

TEST_F(BoxTest, TheBoxStaysOnTheScreenAndOffItsBottomRightCell) {
  txarq::TFileList list(3);
  const struct {
    int left, top, right, bottom;
    int want_left, want_top, want_right, want_bottom;
    const char* prefix;
  } cases[] = {
      {1, 1, 80, 25, 1, 1, 79, 25, " "},
      {1, 20, 80, 40, 1, 20, 79, 25, " "},   // the bottom clamped to the last row
      {1, 5, 80, 14, 1, 5, 80, 14, " "},
      {5, 3, 30, 3, 5, 3, 30, 3, ""},        // one row: no leading space
      {80, 25, 80, 25, 79, 25, 79, 25, ""},  // a cursor in the bottom-right cell
      {10, 10, 40, 5, 10, 10, 40, 10, ""},   // fewer than one row asked
  };
  for (const auto& c : cases) {
    const txarq::TPickerBox box = txarq::SetUpBox(c.left, c.top, c.right, c.bottom, list);
    EXPECT_EQ((std::vector<int>{box.left, box.top, box.right, box.bottom}),
              (std::vector<int>{c.want_left, c.want_top, c.want_right, c.want_bottom}))
        << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    EXPECT_EQ(box.width, box.right - box.left + 1);
    EXPECT_EQ(box.prefix, c.prefix);
    EXPECT_EQ(box.first, 0);
    EXPECT_EQ(box.last, box.bottom - box.top);
  }
}

TEST_F(BoxTest, ItemsAreDrawnInTheirColoursAndTheCurrentOneHighlighted) {
  for (const char* name : {"b.ppt", "A.pps", "c.doc", "d.ppt"}) Touch(name);
  Touch(std::string(200, 'e') + ".ppt");
  FillScreen();
  const Snapshot before = Snapshot::Take();
  // Column 80 asked down to row 25: column 79 is the last one used.
  Keys({"+", "Down", "@snap", "Esc"});
  EXPECT_EQ(txarq::PickFile(1, 20, 80, 25, "*.pp*", txarq::faArchive, 0), "");
  ASSERT_EQ(snapshots_.size(), 1u);
  const Snapshot& s = snapshots_[0];
  EXPECT_EQ(s.Text(20, 1, 79), " A.pps" + std::string(73, ' '));
  EXPECT_EQ(s.Text(21, 1, 79), " b.ppt" + std::string(73, ' '));
  EXPECT_EQ(s.Text(22, 1, 79), " d.ppt" + std::string(73, ' '));
  EXPECT_EQ(s.Text(23, 1, 79), " " + std::string(78, 'e'));  // cut to the box
  EXPECT_EQ(s.Attr(1, 20), Colours(txarq::kMarkedColour));
  EXPECT_EQ(s.Attr(6, 20), Colours(txarq::kMarkedColour));
  EXPECT_EQ(s.Attr(7, 20), Colours(txarq::kItemColour));   // padding drawn with the list
  EXPECT_EQ(s.Attr(6, 21), Colours(txarq::kCurrentColour));
  EXPECT_EQ(s.Attr(7, 21), Colours(txarq::kItemColour));
  EXPECT_EQ(s.Attr(1, 22), Colours(txarq::kItemColour));
  EXPECT_EQ((std::vector<int>{s.column, s.row}), (std::vector<int>{1, 21}));  // the cursor rests at the item
  for (int row = 20; row <= 25; ++row) {
    EXPECT_EQ(s.Char(80, row), before.Char(80, row)) << "row " << row;
    EXPECT_EQ(s.Attr(80, row), before.Attr(80, row)) << "row " << row;
  }
  for (int row = 24; row <= 25; ++row) EXPECT_EQ(s.Text(row, 1, 80), before.Text(row, 1, 80));  // past the list
  EXPECT_EQ(Snapshot::Take(), before);
}

TEST_F(BoxTest, DirectoriesHaveTheirColourAndAOneRowBoxNoLeadingSpace) {
  std::filesystem::create_directory("docs");
  std::filesystem::create_directory("fotos");
  Keys({"@snap", "Down", "@snap", "Esc"});
  EXPECT_EQ(txarq::PickFile(5, 3, 30, 3, "", txarq::faDirectory, 0), "");
  ASSERT_EQ(snapshots_.size(), 2u);
  EXPECT_EQ(snapshots_[0].Text(3, 5, 30), "docs" + std::string(22, ' '));
  EXPECT_EQ(snapshots_[0].Attr(5, 3), Colours(txarq::kCurrentColour));
  EXPECT_EQ(snapshots_[0].Attr(9, 3), Colours(txarq::kDirectoryColour));
  EXPECT_EQ(snapshots_[1].Text(3, 5, 30), "fotos" + std::string(21, ' '));
  EXPECT_EQ(snapshots_[1].Attr(4, 3), snapshots_[0].Attr(4, 3));  // nothing outside the box
  EXPECT_EQ(snapshots_[1].Attr(31, 3), snapshots_[0].Attr(31, 3));
}

TEST_F(BoxTest, TheListScrollsToKeepTheCurrentItemInTheBox) {
  for (const char* name : {"a1", "a2", "a3", "a4", "a5"}) Touch(name);
  Keys({"Down", "Down", "Down", "@snap", "End", "@snap", "Up", "Up", "Up", "Up", "@snap", "Up", "@snap", "Esc"});
  EXPECT_EQ(txarq::PickFile(10, 5, 20, 7, "a", txarq::faArchive, 0), "");
  ASSERT_EQ(snapshots_.size(), 4u);
  auto rows = [](const Snapshot& s) {
    return std::vector<std::string>{s.Text(5, 10, 20), s.Text(6, 10, 20), s.Text(7, 10, 20)};
  };
  const std::string pad(8, ' ');
  EXPECT_EQ(rows(snapshots_[0]), (std::vector<std::string>{" a2" + pad, " a3" + pad, " a4" + pad}));
  EXPECT_EQ(snapshots_[0].row, 7);
  EXPECT_EQ(rows(snapshots_[1]), (std::vector<std::string>{" a3" + pad, " a4" + pad, " a5" + pad}));
  EXPECT_EQ(rows(snapshots_[2]), (std::vector<std::string>{" a1" + pad, " a2" + pad, " a3" + pad}));
  EXPECT_EQ(snapshots_[2].row, 5);
  // Above the first item: the cursor on the box's bottom-right cell.
  EXPECT_EQ((std::vector<int>{snapshots_[3].column, snapshots_[3].row}), (std::vector<int>{20, 7}));
}

TEST_F(BoxTest, TheScreenUnderTheBoxComesBackCellForCell) {
  for (const char* name : {"a1", "a2", "a3", "a4", "a5", "a6"}) Touch(name);
  FillScreen();
  // The box's first cell white on white: its colour must still be set.
  TxCrt::MoveCursor(10, 5);
  TxCrt::SetCurrentAttr(0xFF);
  TxCrt::WriteToConsole("Q");
  TxCrt::SetCurrentAttr(0x1E);
  TxCrt::MoveCursor(3, 4);
  const Snapshot before = Snapshot::Take();
  const std::vector<std::vector<std::string>> dialogues = {
      {"Esc"},
      {"Tab"},
      {"Down", "Enter"},
      // Shift+Down marks items below the box before it scrolls to them.
      {"S-Down", "S-Down", "S-Down", "S-PgDn", "*", "S-Home", "S-PgUp", "Up", "x", "Esc"},
  };
  for (const auto& keys : dialogues) {
    Keys(keys);
    txarq::PickFile(10, 5, 20, 7, "a", txarq::faArchive, 0);
    EXPECT_EQ(Snapshot::Take(), before) << keys[0];
  }
}

}  // namespace
}  // namespace files_test
