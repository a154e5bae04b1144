// The screen buffer: writing, wrapping, scrolling, cursor, colours, reading back.
#include <cstring>
#include <iostream>

#include "console_fixture.h"

namespace {
using namespace testing_console;
using TxCrt::CursorColumn;
using TxCrt::CursorRow;

// Sends bytes and calls to the console and compares what comes out at two ends: the screen as read
// back through Row and ReadScreenAttr, and what the backend recorded as draws, scrolls, bells and
// clipboard text. Console calls count columns and rows from 1, recorded draws from 0. Several
// tests depend on order: they act before the console exists, or clear the recorded draws just
// before the write they look at.
class ScreenTest : public ConsoleTest {};

struct WriteCase {
  const char* name;
  int start_column, start_row;
  std::string bytes;
  int column, row;  // cursor afterwards
  int check_row;
  const char* row_text;  // that row afterwards
};

TEST_F(ScreenTest, WritingMovesTheCursorAsDesigned) {
  // Has to outlive the table, because the first entry keeps eighty.c_str(). Eighty characters fill
  // a row and leave the cursor at column 81; the wrap waits for the next printable character, so
  // "y" lands in column 1 of row 4 while CR LF moves down just one row.
  const std::string eighty(80, 'x');
  const WriteCase cases[] = {
      {"80 printable characters leave the cursor in column 81", 1, 3, eighty, 81, 3, 3, eighty.c_str()},
      {"the 81st character wraps to the next row", 1, 3, eighty + "y", 2, 4, 4, "y"},
      {"CR LF right after 80 characters moves one row", 1, 3, eighty + "\r\n", 1, 4, 4, ""},
      {"line feed alone returns to column 1", 5, 2, "ab\ncd", 3, 3, 3, "cd"},
      {"backspace at column 1 does nothing", 1, 2, "\b", 1, 2, 2, ""},
      {"backspace blanks the cell to its left", 1, 2, "abc\bd", 4, 2, 2, "abd"},
      {"tab and other control codes are ignored", 1, 2, std::string("a\tb\x01\x0c\x1b", 6) + "c", 4, 2, 2, "abc"},
      {"CR returns to column 1 and overwrites", 1, 2, "hello\rJ", 2, 2, 2, "Jello"},
      {"bytes 128-255 are written as they are", 1, 2, "a\xe7\xe3o", 5, 2, 2, "a\xe7\xe3o"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TxCrt::ResetConsoleForTests();
    TxCrt::StartConsoleUnitWith(&backend_);
    // Comes before MoveCursor: while no console exists the write area is empty and the start
    // position would be clamped to (1, 1).
    TxCrt::EnsureConsole();
    TxCrt::MoveCursor(c.start_column, c.start_row);
    Write(c.bytes);
    EXPECT_EQ(CursorColumn(), c.column);
    EXPECT_EQ(CursorRow(), c.row);
    EXPECT_EQ(Row(c.check_row), c.row_text);
  }
}

TEST_F(ScreenTest, BellBeepsWithoutTouchingTheScreen) {
  Write("a\ab");
  EXPECT_EQ(backend_.bells, 1);
  EXPECT_EQ(Row(1), "ab");
}

TEST_F(ScreenTest, LineFeedOnTheLastRowScrollsWithCurrentAttr) {
  TxCrt::EnsureConsole();
  Write("first");
  TxCrt::MoveCursor(1, 25);
  Write("last");
  // Set after "last" is written, so that the colour of the row scrolled in can be told from the
  // old one.
  TxCrt::SetCurrentAttr(0x1E);
  // CR goes to column 1. LF finds no row below 25, so the content moves up instead: "last" goes to
  // row 24 and the cursor stays on 25.
  Write("\r\n");
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(Row(1), "");  // the first row is gone
  EXPECT_EQ(Row(24), "last");
  EXPECT_EQ(Row(25), "");
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(TxCrt::ReadScreenAttr(c, 25), 0x1E);
  EXPECT_EQ(backend_.scrolls, 1);
}

TEST_F(ScreenTest, MoveCursorClampsToTheWriteArea) {
  // Before the console exists the write area is empty: always (1, 1).
  TxCrt::MoveCursor(10, 10);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_FALSE(TxCrt::ConsoleCreated());  // moving does not create the console
  TxCrt::EnsureConsole();
  // Column and row are clamped separately: {-5, 3} becomes (1, 3) with its row kept. {81, 26} is
  // one past both edges and becomes (80, 25), so the column 81 left by a full row cannot be
  // reached by moving.
  const struct { int col, row, want_col, want_row; } cases[] = {
      {0, 0, 1, 1}, {200, 200, 80, 25}, {-5, 3, 1, 3}, {40, 12, 40, 12}, {81, 26, 80, 25}};
  for (const auto& c : cases) {
    TxCrt::MoveCursor(c.col, c.row);
    EXPECT_EQ(CursorColumn(), c.want_col) << c.col << "," << c.row;
    EXPECT_EQ(CursorRow(), c.want_row) << c.col << "," << c.row;
  }
}

TEST_F(ScreenTest, ReadingOutsideTheScreenOrBeforeCreationGivesBlank) {
  EXPECT_EQ(TxCrt::ReadScreenChar(1, 1), ' ');
  EXPECT_EQ(TxCrt::ReadScreenAttr(1, 1), 0);
  Write("z");
  EXPECT_EQ(TxCrt::ReadScreenChar(1, 1), 'z');
  EXPECT_EQ(TxCrt::ReadScreenAttr(1, 1), 0x0F);  // white on black without settings
  // Each pair breaks one bound and keeps the other coordinate at a valid 1.
  for (auto [c, r] : {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}}) {
    EXPECT_EQ(TxCrt::ReadScreenChar(c, r), ' ');
    EXPECT_EQ(TxCrt::ReadScreenAttr(c, r), 0);
  }
}

TEST_F(ScreenTest, ColoursChangeCurrentAttrUnlessFixed) {
  TxCrt::SetTextForeground(4);
  TxCrt::SetTextBackground(0x31);  // only the low four bits count
  // Foreground fills the low four bits and background the next four: 0x31 keeps 1, and 1 * 16 + 4
  // is 0x14.
  EXPECT_EQ(TxCrt::CurrentAttr(), 0x14);
  TxCrt::ResetConsoleForTests();
  TxCrt::StartConsoleUnitWith(&backend_);
  WriteSettings("[VIDEO]\nCORESFIXAS=S\nCORFUNDO=1\nCORLETRA=14\n");
  TxCrt::SetTextForeground(4);
  TxCrt::SetTextBackground(2);
  // Background 1 and foreground 14 from the settings stay in force; had the two calls counted,
  // this would be 0x24.
  EXPECT_EQ(TxCrt::CurrentAttr(), 0x1E);
}

TEST_F(ScreenTest, ClearToLineEndBlanksWithCurrentAttrAndKeepsTheCursor) {
  Write("abcdef");
  TxCrt::MoveCursor(3, 1);
  TxCrt::SetCurrentAttr(0x20);
  // Starts with the cursor's own cell, so "c" goes too and "ab" is left.
  TxCrt::ClearToLineEnd();
  EXPECT_EQ(Row(1), "ab");
  EXPECT_EQ(TxCrt::ReadScreenAttr(80, 1), 0x20);
  EXPECT_EQ(CursorColumn(), 3);
}

TEST_F(ScreenTest, AWriteDrawsOnlyTheChangedStretchInRunsOfOneColour) {
  TxCrt::EnsureConsole();
  TxCrt::MoveCursor(10, 5);
  // Drops whatever creating the console drew, so that the count below covers the two writes alone.
  backend_.draws.clear();
  Write("ab");
  TxCrt::SetTextForeground(2);
  Write("cd");
  ASSERT_EQ(backend_.draws.size(), 2u);
  EXPECT_EQ(backend_.draws[0].text, "ab");
  EXPECT_EQ(backend_.draws[0].column, 9);
  EXPECT_EQ(backend_.draws[0].row, 4);
  EXPECT_EQ(backend_.draws[1].text, "cd");
  EXPECT_EQ(backend_.draws[1].attr, 0x02);
  backend_.draws.clear();
  TxCrt::MoveCursor(10, 5);
  TxCrt::SetTextForeground(7);
  // The cursor moves from 10 to 9 and one cell changes. The rest of "abcd" is not drawn again.
  Write("\b");  // blanks column 9 only
  ASSERT_EQ(backend_.draws.size(), 1u);
  EXPECT_EQ(backend_.draws[0].column, 8);
  EXPECT_EQ(backend_.draws[0].text, " ");
}

TEST_F(ScreenTest, ClipboardCopiesAndPastesWithinCapacity) {
  TxCrt::CopyToClipboard("abcdefg");
  char buf[16];
  // Leaves no zero byte in the buffer, so the string comparison depends on the terminator that the
  // paste writes.
  std::memset(buf, 'Q', sizeof buf);
  // The capacity includes the terminating zero: 5 leaves room for four characters.
  TxCrt::PasteFromClipboard(buf, 5);
  EXPECT_STREQ(buf, "abcd");
  TxCrt::PasteFromClipboard(buf, 16);
  EXPECT_STREQ(buf, "abcdefg");
  buf[0] = 'Q';
  TxCrt::PasteFromClipboard(buf, 0);  // nothing at all
  EXPECT_EQ(buf[0], 'Q');
  EXPECT_EQ(backend_.system_clipboard, "abcdefg");
}

TEST_F(ScreenTest, PasteTakesWhatAnotherProgramCopiedInCp1252) {
  backend_.has_system_clipboard = true;
  TxCrt::CopyToClipboard("ours");
  char buf[32];
  TxCrt::PasteFromClipboard(buf, sizeof buf);
  EXPECT_STREQ(buf, "ours");
  backend_.system_clipboard = "Ação “x”";  // another program copied since
  TxCrt::PasteFromClipboard(buf, sizeof buf);
  // One byte per character: the two accented letters become E7 and E3, and the curly quotes become
  // plain ones.
  EXPECT_STREQ(buf, "A\xe7\xe3o \"x\"");
}

TEST_F(ScreenTest, PasteWithAnEmptyClipboardEmptiesTheBuffer) {
  // Starts with text, so a paste that leaves the buffer alone would fail.
  char buf[8] = "old";
  TxCrt::PasteFromClipboard(buf, sizeof buf);
  EXPECT_STREQ(buf, "");
}

TEST_F(ScreenTest, DateAndTimeComeFromTheClock) {
  // The last field is milliseconds: 456 is cut, not rounded, to 45 hundredths. The 2 after the day
  // is the weekday, Tuesday when Sunday is 0.
  platform::SetFixedLocalTime({2026, 12, 15, 2, 9, 5, 7, 456});
  std::uint16_t y, mo, d, dow, h, mi, s, cs;
  TxCrt::CurrentDate(y, mo, d, dow);
  TxCrt::CurrentTime(h, mi, s, cs);
  // Put back straight after the readings, so that the fixed time does not reach later tests.
  platform::UseRealLocalTime();
  EXPECT_EQ(y, 2026);
  EXPECT_EQ(mo, 12);
  EXPECT_EQ(d, 15);
  EXPECT_EQ(dow, 2);
  EXPECT_EQ(h, 9);
  EXPECT_EQ(mi, 5);
  EXPECT_EQ(s, 7);
  EXPECT_EQ(cs, 45);
}

TEST_F(ScreenTest, StandardStreamsAreBoundToTheConsole) {
  TxCrt::BindStandardStreamsToConsole();
  // Nothing flushes the stream here, yet the reads below must find the text on the screen.
  std::cout << "linha " << 42 << "\nsegunda";
  EXPECT_EQ(Row(1), "linha 42");
  EXPECT_EQ(Row(2), "segunda");
  EXPECT_EQ(CursorColumn(), 8);
  // Standard input reads a line from the console's line input.
  for (char ch : std::string("oi"))
    backend_.script.push_back(console::InputEvent::Character(static_cast<std::uint8_t>(ch), 0));
  backend_.script.push_back(console::InputEvent::Character(13, 0));
  std::string line;
  std::getline(std::cin, line);
  EXPECT_EQ(line, "oi");
  // Line input echoes at the cursor, so "oi" follows "segunda"; Enter then moves to row 3.
  EXPECT_EQ(Row(2), "segundaoi");
  EXPECT_EQ(CursorRow(), 3);
}

}  // namespace
