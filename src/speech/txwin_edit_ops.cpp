// Talking line editor: drawing the field and the operations on the line being
// edited (typing, deleting, word moves and reading, the clipboard).
#include <algorithm>
#include <string>
#include <vector>

#include "console/txcrt.h"
#include "speech/txwin.h"

namespace txwin {

namespace {

constexpr std::uint8_t kSelectionBackground = 8;

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
// Letters of a word: "A" to "Z", "a" to "z" and every byte from 128 on.
bool IsWordLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }
// B C D F G H J K L M N P Q R S T V X Z: a word of these alone is an abbreviation.
bool IsConsonant(std::uint8_t c) {
  return c >= 'B' && c <= 'Z' && c != 'E' && c != 'I' && c != 'O' && c != 'U' && c != 'W' && c != 'Y';
}

// The result is a 1-based position, 0 for a line of blanks, so adding 1 gives the cursor place
// just after the text, or 1 on an empty line.
std::int32_t LastNonBlank(const LineEdit& line) {
  const std::size_t p = line.text.find_last_not_of(' ');
  return p == std::string::npos ? 0 : static_cast<std::int32_t>(p) + 1;
}

// Control characters are shown as blanks: written to the console they would move
// its cursor or scroll the screen.
std::string Printable(std::string s) {
  // Each byte is replaced one for one, so the length, and with it the column of every character,
  // stays the same.
  for (char& c : s)
    if (static_cast<std::uint8_t>(c) < 32) c = ' ';
  return s;
}

// Characters from..to-1 (1-based), cut to the text.
std::string Stretch(const LineEdit& line, std::int32_t from, std::int32_t to) {
  // Both ends are clamped so that substr never starts past the text or gets a negative length;
  // this relies on text holding exactly max_len characters. With max_len 10, a request for 8 to 14
  // becomes 8 to 11 and yields 3 characters.
  from = std::clamp(from, 1, line.max_len + 1);
  to = std::clamp(to, from, line.max_len + 1);
  return line.text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
}

}  // namespace

// The blank returned outside the text also ends the scanning loops below: digit and letter runs
// stop at the line's end without a bounds test of their own.
std::uint8_t LineCharAt(const LineEdit& line, std::int32_t pos) {
  if (pos < 1 || pos > static_cast<std::int32_t>(line.text.size())) return ' ';
  return static_cast<std::uint8_t>(line.text[static_cast<std::size_t>(pos - 1)]);
}

void DrawLineField(LineEdit& line) {
  // Scrolls by the least amount needed. The cursor may stand one column past the field: with width
  // 10 and first_visible 1, cursor 11 does not scroll, while cursor 12 moves first_visible to 2.
  if (line.cursor < line.first_visible) line.first_visible = line.cursor;
  if (line.first_visible + line.width < line.cursor) line.first_visible = line.cursor - line.width;
  const std::string shown = Printable(Stretch(line, line.first_visible, line.first_visible + line.width));
  TxCrt::MoveCursor(line.x, line.y);
  // The selection ends become 0-based field columns. Selecting leftwards leaves the end below the
  // start, hence the swap: start 8, end 3 and first_visible 2 give 6 and 1, drawn as columns 1 to
  // 5.
  std::int32_t a = line.selection_start - line.first_visible;
  std::int32_t b = line.selection_end - line.first_visible;
  if (a > b) std::swap(a, b);
  if (line.selection_end != 0 && a < line.width && b >= 0) {
    const auto n = static_cast<std::int32_t>(shown.size());
    a = std::clamp(a, 0, n);
    b = std::clamp(b, a, n);
    // The attribute is saved so that the text after the selection, and later output, gets its
    // former colours back.
    const std::uint8_t attr = TxCrt::CurrentAttr();
    TxCrt::WriteToConsole(std::string_view(shown).substr(0, static_cast<std::size_t>(a)));
    TxCrt::SetTextBackground(kSelectionBackground);
    TxCrt::WriteToConsole(std::string_view(shown).substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a)));
    TxCrt::SetCurrentAttr(attr);
    TxCrt::WriteToConsole(std::string_view(shown).substr(static_cast<std::size_t>(b)));
  } else {
    TxCrt::WriteToConsole(shown);
  }
  if (shown.size() < static_cast<std::size_t>(TxCrt::ScreenColumns)) TxCrt::ClearToLineEnd();
  TxCrt::MoveCursor(line.x + line.cursor - line.first_visible, line.y);
}

