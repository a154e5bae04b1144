// File operations with the Windows habits the suite relies on: names matched
// case-insensitively, "exists" meaning a regular file, whole files read at once.
// Failures are results (empty path, false); nothing here throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// True when the path names a regular file (after following symbolic links).
bool IsRegularFile(const std::string& path);

// True when the path names a directory (after following symbolic links).
bool IsDirectory(const std::string& path);

// The path of a regular file called `name` in `dir`: "dir/name" when that exists,
// else the matching entry whose name equals `name` ignoring case, both names taken
// in their CP1252 form (UTF-8 names converted, others as CP1252 bytes) so that
// "AÇÃO.WAV" in CP1252 finds "ação.wav" stored in UTF-8. Among several matches the
// smallest name in byte order wins, so the choice does not depend on directory
// order. Empty when nothing matches or `name` is empty or holds a "/" (then only
// the exact path is tried). An empty `dir` means the current directory.
std::string FindFileCaseInsensitive(const std::string& dir, std::string_view name);

// The same for an entry of any kind (a directory, for example).
std::string FindEntryCaseInsensitive(const std::string& dir, std::string_view name);

// Reads the file into `out` (replacing its contents), at most `max_bytes` of it.
// False, with `out` empty, when the file cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out,
                   std::size_t max_bytes = SIZE_MAX);

// `dir` and `name` joined by one "/"; `name` alone when `dir` is empty.
std::string JoinPath(std::string_view dir, std::string_view name);

}  // namespace platform
