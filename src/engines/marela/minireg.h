// minireg: reading string values of the registry. On Linux the registry is the
// file registry.ini of the Windows directory: one section per key path, named
// after the root key ("[HKEY_LOCAL_MACHINE\SOFTWARE\TCTS\Mbrola\databases\BR4]",
// matched ignoring case), one entry per value name, "@" the key's default value,
// every value a string. A user's registry.ini is read over the installed one, as
// TALIXA.INI is.
//
// An MBROLA database key (HKEY_LOCAL_MACHINE\SOFTWARE\TCTS\Mbrola\databases\<name>)
// that the file does not hold has the default value /usr/share/mbrola/<name>/<name>
// when that file exists: where Linux installs MBROLA voices.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace minireg {

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine, Users };

// The root key's name as registry.ini spells its sections ("HKEY_LOCAL_MACHINE").
std::string_view RootKeyName(RootKey root);

// `path` holds the key path and the value name, split at its last "\"; an empty
// value name reads the key's default value. True with the value's text; false,
// leaving `value` unchanged, for a path without "\", a key or value that is not
// there.
bool RegReadString(RootKey root, std::string_view path, std::string& value);

// The same, from the file alone: no MBROLA voice found in /usr/share/mbrola.
bool RegReadStoredString(RootKey root, std::string_view path, std::string& value);

// Position (from 1) of the last `c` in `text`; 0 when there is none.
std::size_t LastCharPos(char c, std::string_view text);

// Tests: where installed MBROLA voices are looked up ("" back to /usr/share/mbrola).
void SetMbrolaVoicesDirForTests(std::string dir);

}  // namespace minireg