void InsertTypedChar(LineEdit& line, std::uint8_t c) {
  if (!line.editable) return;
  // The cursor may stand at max_len + 1, after the last character; there is no cell to type into
  // there.
  if (line.max_len < line.cursor) {
    Beep();
    return;
  }
  // Inserting one character and dropping the last keeps the text at exactly max_len, which Stretch
  // and the cursor limits depend on.
  line.text.insert(static_cast<std::size_t>(line.cursor - 1), 1, static_cast<char>(c));
  line.text.pop_back();
  // The character is shown at once, before its sound; the shifted rest of the line appears at the
  // next DrawLineField.
  const std::int32_t column = line.cursor - line.first_visible;
  if (column >= 0 && column < line.width) {
    TxCrt::MoveCursor(line.x + column, line.y);
    TxCrt::WriteToConsole(Printable(std::string(1, static_cast<char>(c))));
  }
  if (EchoTyped()) PlayCharSound(c);
  ++line.cursor;
}

void DeleteAtCursor(LineEdit& line, bool with_prompt) {
  if (!line.editable) return;
  if (line.cursor < 1 || line.cursor > line.max_len) {
    Beep();  // past the end of the text: nothing to delete
    return;
  }
  const auto c = static_cast<std::uint8_t>(line.text[static_cast<std::size_t>(line.cursor - 1)]);
  line.text.erase(static_cast<std::size_t>(line.cursor - 1), 1);
  // The blank restores the length to max_len. The cursor does not move, so repeated calls remove
  // consecutive characters.
  line.text.push_back(' ');
  DrawLineField(line);
  if (with_prompt) PlayPrompt("_DEL");
  PlayCharSound(c);
}

void NextWordStart(LineEdit& line) {
  std::int32_t p = line.cursor;
  const std::uint8_t c = LineCharAt(line, p);
  if (c != ' ') {
    if (IsDigit(c)) {
      while (IsDigit(LineCharAt(line, p))) ++p;
    } else {
      // The first character is passed whatever it is, so a sign is skipped together with letters
      // directly after it. Digits form their own run: from the "a" of "a1" the move lands on "1".
      ++p;
      while (IsWordLetter(LineCharAt(line, p))) ++p;
    }
  }
  while (p <= line.max_len && LineCharAt(line, p) == ' ') ++p;
  if (p > line.max_len) {
    // With no further word, the cursor goes just after the last non-blank rather than to the end
    // of the padding.
    line.cursor = LastNonBlank(line) + 1;
    Beep();
  } else {
    line.cursor = p;
    Click();
  }
}

void PrevWordStart(LineEdit& line) {
  std::int32_t p = line.cursor - 1;
  while (p >= 1 && LineCharAt(line, p) == ' ') --p;
  // A sign matches neither run and is a stop by itself. In "ab cd" with the cursor at 6, p starts
  // at 5 and goes back to 4.
  if (p >= 1) {
    const std::uint8_t c = LineCharAt(line, p);
    if (IsDigit(c)) {
      while (p > 1 && IsDigit(LineCharAt(line, p - 1))) --p;
    } else if (IsWordLetter(c)) {
      while (p > 1 && IsWordLetter(LineCharAt(line, p - 1))) --p;
    }
  }
  // Reaching position 1 counts as the edge, even when a word starts there.
  if (p <= 1) {
    line.cursor = 1;
    Beep();
  } else {
    line.cursor = p;
    Click();
  }
}

