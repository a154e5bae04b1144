// The screen review driven by keys over a small known screen: what is heard and
// where the review ends, for every key of the review; clamping at the edges; the
// two speech paths; searching and copying.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "review_fixture.h"
#include "speech/txwin_internal.h"

namespace {

using review_test::Ext;
using review_test::Lines;

// Each is two bytes, a zero and then the code, so they have to stay std::string: a C string would
// end at the zero. Added together they make one piece, as kLeft + kRight + kRight does with six
// bytes, and are then all queued at once.
const std::string kLeft = Ext(75), kRight = Ext(77), kUp = Ext(72), kDown = Ext(80), kHome = Ext(71),
                  kEnd = Ext(79), kPageUp = Ext(73), kPageDown = Ext(81), kCtrlLeft = Ext(115),
                  kCtrlRight = Ext(116), kCtrlPageUp = Ext(132), kCtrlPageDown = Ext(118), kF1 = Ext(59),
                  kCtrlF1 = Ext(94), kF5 = Ext(63), kCtrlF5 = Ext(98), kF6 = Ext(64);

// A word is spoken with a blank after it, while PPT, having no vowel, is said as the codes of its
// letters: 80, 80, 84. The click closes the row.
const Lines kRow1 = {"speak O ", "speak teste ", "char 80", "char 80", "char 84", "click"};
// Forty dashes are cut down to three and a pause. No click is included here, because F1 on this
// row gives none; a case that reads on adds its own.
const Lines kDashes = {"char 45", "char 45", "char 45", "pause 150"};
const Lines kRow25 = {"speak fim ", "speak da ", "speak tela ", "click"};
const Lines kRefused = {"beep", "click", "beep"};

// Puts the parts end to end in the order given, so that a reading over several rows can be written
// as the rows it is made of.
Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class ScreenReviewTest : public review_test::ReviewTest {
 protected:
  // The base SetUp must come first, since it starts the console that Put writes to. Rows 6 to 9
  // and 11 to 24 stay blank, and the cases count on that: reading from row 10 to the end of the
  // screen gives 14 clicks for rows 11 to 24.
  void SetUp() override {
    ReviewTest::SetUp();
    Put(1, 1, "O teste PPT");
    Put(2, 1, std::string(40, '-'));
    // Fills columns 1 to 40 only, so F1, having said the dashes, leaves the review at column 41.
    Put(3, 1, "Nome: Maria");
    // The colon is in column 5 and the name in columns 7 to 11. Tab therefore stops at 6, just
    // after the separator, and End at 12, just after the text.
    Put(4, 75, "tabela");  // ends in column 80
    Put(5, 80, "x");
    Put(10, 1, "Procure PPT aqui e PPT ali");
    // PPT starts in columns 9 and 20 here and in column 9 of row 1; the search tests depend on
    // these three places.
    Put(25, 1, "fim da tela");
  }
};

// One line of a table: a start, the keys, and what must come of them. Rows and columns count from
// 1.
struct KeyCase {
  const char* what;
  int row, column;  // where the review starts
  // Each string is a piece of its own, handed over only when the review waits for a key, so no key
  // cuts short the reading started by the one before.
  std::vector<std::string> keys;
  // Without the opening Beep and the two closing ones, which Review() checks and takes off.
  Lines heard;
  // The review's own position, not the console cursor, which Review() expects back where it
  // started. The column can be 81, just past the row, as after F1 on a word ending in column 80.
  int end_row, end_column;
};

TEST_F(ScreenReviewTest, EveryKeyOfTheReview) {
  const KeyCase cases[] = {
      {"space reads the row, consonant words spelled", 1, 5, {" "}, kRow1, 1, 5},
      {"Enter goes down without reading", 3, 4, {"\r"}, {"click"}, 4, 1},
      {"Enter on the last row", 25, 4, {"\r"}, {"click", "beep"}, 25, 1},
      {"Tab to the next field", 3, 1, {"\t"}, {"click"}, 3, 6},
      {"Tab from a separator", 3, 5, {"\t"}, {"click"}, 3, 6},
      {"Tab in the last field goes to the row end", 3, 8, {"\t"}, {}, 3, 12},
      {"Left says the character on the left", 1, 2, {kLeft}, {"char 79"}, 1, 1},
      {"Backspace is Left", 1, 3, {"\b"}, {"char 32"}, 1, 2},
      {"Left at column 1", 1, 1, {kLeft}, {"beep", "beep"}, 1, 1},
      {"Right says the character under the review", 1, 1, {kRight}, {"char 79"}, 1, 2},
      {"Right at column 81", 1, 80, {kRight, kRight}, {"char 32", "char 32", "beep"}, 1, 80},
      {"Up reads the row above", 2, 5, {kUp}, kRow1, 1, 1},
      {"Up on row 1", 1, 5, {kUp}, {"beep"}, 1, 1},
      {"Down reads the row below", 24, 3, {kDown}, Join({{"click"}, kRow25}), 25, 1},
      {"Down on the last row", 25, 5, {kDown}, {"click", "beep"}, 25, 1},
      {"Home", 3, 7, {kHome}, {}, 3, 1},
      {"End", 3, 1, {kEnd}, {}, 3, 12},
      {"End on a blank row", 6, 5, {kEnd}, {}, 6, 1},
      {"Page Up", 10, 5, {kPageUp}, kRow1, 1, 1},
      {"Page Down", 3, 3, {kPageDown}, kRow25, 25, 1},
      {"Ctrl+Left inside a word", 1, 10, {kCtrlLeft}, {"click"}, 1, 9},
      {"Ctrl+Left to the word starting the row", 1, 3, {kCtrlLeft}, {"beep"}, 1, 1},
      {"Ctrl+Left at column 1", 1, 1, {kCtrlLeft}, {"beep"}, 1, 1},
      {"Ctrl+Right", 1, 1, {kCtrlRight}, {"click"}, 1, 3},
      {"Ctrl+Right after the last word", 1, 9, {kCtrlRight}, {"beep"}, 1, 12},
      {"Ctrl+Page Up", 10, 5, {kCtrlPageUp}, kRow1, 1, 1},
      {"Ctrl+Page Down", 1, 1, {kCtrlPageDown}, kRow25, 25, 11},
      {"F1 on a row of dashes says three", 2, 1, {kF1}, kDashes, 2, 41},
      {"F1 on a word ending in column 80", 4, 70, {kF1}, {"speak tabela ", "click"}, 4, 81},
      {"F1 on one character in column 80", 5, 1, {kF1}, {"speak x ", "click"}, 5, 81},
      {"F1 on the blank end of a row", 6, 3, {kF1}, {"click"}, 6, 1},
      {"F1 twice reads word after word", 1, 1, {kF1, kF1}, {"speak O ", "speak teste "}, 1, 8},
      {"Ctrl+F1 reads the field after the colon", 3, 8, {kCtrlF1}, {"speak Maria ", "click"}, 3, 8},
      {"Ctrl+F1 on a separator", 3, 5, {kCtrlF1}, {"beep"}, 3, 5},
      {"Ctrl+K says the position", 3, 12, {"\x0b"}, {"number tres", "number doze"}, 3, 12},
      {"Ctrl+L says the position", 3, 12, {"\x0c"}, {"number tres", "number doze"}, 3, 12},
      {"F6 to a typed row and column", 1, 1, {kF6, "0", "5", "1", "2"},
       {"speak Entre linha e coluna ", "char 48", "char 53", "char 49", "char 50"}, 5, 12},
      {"F6 past the edges", 1, 1, {kF6, "9", "9", "9", "9"},
       {"speak Entre linha e coluna ", "char 57", "char 57", "char 57", "char 57", "beep", "beep"}, 25, 80},
      {"F6 to row and column 0", 4, 4, {kF6, "0", "0", "0", "0"},
       {"speak Entre linha e coluna ", "char 48", "char 48", "char 48", "char 48", "beep", "beep"}, 1, 1},
      {"F6 with a letter", 4, 4, {kF6, "1", "x"},
       {"speak Entre linha e coluna ", "char 49", "char 120", "beep", "beep"}, 4, 4},
      {"a key without a command", 1, 1, {"%"}, kRefused, 1, 1},
      {"an extended key without a command", 1, 1, {Ext(60)}, kRefused, 1, 1},
      {"a letter that starts no command", 1, 1, {"x"}, kRefused, 1, 1},
      {"a two-key command with a wrong second key", 1, 1, {"f", "x"}, kRefused, 1, 1},
      {"a two-key command with an extended second key", 1, 1, {"f", kF1}, kRefused, 1, 1},
  };
  // The cases share one screen and run in turn. That works because none of them writes to it and
  // Review() places the cursor anew each time.
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Review(c.row, c.column, c.keys), c.heard) << c.what;
    // Asked after Esc has closed the review: the position outlives it.
    EXPECT_EQ(visorama::ReviewRow(), c.end_row) << c.what;
    EXPECT_EQ(visorama::ReviewColumn(), c.end_column) << c.what;
  }
}

