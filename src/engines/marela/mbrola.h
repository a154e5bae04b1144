// mbrola: the binding of an MBROLA synthesizer library, loaded by name with
// dlopen. Its 23 entry points are resolved by name; a library missing any one of
// them is released again and not used. The library is the one the settings name
// ([MARELATTS] BIBLIOTECA: a path or a library name); with no name, an installed
// MBROLA library (libmbrola.so) when one loads, else our own synthesizer
// (libtalixa-mbrola.so), looked up next to the program, in <exe>/../lib, in the
// installed library directory and then by name.
//
// The calls below are those the driver makes; they must be made only while a
// library is bound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mbrola {

// The entry points' names, in the order they are resolved.
inline constexpr int kEntryPointCount = 23;
extern const char* const kEntryPointNames[kEntryPointCount];

// The libraries to try for a BIBLIOTECA setting, in order: the setting alone when
// it is not empty.
std::vector<std::string> LibraryCandidates(const std::string& setting);

// Loads the library and resolves every entry point; false, with nothing loaded
// and the reason in BindError(), when it cannot be loaded or lacks one.
bool BindMbrola(const std::string& library);
// Releases the library if one is loaded.
void UnbindMbrola();
bool MbrolaBound();
// The library bound (as it was named), and why the last binding failed.
const std::string& BoundLibrary();
const std::string& BindError();

// The synthesizer's calls.
int InitMbr(const std::string& database_path);  // below 0: the database cannot be used
void SetNoErrorMbr(int no_error);
int ResetMbr();
int WriteMbr(const std::string& line);          // a phoneme line ending in CR LF
int LastErrorMbr();
std::string LastErrorStrMbr();                  // the synthesizer's reason, "" if none
int FlushMbr();
int ReadMbr(std::int16_t* buffer, int wanted);  // samples written; 0 or less: none now
void CloseMbr();

}  // namespace mbrola
