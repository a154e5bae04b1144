// Text encoding at the program's edges: inside, every text is Windows-1252 bytes;
// terminals, the clipboard, file names and presentation text are Unicode (UTF-8).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point of a CP1252 byte; 0 for the five bytes CP1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
char32_t Cp1252ToCodePoint(std::uint8_t byte);

// CP1252 bytes -> UTF-8. Undefined bytes become U+FFFD.
std::string Cp1252ToUtf8(std::string_view bytes);

// Appends the best-fit CP1252 form of one code point. Never produces bytes
// 0x80-0x9F: typographic quotes become '"' and '\'', dashes '-', the ellipsis
// "...", bullets a blank, the euro sign the word "euro", Š š Ž ž Œ œ Ÿ their plain
// letters, decomposable letters lose the marks CP1252 lacks; anything else
// (including C1 controls) becomes a blank. Code points below 0x80 and U+00A0-U+00FF
// pass as their byte. A combining mark joins the letter just appended when CP1252
// has the composed letter (decomposed text: "a" + U+0303 -> "ã") and is dropped
// otherwise; zero-width format characters (U+200B-U+200F, U+2060, U+FEFF) are dropped.
void AppendCodePointAsCp1252(char32_t cp, std::string& out);

// UTF-8 -> CP1252 with the best fit above. Invalid UTF-8 sequences become a blank.
std::string Utf8ToCp1252(std::string_view utf8);

// The text with each invalid UTF-8 subpart replaced by U+FFFD, so that it can be
// handed on as Unicode. Utf8ToCp1252 gives the same result for both (a blank for
// each subpart), and ASCII bytes stay where they were.
std::string ValidUtf8(std::string_view text);

// True when the text is valid UTF-8 and holds at least one multi-byte sequence.
bool IsMultibyteUtf8(std::string_view text);

// A text file's bytes as CP1252: converted from UTF-8 when the whole file is
// valid UTF-8 holding a multi-byte sequence, else taken as CP1252 bytes as they are.
std::string TextFileToCp1252(std::string_view raw);

// Lower case of a CP1252 byte: ASCII letters, À-Þ (not ×), Š Œ Ž Ÿ.
char Cp1252ToLower(char byte);

// Equality of two CP1252 texts ignoring letter case (as Cp1252ToLower folds it).
bool EqualsIgnoreCaseCp1252(std::string_view a, std::string_view b);

}  // namespace platform