// Each letter comes as its own piece, so the review has to wait for the second one, and either
// case is accepted. Reading a row or a field leaves the review where it was; reading the screen
// moves it, as from row 10 column 20 to row 25 column 12.
TEST_F(ScreenReviewTest, TwoKeyReadingCommands) {
  const KeyCase cases[] = {
      {"F L: from the review column to the row's end", 1, 3, {"F", "L"},
       {"speak teste ", "char 80", "char 80", "char 84", "click"}, 1, 3},
      {"I L: up to the column before the review", 1, 9, {"i", "l"}, {"speak O ", "speak teste ", "click"}, 1, 9},
      {"I L at column 1 reads nothing", 1, 1, {"i", "l"}, {"beep"}, 1, 1},
      {"T L and L L: the whole row", 1, 7, {"t", "l", "l", "L"}, Join({kRow1, kRow1}), 1, 7},
      {"L C: the field under the review", 3, 9, {"l", "c"}, {"speak Maria ", "click"}, 3, 9},
      {"I C: the field up to the review, words whole", 3, 8, {"I", "C"}, {"speak Maria ", "click"}, 3, 8},
      {"F C: from the review to the field's end", 3, 9, {"F", "c"}, {"speak ria ", "click"}, 3, 9},
      {"T C on the first field", 3, 2, {"T", "C"}, {"speak Nome ", "click"}, 3, 2},
      {"I T: the screen up to the review", 2, 5, {"I", "T"}, Join({kRow1, kDashes, {"click"}}), 2, 1},
      {"F T: from the review to the screen's end", 10, 20, {"F", "T"},
       Join({{"char 80", "char 80", "char 84", "speak ali ", "click"}, Lines(14, "click"), kRow25}), 25, 12},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Review(c.row, c.column, c.keys), c.heard) << c.what;
    EXPECT_EQ(visorama::ReviewRow(), c.end_row) << c.what;
    EXPECT_EQ(visorama::ReviewColumn(), c.end_column) << c.what;
  }
}

