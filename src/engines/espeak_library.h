// The espeak-ng library, loaded with dlopen the first time an engine that speaks
// with it starts, never linked: a machine without it still runs every program and
// speaks with the built-in voice. The entry points the host calls are resolved by
// name into a table; a library lacking any one of them is released and not used.
// Once loaded it stays loaded for the rest of the program (its synthesis thread
// runs inside it).
//
// Main thread only. Internal to the engines module (the types and constants come
// from espeak-ng's own header).
#pragma once

#include <espeak-ng/speak_lib.h>

#include <string>

namespace engines::espeak_library {

struct Functions {
  decltype(&espeak_Initialize) initialize;
  decltype(&espeak_SetSynthCallback) set_synth_callback;
  decltype(&espeak_ListVoices) list_voices;
  decltype(&espeak_SetVoiceByName) set_voice_by_name;
  decltype(&espeak_SetParameter) set_parameter;
  decltype(&espeak_Synth) synth;
  decltype(&espeak_Cancel) cancel;
};

// The library's names, tried in order: the versioned name the runtime package
// installs, then the development package's link.
inline constexpr const char* kLibraryNames[] = {"libespeak-ng.so.1", "libespeak-ng.so"};

// The table, loading the library on the first call that finds it; nullptr, with
// the reason in LoadError(), while it cannot be loaded or lacks an entry point
// (each call tries again: the library may have been installed since).
const Functions* Load();
// Why the last load failed, in Portuguese (UTF-8); empty once loaded.
const std::string& LoadError();

// Tests: the library to load instead of the installed one (a path or a name;
// empty: the installed one again). Only before the library has been loaded.
void UseLibraryForTests(const std::string& name);

}  // namespace engines::espeak_library
