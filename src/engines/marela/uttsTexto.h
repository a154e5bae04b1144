// What the Marela text side's units share: line lists, the reading of its data
// files, trimming, upper case and the letter class. Texts are CP1252 bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace uttsTexto {

// A list of lines passed from one stage of the pipeline to the next.
using Lines = std::vector<std::string>;

// The lines of a data file as CP1252 (UTF-8 files converted), line ends ("\n",
// "\r\n") removed, each cut to `max_line` bytes. At most the first `max_bytes`
// of the file and `max_lines` lines are read; the rest of the file is left.
// False when the file cannot be read (a directory, a missing file).
inline constexpr std::size_t kMaxDataFileBytes = 16u << 20;
bool ReadDataLines(const std::string& path, Lines& lines, std::size_t max_line = 4096,
                   std::size_t max_lines = 1000000, std::size_t max_bytes = kMaxDataFileBytes);

// The text without blanks and control characters (codes up to 32) at either end.
std::string Trim(std::string_view text);

// Upper case of a CP1252 byte (a-z, à-þ but ÷, š œ ž ÿ), and of a text.
char ToUpper(char c);
std::string ToUpper(std::string_view text);
// Lower case of a CP1252 byte and of a text (the inverse of ToUpper).
char ToLower(char c);
std::string ToLower(std::string_view text);

// The letters the text side knows: A-Z, a-z, and À Á Â Ã Ç É Ê Ì Í Ñ Ó Ô Õ Ù Ú Ü
// with their lower-case forms.
bool IsLetter(char c);

}  // namespace uttsTexto