// The closing Esc is a separate piece, not yet queued when the edge is met, so dropping the
// waiting keys cannot swallow it.
TEST_F(ScreenReviewTest, KeysTypedAheadPastAnEdgeAreDropped) {
  // Left at column 1 with two Rights already queued behind it.
  EXPECT_EQ(Review(1, 1, {kLeft + kRight + kRight}), (Lines{"beep", "beep"}));
  // Had the two Rights survived, the review would be at column 3.
  EXPECT_EQ(visorama::ReviewColumn(), 1);
  // F6 "9999" with Up queued: the clamp drops it.
  Review(1, 1, {kF6, "9", "9", "9", "9" + kUp});
  // Up came in the same piece as the last digit; had it acted after the clamp, the row would be
  // 24.
  EXPECT_EQ(visorama::ReviewRow(), 25);
}

TEST_F(ScreenReviewTest, AWaitingKeyStopsReadingAndActsNext) {
  // Ctrl+K arrives with the space: the row is not read, the position is said.
  EXPECT_EQ(Review(1, 5, {" \x0b"}), (Lines{"number um", "number cinco"}));
  // The whole screen with a key waiting: nothing is read, the key acts.
  EXPECT_EQ(Review(3, 3, {"T", "T\x0b"}), (Lines{"number um", "number doze"}));
  // Reading the whole screen starts from the top, so the review had already left row 3 for row 1
  // when the waiting key stopped it.
  EXPECT_EQ(visorama::ReviewRow(), 1);
}

