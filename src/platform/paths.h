// Where the suite's files live on Linux: the data root, the Windows directory
// (home of TALIXA.INI), the installed settings directory, the executable's
// directory and the start-up directory; bare profile names resolved in the Windows
// directory; and the suite's settings read with the user's file over the installed
// one. Directories are found once and kept until ResetPathsForTests().
// Nothing here throws; directories have no trailing "/".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Unit start: captures the current directory as StartDir().
void InitPaths();

// Forgets every directory found, StartDir() and the test overrides, so that the
// next call looks again (after a test changed the environment).
void ResetPathsForTests();

// Test overrides of StartDir() and ExecutableDirectory(); setting the latter
// also forgets every directory found from it.
void SetStartDirForTests(std::string dir);
void SetExecutableDirectoryForTests(std::string dir);

// The directory of the running program (from /proc/self/exe); empty if unknown.
std::string ExecutableDirectory();

// The current directory at start-up (captured at first use if InitPaths() was
// not called).
std::string StartDir();

// $TALIXA_DATA; else <exe>/../share/talixa when it is a directory (the build
// tree); else the installed data directory.
std::string DataRoot();

// The settings directory of an install under `prefix`, as GNUInstallDirs places
// the system configuration: /etc/talixa for the prefixes "/" and "/usr",
// /etc/opt/NAME/talixa for /opt/NAME, <prefix>/etc/talixa otherwise (/usr/local,
// the build tree).
std::string SettingsDirectoryForPrefix(std::string_view prefix);

// SettingsDirectoryForPrefix(<exe>/..) when it is a directory (the build tree, or
// the install the program runs from); else the settings directory compiled in.
// The suite's default TALIXA.INI lives here.
std::string InstalledSettingsDirectory();

// The user's own settings directory: $XDG_CONFIG_HOME/talixa, or
// ~/.config/talixa; empty when neither can be told.
std::string UserSettingsDirectory();

// $TALIXA_WINDIR; else UserSettingsDirectory() when it holds a TALIXA.INI (name
// matched ignoring case); else InstalledSettingsDirectory().
std::string WindowsDirectory();

// A bare name ("TALIXA.INI") -> that file in WindowsDirectory(), found ignoring
// case (the plain join when absent); a name holding "/" is returned as it is.
std::string ResolveProfileName(std::string_view name);

// For a bare name, when WindowsDirectory() is the user's own directory: the
// installed file of that name (found ignoring case), which supplies the keys the
// user's file does not hold. Empty otherwise.
std::string FallbackProfileName(std::string_view name);

// A setting of the suite's TALIXA.INI, user's file over the installed one; the
// value cut to `size` - 1 bytes (SIZE_MAX: no cut).
std::string ReadSuiteProfile(std::string_view section, std::string_view key,
                             std::string_view default_value, std::size_t size = SIZE_MAX);

}  // namespace platform
