// txarq: the talking file picker. The user types a name or a pattern on a talking
// input line; a plain name ends the choice at once, while a pattern (or a line
// left with another key) opens a coloured list of the matching files that is read
// aloud as the user moves through it.
//
// Names: every entry keeps the file system's bytes (what is returned and handed
// to the file system) and its CP1252 form (what is matched, folded, sorted, drawn
// and spoken). Typed text is CP1252 and is turned into UTF-8 before any file-system
// call, so ChooseFile and PickFile always return file-system bytes. "/" is the
// only directory separator.
//
// Errors are results: an empty name, an empty list. Nothing here throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace txarq {

// File attribute bits, as the directory search reports them.
constexpr std::int32_t faReadOnly = 1;
constexpr std::int32_t faHidden = 2;
constexpr std::int32_t faSysFile = 4;
constexpr std::int32_t faVolumeID = 8;
constexpr std::int32_t faDirectory = 16;
constexpr std::int32_t faArchive = 32;

// What the directory search gives for an entry besides its attributes.
struct TFindData {
  std::string cFileName;           // the long name, CP1252 form (control characters as "?")
  std::string cAlternateFileName;  // the short 8.3 name: none on this system, so empty
};

// One directory entry of the list.
struct TMySearchRec {
  std::uint32_t Time = 0;  // last write, local time, packed DOS date and time
  std::uint32_t Size = 0;  // bytes, at most 0xFFFFFFFF
  std::int32_t Attr = 0;   // fa* bits
  std::string Name;        // the file system's bytes
  TFindData FindData;
  bool marked = false;
};

using TFileList = std::vector<TMySearchRec>;

// ---- Names ------------------------------------------------------------------------
// The CP1252 form of a file-system name: converted from UTF-8 when it is UTF-8
// with a multi-byte sequence, else its bytes as they are; control characters
// (below 32, and 127) become "?".
std::string ShownName(std::string_view fs_name);

// The folding used for sorting: "a"-"z" to capitals, bytes from 128 through the
// 128-entry table (accented letters to their plain capital, most symbols to 254),
// every other byte unchanged.
extern const std::uint8_t kFoldTable[128];
std::uint8_t FoldChar(std::uint8_t c);
std::string FoldName(std::string_view cp1252_name);

// Whether a CP1252 name matches a pattern of "*" (any run) and "?" (one
// character), ignoring letter case; a pattern ending in ".*" also matches the
// names that the pattern without it matches (names without a dot, as the
// Windows search does).
bool MatchesPattern(std::string_view cp1252_name, std::string_view cp1252_pattern);

// A modification time in the packed DOS form, local time; dates before 1980 give
// 1980-01-01 00:00:00, dates after 2107 the last representable moment.
std::uint32_t DosDateTime(std::int64_t unix_seconds);

// ---- Reading and ordering a directory ------------------------------------------------
// Lists the entries of the working directory matching the pattern (a file-system
// name pattern without directory part) for an attribute set: a pattern holding
// "." gets "*" appended, any other "*.*", so every name that begins as typed
// matches. Hidden entries, system entries and directories are passed over unless
// the set asks for them; of the rest, those whose attributes hold every bit of the
// set are taken, or, for the set faArchive alone, every entry that is not a
// directory; never "." or "..". Entries that are neither regular files nor
// directories (sockets, devices, dangling links) are not listed. An unreadable
// directory gives an empty list.
TFileList ListFiles(std::string_view pattern, std::uint16_t attribute_set);

// Sorts the list in place, ascending: kind 0 by folded name; 1 by extension (the
// text after the last "."; "a"-"z" compared as capitals), ties by folded name;
// 2 by size; 3 by date and time. Entries that compare equal end in the order of
// their folded names, then their bytes, so the order never depends on the
// directory's.
void SortFiles(TFileList& list, std::int32_t sort_kind);