TEST_F(ScreenReviewTest, SearchFindsTheNextOccurrenceAfterTheCursor) {
  // From inside the first row's "PPT" the next one is on row 10, then further on.
  EXPECT_EQ(Review(1, 10, {kF5, "P", "P", "T", "\r"}),
            (Lines{"speak Qual texto ", "char 80", "char 80", "char 84", "click"}));
  EXPECT_EQ(visorama::SearchText(), "PPT");
  EXPECT_EQ(visorama::ReviewRow(), 10);
  // The start, column 10, is already past the beginning of row 1's PPT in column 9, so that one
  // does not count.
  EXPECT_EQ(visorama::ReviewColumn(), 9);
  // The search text lives on into the next review.
  EXPECT_EQ(Review(10, 9, {kCtrlF5}), (Lines{"click"}));
  // Starting exactly on the match in column 9 finds the one in column 20: a match under the cursor
  // is passed over.
  EXPECT_EQ(visorama::ReviewColumn(), 20);
  EXPECT_EQ(Review(10, 20, {kCtrlF5}), (Lines{"beep", "beep"}));
  // The search does not go round to row 1: after the last match it beeps twice and stays.
  EXPECT_EQ(visorama::ReviewColumn(), 20);
  // The search starts after the cursor on its own row.
  Review(1, 8, {kCtrlF5});
  EXPECT_EQ(visorama::ReviewRow(), 1);
  EXPECT_EQ(visorama::ReviewColumn(), 9);
}

TEST_F(ScreenReviewTest, SearchTyping) {
  // Backspace removes the last character, saying it.
  EXPECT_EQ(Review(1, 1, {kF5, "P", "X", "\b", "T", "\r"}),
            (Lines{"speak Qual texto ", "char 80", "char 88", "prompt _DEL", "char 88", "char 84", "click"}));
  EXPECT_EQ(visorama::SearchText(), "PT");
  // The text found is the tail of row 1's PPT, whose second P is in column 10.
  EXPECT_EQ(visorama::ReviewColumn(), 10);
  // Esc abandons, keeping what was typed; the review goes on.
  EXPECT_EQ(Review(1, 1, {kF5, "\b", "a", "b", "\x1b"}), (Lines{"speak Qual texto ", "char 97", "char 98"}));
  // Typing began from an empty text, not from the earlier "PT": the Backspace said nothing and
  // only the new letters remain.
  EXPECT_EQ(visorama::SearchText(), "ab");
  // The first Esc ended only the typing and started no search; the one Review() adds was still
  // needed to close the review.
  EXPECT_EQ(visorama::ReviewColumn(), 1);
}

TEST_F(ScreenReviewTest, SearchesThatFindNothing) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no match", "zzz"},
      {"an empty text", ""},
      {"a text longer than a row", std::string(200, 'P')},
      {"the case differs", "ppt"},
  };
  for (const auto& c : cases) {
    // Sets the text directly, so that the empty and the 200-character ones reach the search
    // without being typed.
    visorama::SetSearchText(c.text);
    EXPECT_EQ(Review(3, 4, {kCtrlF5}), (Lines{"beep", "beep"})) << c.what;
    // The start is above row 10, where PPT stands, so "ppt" would move the review if case were
    // ignored.
    EXPECT_EQ(visorama::ReviewRow(), 3) << c.what;
    EXPECT_EQ(visorama::ReviewColumn(), 4) << c.what;
  }
}

