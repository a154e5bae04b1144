// Private-profile (INI) reading with the Windows rules: sections and keys compared
// ignoring case, the first matching section and, in it, the first matching key
// win; blanks around keys and values trimmed; one pair of enclosing quotes (" or ')
// removed; lines starting with ";" are comments; lines without "=" are ignored;
// "[name]" lines may carry text after "]", and a "[" line without "]" is ignored;
// CRLF, LF and CR line ends all work. The file's text is taken as UTF-8 when it is
// valid multi-byte UTF-8, else as CP1252; sections, keys and values are CP1252.
//
// A bare file name (no "/") is looked up in the Windows directory, found ignoring
// case; when that directory is the user's own settings directory, a key its file
// does not hold is read from the installed file of the same name (see paths.h).
// Missing files and keys give the caller's default. Nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Copies the value (or the default, trailing blanks removed) into `buffer`, cut to
// `size` - 1 bytes and NUL-terminated; returns the number of bytes copied, not
// counting the NUL. With `size` 0 nothing is written and 0 is returned.
std::size_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, char* buffer,
                                    std::size_t size, const std::string& file);

// The same as a string; `size` as above, SIZE_MAX for no cut (directory values).
std::string ProfileString(std::string_view section, std::string_view key,
                          std::string_view default_value, const std::string& file,
                          std::size_t size = SIZE_MAX);

// True when the file holds the key in the section (even with an empty value).
bool ProfileKeyPresent(std::string_view section, std::string_view key,
                       const std::string& file);

// The value's integer with the Windows rule: an optional sign and the leading
// decimal digits (none: 0), wrapping modulo 2^32; the default when the key is
// missing or its value empty.
int GetPrivateProfileInt(std::string_view section, std::string_view key,
                         int default_value, const std::string& file);

// An integer by the rule of GetPrivateProfileInt, from a value already read.
int ProfileStringToInt(std::string_view value, int default_value);

// Forgets every parsed file. Files are cached by path, identity, size and times,
// and only once they are a few seconds old, so a file rewritten within the same
// clock tick is never served stale.
void ClearProfileCache();

// Parsing and lookup without a file, for other readers of INI-shaped text.

struct ProfileEntry {
  std::string key;
  std::string value;
};

struct ProfileSection {
  std::string name;
  std::vector<ProfileEntry> entries;
};

struct ProfileText {
  std::vector<ProfileSection> sections;
};

// Parses a file's raw bytes (converted to CP1252 as above).
ProfileText ParseProfileText(std::string_view raw);

// The value of the key in the first section of that name; nullptr when absent.
const std::string* FindProfileValue(const ProfileText& text, std::string_view section,
                                    std::string_view key);

// Copies `value` into `buffer` cut to `size` - 1 bytes, NUL-terminated; returns the
// bytes copied. Writes nothing when `size` is 0 or `buffer` is null.
std::size_t CopyProfileValue(std::string_view value, char* buffer, std::size_t size);

}  // namespace platform