void SpeakNextWord(LineEdit& line) {
  std::int32_t p = line.cursor;
  while (p <= line.max_len && LineCharAt(line, p) == ' ') ++p;
  if (p > line.max_len) {
    Beep();  // nothing more to read; the cursor stays
    return;
  }
  // Only the test character is raised to upper case; the text spoken below keeps its own case.
  const std::uint8_t c = static_cast<std::uint8_t>(UpperText(std::string(1, static_cast<char>(LineCharAt(line, p))))[0]);
  std::int32_t q = p + 1;
  if (IsDigit(c) || c == '-') {
    while (IsDigit(LineCharAt(line, q))) ++q;
    SpeakText(Stretch(line, p, q), Reading::kAsWritten);
  } else if (IsWordLetter(c)) {
    while (IsWordLetter(LineCharAt(line, q))) ++q;
    const std::string word = Stretch(line, p, q);
    // IsConsonant accepts upper case only, so the word is raised first. Bytes from 128 on fail it,
    // so a word with such a letter is spoken, not spelled.
    const std::string upper = UpperText(word);
    if (std::all_of(upper.begin(), upper.end(), [](char ch) { return IsConsonant(static_cast<std::uint8_t>(ch)); }))
      SpellText(word);  // an abbreviation is spelled
    else
      SpeakText(word, Reading::kAsWritten);
  } else {
    SpellText(Stretch(line, p, q));
  }
  line.cursor = q;
}

void DeleteWord(LineEdit& line) {
  // From inside a word, goes back to its start first, so that the whole word is removed.
  if (line.cursor > 1 && LineCharAt(line, line.cursor - 1) != ' ') PrevWordStart(line);
  const std::int32_t a = line.cursor;
  NextWordStart(line);
  // The stretch a to b takes in the following blanks. In "one two" with the cursor at 2, a is 1
  // and b is 5, so four deletions leave "two". If the cursor is already past the last word, b is
  // not above a and nothing is deleted.
  const std::int32_t b = line.cursor;
  PrevWordStart(line);
  line.cursor = a;
  for (std::int32_t i = a; i < b; ++i) DeleteAtCursor(line, i == a);
}

void CopyLine(const LineEdit& line) {
  std::string copied;
  // A selection is copied without a line end; its ends are put in order because it may have been
  // made leftwards.
  if (line.selection_start != 0 && line.selection_end != 0)
    copied = Stretch(line, std::min(line.selection_start, line.selection_end),
                     std::max(line.selection_start, line.selection_end));
  else
    copied = line.text.substr(0, static_cast<std::size_t>(LastNonBlank(line))) + "\r\n";
  TxCrt::CopyToClipboard(copied.c_str());
}

void PasteIntoLine(LineEdit& line) {
  if (!line.editable) return;
  std::vector<char> buffer(line.text.size() + 1, '\0');
  TxCrt::PasteFromClipboard(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
  std::string p(buffer.data());
  // Without a line end find_first_of gives npos, and the whole text is kept.
  p = p.substr(0, p.find_first_of("\r\n"));
  // As with typing, a paste as the first key replaces the offered text.
  if (line.first_key) {
    Click();
    Click();
    line.text.assign(line.text.size(), ' ');
  }
  // old_end is where the kept tail begins: at the cursor for a plain insertion, after the
  // selection when that is being replaced.
  std::int32_t old_end = line.cursor;
  if (line.selection_start != 0 && line.selection_end != 0) {
    line.cursor = std::min(line.selection_start, line.selection_end);
    old_end = std::max(line.selection_start, line.selection_end);
  }
  line.selection_start = line.cursor;
  // For "abcdef" with max_len 6 and 2 to 4 selected, pasting "XYZ" gives "aXYZdef", cut to
  // "aXYZde"; the selection becomes 2 to 5 and the cursor stays at 2.
  std::string joined = Stretch(line, 1, line.cursor) + p + Stretch(line, old_end, line.max_len + 1);
  joined.resize(static_cast<std::size_t>(line.max_len), ' ');
  line.text = joined;
  // The selection covers what was pasted, as far as it fits in the line.
  line.selection_end = std::min(line.selection_start + static_cast<std::int32_t>(p.size()), line.max_len + 1);
}

}  // namespace txwin
