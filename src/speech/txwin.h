// txwin: the speech front end through which every program of the suite speaks.
// This file grows with the front end; for now it holds how the suite's shared
// settings are found and read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace txwin {

// The value of a key of TALIXA.INI, with "@" standing for the suite's base
// directory. The file is the Windows directory's copy when there is one (the
// user's file over the installed one), else the one in StartDir. An empty section
// means "TALIXA". The base directory is "PGMTALIXA" of "TALIXA" in the same file,
// or StartDir when that is empty or itself begins with "@". A leading "@" and
// every "@" followed by "/" are replaced by the base; nothing else is touched.
// Values are not cut: they are often directories, and Linux paths are long.
std::string ReadSuiteSetting(std::string_view section, std::string_view key);

// Replaces the "@" of a value by the base directory, as ReadSuiteSetting does.
std::string ExpandBaseDirectory(std::string_view value, std::string_view base);

// Reads the "SINTETIZADOR" keys for a speed (1 to 5; its digit ends every key)
// and hands them on: the diphone set name and timing to the synthesizer, the two
// speed switches to the wave output, the three pauses to the front end.
void ApplySynthesizerSettings(std::int32_t speed);

// The front end's state, through accessors named after it.
std::int32_t SpeechSpeed();
std::int32_t PeriodPause();
std::int32_t CommaPause();
std::int32_t ColonPause();

// Tests: the front end's state back to its start values.
void ResetFrontEndForTests();

}  // namespace txwin
