// The talking line editor driven with keys: the result key, the text, where the
// cursor stood and what was heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "speech/txwin_internal.h"

namespace editor_test {
namespace {

// One row of the KeySequences table: what the editor is given, then what it must give back. The
// cursor is the one result not taken at the end. The bench samples it as the last key is asked
// for, so that key's own effect isn't in it. With "abc" and the keys End, Backspace and Enter it
// is 3, just after "ab".
struct KeyCase {
  const char* what;
  std::string offered;
  // The cursor may stand one place past this capacity. With "abcde" and 5, End puts it at column
  // 6, where typing and Delete only beep. One place back, at 5, an x goes in and pushes the e out,
  // giving "abcdx".
  std::int32_t max_len;
  // The last key must end the editing, since Edit fails a row whose script runs out first.
  Script keys;
  // Enter gives 13 and Ctrl+Enter 10, while an extended key gives its code, such as 72 for Up or
  // 81 for VK_NEXT.
  std::uint8_t result;
  // Blanks at the end are dropped on the way out, so "ab" with two blanks comes back as "ab".
  // Leading blanks stay.
  std::string text;
  int cursor;  // column of the cursor when the last key was asked for (field at column 1)
  // Compared whole and in order, so an empty list demands silence. A character appears as its
  // code: "char 227" is the byte E3.
  Lines heard;
};

// A row worth following is Ctrl+Backspace in "um dois tres". Ctrl+Right puts the cursor on column
// 4 and Right on 5, inside "dois". The key then goes back to the start of the word and deletes
// five characters, the blank included, saying each one. That leaves "um tres" with the cursor on
// 4.
TEST_F(EditorTest, KeySequences) {
  const KeyCase cases[] = {
      {"typing replaces the offered text", "abc", 40, {Chr('x'), kEnter}, 13, "x", 2,
       {"click", "click", "char 120"}},
      {"a move first keeps the offered text", "abc", 40, {kRight, kEnter}, 13, "abc", 2, {"char 97"}},
      {"Enter on a line padded to 255", "abc", 255, {kEnter}, 13, "abc", 1, {}},
      {"Backspace at the start", "abc", 40, {kBackspace, kEnter}, 13, "abc", 1, {"beep"}},
      {"Backspace deletes before the cursor", "abc", 40, {kEnd, kBackspace, kEnter}, 13, "ab", 3,
       {"prompt _DEL", "char 99"}},
      {"typing at maxLen pushes the last character out", "abcde", 5, {kEnd, kLeft, Chr('x'), kEnter}, 13, "abcdx", 6,
       {"char 101", "char 120"}},
      {"typing at maxLen + 1 is refused", "abcde", 5, {kEnd, Chr('x'), kEnter}, 13, "abcde", 6, {"beep"}},
      {"Delete at maxLen + 1 is refused", "abcde", 5, {kEnd, kDelete, kEnter}, 13, "abcde", 6, {"beep"}},
      {"Right at maxLen + 1 is refused", "ab", 2, {kEnd, kRight, kEnter}, 13, "ab", 3, {"beep"}},
      {"Left at the start", "ab", 10, {kLeft, kEnter}, 13, "ab", 1, {"beep"}},
      {"Ctrl+Right to the next word, then past the last", "abc def", 20,
       {Vk(console::VK_RIGHT, kCtrl), Vk(console::VK_RIGHT, kCtrl), kEnter}, 13, "abc def", 8, {"click", "beep"}},
      {"Ctrl+Right on a full line ends after it", "abc de", 6, {Vk(console::VK_RIGHT, kCtrl), Vk(console::VK_RIGHT, kCtrl), kEnter},
       13, "abc de", 7, {"click", "beep"}},
      {"Ctrl+Left to the word before, then to the start", "abc 12x", 20,
       {kEnd, Vk(console::VK_LEFT, kCtrl), Vk(console::VK_LEFT, kCtrl), Vk(console::VK_LEFT, kCtrl), kEnter}, 13,
       "abc 12x", 1, {"click", "click", "beep"}},
      {"F1 spells an abbreviation, then reads a word", "  CNPJ ok", 20, {kF1, kF1, kEnter}, 13, "  CNPJ ok", 10,
       {"char 67", "char 78", "char 80", "char 74", "speak ok "}},
      {"F1 reads a negative number", "-12", 20, {kF1, kEnter}, 13, "-12", 4, {"prompt _MENOS", "number doze"}},
      {"F1 past the last word stays", "ab  ", 20, {kEnd, kF1, kEnter}, 13, "ab", 3, {"beep"}},
      {"Up ends the editing", "abc", 40, {kUp}, 72, "abc", 1, {}},
      {"Tab, Ctrl+Enter and Esc end it too", "abc", 40, {Chr(9)}, 9, "abc", 1, {}},
      {"Ctrl+Enter", "abc", 40, {Chr(13, kCtrl)}, 10, "abc", 1, {}},
      {"Esc", "", 40, {kEsc}, 27, "", 1, {}},
      {"Ctrl+F9 without Alt ends with 102", "", 40, {Vk(console::VK_F9, kCtrl)}, 102, "", 1, {}},
      {"another extended key ends the editing", "", 40, {Vk(console::VK_NEXT)}, 81, "", 1, {}},
      {"Alt+Right says the phonetic word", "abc", 40, {Vk(console::VK_RIGHT, kAlt), kEnter}, 13, "abc", 2,
       {"prompt _FON97"}},
      {"Ctrl+Alt+Q sends a prefix ahead of its character", "", 40, {Vk('Q', kCtrl | kAlt), Chr('@', kCtrl | kAlt), kEnter},
       13, "@", 2, {"char 64"}},
      {"accented letters are typed", "", 40, {Chr(0xE3), Chr(0xE7), kEnter}, 13, "\xE3\xE7", 3, {"char 227", "char 231"}},
      {"a control code on an offered text only clicks", "abc", 40, {Chr(1, kCtrl), kEnter}, 13, "abc", 1,
       {"click", "click"}},
      {"Ctrl+D blanks to the end", "abc def", 20, {Vk(console::VK_RIGHT, kCtrl), Chr(4, kCtrl), kEnter}, 13, "abc", 5,
       {"click", "prompt _APFCPO"}},
      {"Ctrl+S moves the rest to the start", "abc def", 20, {Vk(console::VK_RIGHT, kCtrl), Chr(19, kCtrl), kEnter}, 13,
       "def", 1, {"click", "prompt _APICPO"}},
      {"Ctrl+Y blanks, Ctrl+U brings the offered text back", "abc", 20, {Chr(25, kCtrl), Chr(21, kCtrl), kEnter}, 13,
       "abc", 1, {"prompt _CPOAPA", "beep", "beep", "beep"}},
      {"Ctrl+K says where the cursor is", "abc", 20, {kRight, Chr(11, kCtrl), kEnter}, 13, "abc", 2,
       {"char 97", "number dois"}},
      {"Ctrl+Backspace deletes the word and its blanks", "um dois tres", 20,
       {Vk(console::VK_RIGHT, kCtrl), kRight, Chr(8, kCtrl), kEnter}, 13, "um tres", 4,
       {"click", "char 100", "click", "click", "click", "prompt _DEL", "char 100", "char 111", "char 105", "char 115",
        "char 32"}},
      {"Ctrl+Backspace on the last word of a full line", "ab cd", 5, {kEnd, Chr(8, kCtrl), kEnter}, 13, "ab", 4,
       {"click", "beep", "click", "prompt _DEL", "char 99", "char 100"}},
      {"Delete at the end of a word deletes the blank after it", "ab cd", 10, {kRight, kRight, kDelete, kEnter}, 13,
       "abcd", 3, {"char 97", "char 98", "prompt _DEL", "char 32"}},
      {"F4 silences typing and says so", "", 20, {kF4, Chr('a'), kF4, Chr('b'), kEnter}, 13, "ab", 3,
       {"prompt _FALDLG", "prompt _FALACI", "char 98"}},
      {"Ctrl+\\ plays the dial tones", "0800,123", 20, {Chr(28, kCtrl), kEnter}, 13, "0800,123", 1,
       {"tone dtmf_0", "tone dtmf_8", "tone dtmf_0", "tone dtmf_0", "pause 1000", "tone dtmf_1", "tone dtmf_2",
        "tone dtmf_3"}},
      {"# and * have tones of their own", "*#a", 20, {Chr(28, kCtrl), kEnter}, 13, "*#a", 1, {"tone dtmf_X", "tone dtmf_#"}},
      {"F12 on nothing", "  ", 20, {kF12, kEnter}, 13, "", 1, {"beep"}},
      {"a line of no capacity takes nothing", "abc", 0, {Chr('x'), kRight, kEnter}, 13, "", 1, {"beep", "beep"}},
  };
  for (const KeyCase& c : cases) {
    // Edit changes its argument in place, so each row works on a copy.
    std::string text = c.offered;
    EXPECT_EQ(Edit(text, c.keys, c.max_len, 40), c.result) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(LastCursorColumn(), c.cursor) << c.what;
    // Edit empties the trace before it starts, so what is read here belongs to this row alone.
    EXPECT_EQ(Heard(), c.heard) << c.what;
    // Whether typed keys are spoken outlives a call, and F4 switches it. It is turned on again so
    // that the next row doesn't depend on how this one left it.
    txwin::SetEchoTyped(true);
  }
}

TEST_F(EditorTest, AltDigitsDoNothingAndOtherCodesEndTheEditing) {
  std::string text = "ab";
  for (std::uint8_t code : {120, 129}) {
    // The 0 has to come first: it marks the next byte as an extended code. Without it, 120 would
    // be the letter x.
    TxCrt::PushKey(0);
    TxCrt::PushKey(code);
  }
  // The pushed codes are read ahead of the scripted Enter, so a result of 13 shows that neither of
  // them ended the editing.
  EXPECT_EQ(Edit(text, {kEnter}), 13);
  EXPECT_EQ(Heard(), Lines{});
  TxCrt::PushKey(0);
  TxCrt::PushKey(104);  // Alt+F1 as the console codes it
  // With no script, the pushed code alone must end the call. If the editor asked for one more key,
  // the bench would count an overrun and Edit would fail.
  EXPECT_EQ(Edit(text, {}), 104);
  EXPECT_EQ(text, "ab");
}

TEST_F(EditorTest, EchoTypedIsKeptBetweenCalls) {
  std::string text;
  Edit(text, {kF4, kEnter});
  EXPECT_FALSE(txwin::EchoTyped());
  // Edit throws away earlier events first, so F4's own announcement isn't in what is checked
  // below.
  Edit(text, {Chr('z'), kEnter});
  EXPECT_EQ(text, "z");
  EXPECT_EQ(Heard(), Lines{});  // typed silently
  txwin::StartFrontEndUnit();
  EXPECT_TRUE(txwin::EchoTyped());
}

TEST_F(EditorTest, ShiftSelectsAndDeleteRemovesTheSelection) {
  // After these presses "abc" is selected and the cursor stands before the d. So Shift+Delete
  // leaves "def", a plain Delete takes the d, and an x lands between c and d. Typing doesn't
  // replace a selection, whereas a paste does (see CopyAndPaste).
  const Script select3 = Times(3, Vk(console::VK_RIGHT, kShift));
  const struct {
    const char* what;
    Script keys;
    std::string text;
    Lines heard;
  } cases[] = {
      {"Shift+Delete removes the selection", select3 + Script{Vk(console::VK_DELETE, kShift), kEnter}, "def",
       {"char 97", "char 98", "char 99", "prompt _DEL", "char 97", "char 98", "char 99"}},
      {"a plain Delete clears it and deletes one character", select3 + Script{kDelete, kEnter}, "abcef",
       {"char 97", "char 98", "char 99", "prompt _DEL", "char 100"}},
      {"a typed character clears it", select3 + Script{Chr('x'), kEnter}, "abcxdef",
       {"char 97", "char 98", "char 99", "char 120"}},
  };
  for (const auto& c : cases) {
    std::string text = "abcdef";
    EXPECT_EQ(Edit(text, c.keys), 13) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    EXPECT_EQ(Heard(), c.heard) << c.what;
  }
}

TEST_F(EditorTest, TheSelectionIsDrawnOnBackgroundEight) {
  std::string text = "abcdef";
  Edit(text, {Vk(console::VK_RIGHT), Vk(console::VK_RIGHT, kShift), Vk(console::VK_RIGHT, kShift), kEnter});
  // The bench takes one snapshot per key request, so four keys make four. ASSERT stops the test on
  // a smaller count, where index 3 would be out of range.
  ASSERT_EQ(backend_.row_attrs.size(), 4u);
  const std::string& attrs = backend_.row_attrs[3];  // as Enter was asked for
  const std::uint8_t plain = TxCrt::CurrentAttr();
  EXPECT_EQ(static_cast<std::uint8_t>(attrs[0]), plain);
  // The high four bits are the background. The cast comes first because plain char may be signed,
  // and an attribute of 0x80 or more would then shift as a negative number. Right passed the a, so
  // b and c are selected, at index 1 and 2.
  EXPECT_EQ(static_cast<std::uint8_t>(attrs[1]) >> 4, 8);
  EXPECT_EQ(static_cast<std::uint8_t>(attrs[2]) >> 4, 8);
  EXPECT_EQ(static_cast<std::uint8_t>(attrs[3]), plain);
  EXPECT_EQ(backend_.row_chars[3].substr(0, 6), "abcdef");
  // On exit the field is drawn again without the highlight.
  EXPECT_EQ(TxCrt::ReadScreenAttr(2, 5), plain);
}

TEST_F(EditorTest, CopyAndPaste) {
  const struct {
    const char* what;
    std::string offered, clipboard;
    Script keys;
    std::string text, copied;
  } cases[] = {
      {"copy with no selection: the line and CR LF", "abc", "", {Vk(console::VK_INSERT, kCtrl), kEnter}, "abc",
       "abc\r\n"},
      {"Ctrl+C copies the selection", "abcdef", "",
       {Vk(console::VK_RIGHT, kShift), Vk(console::VK_RIGHT, kShift), Chr(3, kCtrl), kEnter}, "abcdef", "ab"},
      {"paste goes in at the cursor, first line only", "abc", "xy\r\nz", {kRight, Chr(22, kCtrl), kEnter}, "axybc",
       "xy\r\nz"},
      {"paste as the first key replaces the offered text", "abc", "xy", {Vk(console::VK_INSERT, kShift), kEnter}, "xy",
       "xy"},
      {"paste replaces the selection", "abcdef", "XY",
       {Vk(console::VK_RIGHT, kShift), Vk(console::VK_RIGHT, kShift), Vk(console::VK_RIGHT, kShift), Chr(22, kCtrl),
        kEnter},
       "XYdef", "XY"},
      {"the pasted text becomes the selection", "abc", "XY", {kEnd, Chr(22, kCtrl), Vk(console::VK_DELETE, kShift), kEnter},
       "abc", "XY"},
      {"a terminal's paste arrives as the clipboard and Shift+Insert", "abc", "", {kRight, PasteEvent("zz\n"), kEnter},
       "azzbc", ""},
      {"paste into a full line changes nothing", "abcde", "XY", {kEnd, Chr(22, kCtrl), kEnter}, "abcde", "XY"},
  };
  for (const auto& c : cases) {
    // Done for rows that start with an empty clipboard too, so that nothing is left over from the
    // row before.
    TxCrt::CopyToClipboard(c.clipboard.c_str());
    std::string text = c.offered;
    // Only "abcde" gets a capacity equal to its length, which makes it the full line that a paste
    // can't enter.
    const std::int32_t max_len = c.offered == "abcde" ? 5 : 20;
    EXPECT_EQ(Edit(text, c.keys, max_len, 20), 13) << c.what;
    EXPECT_EQ(text, c.text) << c.what;
    // A paste that uses just the "xy" of a two-line clipboard must still leave both lines there.
    EXPECT_EQ(backend_.clipboard, c.copied) << c.what;
  }
}

TEST_F(EditorTest, ALineThatIsNotEditableKeepsItsText) {
  // With nothing to paste, Ctrl+V would leave the text alone even in an editable line and prove
  // nothing.
  TxCrt::CopyToClipboard("XY");
  std::string text = "abc";
  const Script keys = {Chr('x'),      kRight,         kBackspace,     kDelete, Chr(4, kCtrl), Chr(25, kCtrl),
                       Chr(21, kCtrl), Chr(22, kCtrl), Chr(8, kCtrl), kEnter};
  EXPECT_EQ(Edit(text, keys, 20, 20, false), 13);
  EXPECT_EQ(text, "abc");
  // Deleting and blanking announce themselves with prompts such as _DEL, so none may be heard.
  // Beeps and characters are allowed.
  for (const std::string& heard : Heard()) EXPECT_EQ(heard.find("prompt"), std::string::npos) << heard;
}

TEST_F(EditorTest, LinesAreCutToTheirCapacityOf2048) {
  std::string text(3000, 'a');
  // The capacity of 5000 is brought down to 2048, so End lands on place 2049 and the b is refused
  // with a beep.
  EXPECT_EQ(Edit(text, {kEnd, Chr('b'), kEnter}, 5000, 70), 13);
  EXPECT_EQ(text, std::string(2048, 'a'));
  EXPECT_EQ(Heard(), Lines{"beep"});
  EXPECT_EQ(LastCursorColumn(), 71);  // the field scrolled: the cursor just after it
  EXPECT_EQ(backend_.row_chars.back().substr(0, 71), std::string(70, 'a') + " ");
}

TEST_F(EditorTest, TheBottomRightCellIsNeverWritten) {
  TxCrt::MoveCursor(1, 1);
  // A mark on the top row, which would move away if the screen scrolled.
  TxCrt::WriteToConsole("topo");
  std::string text(80, 'a');
  // The field covers the 80 columns of the last row. Filling its last cell would carry the cursor
  // past the end of the screen and scroll it, so the 80th a stays in the text but isn't drawn.
  EXPECT_EQ(Edit(text, {kEnter}, 80, 80, true, 1, TxCrt::ScreenRows), 13);
  EXPECT_EQ(TxCrt::ReadScreenChar(79, TxCrt::ScreenRows), 'a');
  EXPECT_EQ(TxCrt::ReadScreenChar(80, TxCrt::ScreenRows), ' ');
  EXPECT_EQ(TxCrt::ReadScreenChar(1, 1), 't');  // nothing scrolled
  EXPECT_EQ(backend_.scrolls, 0);
}

TEST_F(EditorTest, AFieldAtTheRightEdgeKeepsOneColumn) {
  for (const int x : {78, 79, 80}) {
    std::string text = "abc";
    // ReadLineToEdge is called without Edit here, so the script has to be loaded by hand.
    backend_.script.assign({kRight, kEnter});
    EXPECT_EQ(txwin::ReadLineToEdge(text, x, 3, 20, true), 13) << x;
    EXPECT_EQ(text, "abc") << x;
    EXPECT_EQ(TxCrt::ReadScreenChar(x, 3), 'a') << x;
  }
}

// The editor reads the line as written: with running text read by pauses and
// normalised, Ctrl+F1 and F1 still say every mark's name and the digits as typed.
TEST_F(EditorTest, TheEditorSaysTheNamesOfMarksWhateverTheSettings) {
  const Script keys = {Vk(console::VK_F1, kCtrl), kF1, kF1, kF1, kEnter};
  txwin::detail::FrontEndState& s = txwin::detail::S();
  std::string text = "Sr. 1.021, R$ 5.";
  Edit(text, keys);
  const Lines as_written = Heard();
  // The reference run must really name the comma (44) and the period (46). Otherwise two runs that
  // both left them out would compare equal and pass.
  EXPECT_NE(std::find(as_written.begin(), as_written.end(), "char 44"), as_written.end());
  EXPECT_NE(std::find(as_written.begin(), as_written.end(), "char 46"), as_written.end());
  // Set after the first run, so that the two runs differ in these settings alone.
  s.marks_as_pauses = s.normalize = true;
  text = "Sr. 1.021, R$ 5.";
  Edit(text, keys);
  EXPECT_EQ(Heard(), as_written);
}

TEST_F(EditorTest, ScreenReviewWithCtrlAltF9OrItsAlternativeKey) {
  for (const Script& review : {Script{Vk(console::VK_F9, kCtrl | kAlt)}, AltKey('R')}) {
    // The count is a static that SetUp clears once per test, not once per pass of this loop.
    ReviewCount() = 0;
    std::string text = "ab";
    EXPECT_EQ(Edit(text, Script{kRight} + review + Script{Chr('x'), kEnter}), 13);
    EXPECT_EQ(ReviewCount(), 1);
    EXPECT_EQ(text, "axb");  // editing goes on where it was
    // The review must fall between the a that Right says and the typed x. The outer parentheses
    // keep the macro from splitting the list at its commas.
    EXPECT_EQ(Heard(), (Lines{"char 97", "review", "char 120"}));
  }
}

}  // namespace
}  // namespace editor_test
