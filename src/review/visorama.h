// visorama: screen review. Lets the user explore every cell of the console by
// character, word, field, line and screen, search it and copy it, hearing each
// step. The review starts at the console cursor and ends with Esc, restoring the
// cursor; the screen's contents are never changed.
//
// Positions are 1-based (row, column). The review column runs from 1 to 81, where
// 81 means just past the last column. Nothing here reports errors: an edge of the
// screen or a refused key is answered with a sound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace visorama {

// Runs the review until Esc.
void ScreenReview();

// ---- State ---------------------------------------------------------------------
// The review position; meaningful while the review runs (and kept afterwards, so
// that tests can read where it ended).
std::int32_t ReviewRow();
std::int32_t ReviewColumn();
void SetReviewPosition(std::int32_t row, std::int32_t column);
// The text of the last search; kept for the program's life, across reviews.
const std::string& SearchText();
void SetSearchText(std::string_view text);
// Tests: the review's state back to its start values.
void ResetReviewForTests();

// ---- The screen as the review sees it ----------------------------------------------
// The character at (row, column); a space outside the 80x25 screen.
std::uint8_t ScreenChar(std::int32_t row, std::int32_t column);
// The attribute at (row, column); 0 outside the screen.
std::uint8_t ScreenAttr(std::int32_t row, std::int32_t column);

// Character classes, on CP1252 codes.
bool IsWordChar(std::uint8_t c);        // letters, digits and the accented letters of Portuguese
bool IsConsonant(std::uint8_t c);       // unaccented consonants, W and Y included
bool IsFieldSeparator(std::uint8_t c);  // "!", ":", "?", "|" and the symbols from 176 to 223

// ---- The key commands --------------------------------------------------------------
// Acts on one key of the review (code, and whether it came as 0 + code); the
// two-key commands take their second key themselves. Returns false for Esc.
bool HandleKey(std::uint8_t code, bool extended);
// Keeps the review position on the screen: each correction Beeps and drops the
// keys typed ahead.
void ClampPosition();

// ---- Reading -----------------------------------------------------------------------
// Reads from (r1, c1) to (r2, c2): row by row through an outside engine, word by
// word with the built-in synthesizer, with a Click after each row. A waiting key
// stops it. The position ends where reading stopped (at the row's end when c2 is
// 80 or more) unless `restore` puts it back.
void ReadRange(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2, bool restore);
// Reads the whole review row; the position stays.
void ReadRow();
// Reads the word at the review position and leaves the column just past it; a run
// of one repeated character is said as at most three and passed over whole.
void ReadWordAtPosition();
// Says the review position: row number, a space, column number.
void SpeakPosition();

// ---- Moving ------------------------------------------------------------------------
// The column just past the last non-space of the review row (1 when blank).
void GoToRowEnd();
void PreviousWordStart();  // Ctrl+Left
void NextWordStart();      // Ctrl+Right
// The field around the review column: the cells with the attribute of the review
// cell and no field separator. On a separator cell the field is empty: start is
// the column after it and end the column before.
struct FieldBounds {
  std::int32_t start, end;
};
FieldBounds CurrentFieldBounds();
// Tab: to two columns past the field's end, or the row's end.
void NextField();
// F6: asks for four digits, two of row and two of column.
void GoToTypedPosition();
// The first cell holding an unaccented letter, from the top left / the last one,
// from the bottom right. False (and no move) when the screen has none.
bool GoToFirstLetter();
bool GoToLastLetter();

// ---- Searching and copying ---------------------------------------------------------
// F5: asks for the search text, then searches.
void NewSearch();
// Ctrl+F5: the next occurrence of the search text after the console cursor.
// True when found (the review moves there).
bool SearchAgain();
// The whole screen as text: 25 rows of 80 characters, each ended by CR LF.
std::string ScreenText();
// Ctrl+C: ScreenText onto the clipboard.
void CopyScreen();

}  // namespace visorama