// ---- The picker box --------------------------------------------------------------------
// Colour numbers of the box.
constexpr std::uint8_t kBoxBackground = 6;
constexpr std::uint8_t kItemColour = 15;
constexpr std::uint8_t kDirectoryColour = 3;
constexpr std::uint8_t kMarkedColour = 2;
constexpr std::uint8_t kCurrentColour = 14;

struct TPickerBox {
  std::int32_t left = 1, top = 1, right = 1, bottom = 1;  // 1-based, inclusive
  std::int32_t width = 1;
  std::string prefix;        // " " for a box of more than one row, else empty
  std::int32_t first = 0;    // list index shown on the box's first row
  std::int32_t last = 0;     // list index shown on the box's last row
  std::int32_t current = 0;  // -1 (before the first item) to count (after the last)
  std::uint8_t search_letter = ' ';
  TFileList* list = nullptr;

  std::int32_t Count() const { return list ? static_cast<std::int32_t>(list->size()) : 0; }
  bool Valid(std::int32_t i) const { return i >= 0 && i < Count(); }
};

// The box for a requested rectangle: kept on the screen (a bottom row past the
// last one is clamped to it), never using the screen's bottom-right cell, at
// least one column wide; first := 0, last := bottom - top, current := 0.
TPickerBox SetUpBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                    TFileList& list);

// What lay under the box before it was drawn.
struct TSavedScreen {
  std::int32_t left = 1, top = 1, right = 0, bottom = 0;
  std::vector<std::uint8_t> chars, attrs;  // row by row, left to right
  std::uint8_t current_attr = 0;
  std::int32_t cursor_column = 1, cursor_row = 1;
};
TSavedScreen SaveScreen(const TPickerBox& box);
// Writes the saved cells back row by row, changing the colours only where a
// cell's attribute differs from the one before it, then restores CurrentAttr
// and the cursor.
void RestoreScreen(const TSavedScreen& saved);

// Draws rows first to last of the list (rows past the end are left alone).
void DrawList(TPickerBox& box);
// Draws item i without the highlight (the background is left as it is).
void DrawItem(TPickerBox& box, std::int32_t i);
// Draws item i in the current colour and leaves the cursor at its row's start.
void HighlightItem(TPickerBox& box, std::int32_t i);
// Scrolls the box so that i is shown (as far as the list allows); redraws when it
// moved or when `force` is set.
void ScrollTo(TPickerBox& box, std::int32_t i, bool force);

// ---- The key loop -------------------------------------------------------------------------
// A key as the queue gives it: an ordinary character, or 0 followed by a code.
struct TPickKey {
  bool extended = false;
  std::uint8_t code = 0;
};
// Whether the pass of the key loop ends at this key.
bool EndsPass(TPickKey key);
// Acts on one key (the table of the key loop) for the current item.
void ActOnKey(TPickerBox& box, TPickKey key);
// Moves forward from the item after the current one to the first whose long name
// starts with the letter ("a"-"z" in either case); past the end when none does.
void SearchByLetter(TPickerBox& box, std::uint8_t letter);
// One pass of the key loop: announces the current item and follows the keys until
// one that the loop does not handle, which it returns. Leaves current at -1 when
// the pass ended outside the list or with Esc.
TPickKey KeyLoop(TPickerBox& box);

// ---- The dialogue ----------------------------------------------------------------------------
// The list box alone: lists the mask's files (entering the mask's directory for
// the while), shows them in a box and lets the user choose. Returns the chosen
// name (with the directory in front when it is not the working directory),
// "@TAB@" when the user left with Tab, or empty (Esc, Enter outside the list, no
// match, a directory that cannot be entered). The screen, CurrentAttr, the
// cursor and the working directory are as before when it returns.
std::string PickFile(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                     std::string_view mask, std::uint16_t attribute_set, std::int32_t sort_kind);

// The whole dialogue: the input line, then the list when asked for. Returns the
// chosen file name as file-system bytes, or empty when the user gives up. The
// default mask is CP1252 text, as if typed; it is used when the line is left
// empty with a key other than Enter.
std::string ChooseFile(std::int32_t rows, std::string_view default_mask);

}  // namespace txarq
