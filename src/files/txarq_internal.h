// Internal to the file picker: the seam to the system calls that tests must make
// fail (entering a directory, opening one for listing), and matching helpers.
#pragma once

#include <dirent.h>

#include <string>
#include <string_view>

namespace txarq::detail {

struct SystemCalls {
  int (*change_directory)(const char* path);   // chdir
  DIR* (*open_directory)(const char* path);    // opendir
};

// The calls in use; tests replace them and put them back with the reset.
SystemCalls& Sys();
void ResetSystemCallsForTests();

// Matching with the letter case folded beforehand, so that a directory's names
// are matched against a pattern lowered once.
std::string LoweredName(std::string_view cp1252_text);
bool MatchesLoweredPattern(std::string_view lowered_name, std::string_view lowered_pattern);

}  // namespace txarq::detail