TEST_F(ScreenReviewTest, CtrlCCopiesTheWholeScreen) {
  EXPECT_EQ(Review(7, 7, {"\x03"}), Lines{});
  // Each of the 25 rows takes 80 characters and a line end of two, 2050 in all; the 16 more leave
  // room for the closing zero and let a copy that is too long show.
  char clip[25 * 82 + 16];
  TxCrt::PasteFromClipboard(clip, sizeof clip);
  const std::string text(clip);
  // Stops the test here if the size is wrong, because substr throws when it starts past the end of
  // a short text.
  ASSERT_EQ(text.size(), 25u * 82u);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(text.substr(row * 82 + 80, 2), "\r\n") << row;
  EXPECT_EQ(text.substr(0, 82), "O teste PPT" + std::string(69, ' ') + "\r\n");
  EXPECT_EQ(text.substr(3 * 82, 82), std::string(74, ' ') + "tabela\r\n");
  EXPECT_EQ(text, visorama::ScreenText());
}

TEST_F(ScreenReviewTest, TheOutsideEngineGetsWholeRows) {
  UseEngine();
  // A reference to the engine's own list, so clearing it below makes each check see only the texts
  // of the review that follows.
  auto& spoken = txsapglb::FakeEngine().spoken;
  // The row goes out as one text, filled with blanks to 80 columns, and PPT is not spelled.
  EXPECT_EQ(Review(1, 5, {" "}), (Lines{"engine O teste PPT" + std::string(69, ' '), "click"}));
  EXPECT_EQ(spoken, (std::vector<std::string>{"O teste PPT" + std::string(69, ' ')}));
  // "F", "L": from the review column; "I", "L": up to the column before it.
  spoken.clear();
  Review(3, 7, {"F", "L", "I", "L"});
  // The two parts meet without overlap: "Nome: " is columns 1 to 6, and "Maria" with its 69 blanks
  // is columns 7 to 80.
  EXPECT_EQ(spoken, (std::vector<std::string>{"Maria" + std::string(69, ' '), "Nome: "}));
  // The whole screen: one text and one Click per row.
  spoken.clear();
  Heard();
  Review(12, 12, {"T", "T"});
  // Must hold before spoken[9], which is row 10, can be read.
  ASSERT_EQ(spoken.size(), 25u);
  EXPECT_EQ(spoken[9], "Procure PPT aqui e PPT ali" + std::string(54, ' '));
  EXPECT_EQ(visorama::ReviewRow(), 25);
  EXPECT_EQ(visorama::ReviewColumn(), 12);
  // F1 with a key already waiting reads nothing; the key acts.
  spoken.clear();
  Review(1, 1, {kF1 + "\x0b"});
  // With the engine the position goes out as one text, row and then column, instead of two number
  // prompts.
  EXPECT_EQ(spoken, (std::vector<std::string>{"1 1"}));
  EXPECT_EQ(visorama::ReviewColumn(), 1);
}

TEST_F(ScreenReviewTest, AStoppedEngineDoesNotHang) {
  UseEngine();
  txsapglb::EngineClose();
  Lines heard = Review(1, 1, {"T", "T"});
  // Counts only the clicks, one for each row, and leaves open what else is heard. The review must
  // still get through all 25 rows with the engine closed.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "click"), 25);
  EXPECT_EQ(visorama::ReviewRow(), 25);
}

TEST_F(ScreenReviewTest, AReviewEnteredJustPastTheLastColumnStartsAtColumn81) {
  Put(5, 80, "x");  // the console cursor is now just past the row's end
  ASSERT_EQ(TxCrt::CursorColumn(), 81);
  Heard();
  // Review() cannot be used here: it places the cursor itself and expects a column above 80 to
  // come back as 80. The closing Esc is therefore given by hand, and the framing Beeps appear in
  // what is heard.
  backend_.pieces = {kLeft, "\x1b"};
  visorama::ScreenReview();
  EXPECT_EQ(Heard(), (Lines{"beep", "char 120", "beep", "beep"}));
  EXPECT_EQ(visorama::ReviewColumn(), 80);
  EXPECT_EQ(TxCrt::CursorRow(), 5);
}

using EmptyScreenTest = review_test::ReviewTest;

// This fixture has no SetUp of its own, so nothing is written and each of the 25 rows gives just
// its click.
TEST_F(EmptyScreenTest, AnEmptyScreenIsReadAsSilenceAndClicks) {
  EXPECT_EQ(Review(5, 5, {"T", "T"}), Lines(25, "click"));
  EXPECT_EQ(visorama::ReviewRow(), 25);
  EXPECT_EQ(visorama::ReviewColumn(), 1);
  EXPECT_EQ(Review(5, 5, {kCtrlPageUp, kCtrlPageDown, kCtrlRight}), (Lines{"click", "click", "beep"}));
  // With no text anywhere, Ctrl+Page Up and Ctrl+Page Down do not end on row 1 or 25; the review
  // is still on the row it started from.
  EXPECT_EQ(visorama::ReviewRow(), 5);
  EXPECT_EQ(visorama::ReviewColumn(), 1);
}

// The review reads the screen as written: with running text read by pauses and
// normalised, a row still says every mark's name and its digits as they stand.
TEST_F(ScreenReviewTest, TheReviewSaysTheNamesOfMarksWhateverTheSettings) {
  Put(12, 1, "Sr. Silva, 1.021: R$ 5.");
  // A reference to the live settings, so a change made here already holds for the next review.
  txwin::detail::FrontEndState& s = txwin::detail::S();
  const Lines as_written = Review(12, 1, {" "});
  // Makes sure the marks are really said, here the comma and below the full stop; two readings
  // that both left them out would also be equal.
  EXPECT_NE(std::find(as_written.begin(), as_written.end(), "char 44"), as_written.end());
  EXPECT_NE(std::find(as_written.begin(), as_written.end(), "char 46"), as_written.end());
  s.marks_as_pauses = true;
  s.normalize = true;
  EXPECT_EQ(Review(12, 1, {" "}), as_written);
  // F1 reads word by word, so it gets a comparison of its own, with both settings off first and
  // then on.
  s.marks_as_pauses = s.normalize = false;
  const Lines words = Review(12, 1, {Ext(59), Ext(59), Ext(59)});
  s.marks_as_pauses = s.normalize = true;
  EXPECT_EQ(Review(12, 1, {Ext(59), Ext(59), Ext(59)}), words);
}

TEST(CharacterClasses, WordConsonantAndSeparator) {
  // The counter is an int because a byte would go from 255 back to 0 and the loop would never end.
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<std::uint8_t>(c);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const std::string accented = "\xe0\xe1\xe2\xe3\xe7\xe9\xea\xed\xf1\xf3\xf4\xf5\xfa"
                                 "\xc0\xc1\xc2\xc3\xc7\xc9\xca\xcd\xd1\xd3\xd4\xd5\xda";
    // The find leaves out the string's closing zero, so character 0 is rightly no word character.
    const bool word = letter || (c >= '0' && c <= '9') || accented.find(static_cast<char>(c)) != std::string::npos;
    EXPECT_EQ(visorama::IsWordChar(b), word) << c;
    const bool vowel = std::string("AEIOUaeiou").find(static_cast<char>(c)) != std::string::npos;
    // Accented letters are never consonants, so byte 0xE7 is a word character and yet not one; y,
    // not being among the vowels, is.
    EXPECT_EQ(visorama::IsConsonant(b), letter && !vowel) << c;
    // The capital accented letters fall inside 176 to 223 and must be left out: 0xC7 is 199 but
    // belongs to a word, while 0xC4, 196, is not in the list and separates.
    const bool separator = c == '!' || c == ':' || c == '?' || c == '|' || (c >= 176 && c <= 223 && !word);
    EXPECT_EQ(visorama::IsFieldSeparator(b), separator) << c;
  }
}

}  // namespace
