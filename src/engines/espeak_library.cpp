// The espeak-ng library loaded at run time: dlopen by name, every entry point
// resolved with dlsym, nothing kept when one is missing.
#include "engines/espeak_library.h"

#include <dlfcn.h>

#include <vector>

namespace engines::espeak_library {
namespace {

struct LibraryState {
  void* handle = nullptr;
  Functions functions{};
  std::string error;
  std::string test_library;  // empty: the installed library
};

LibraryState& S() {
  static LibraryState s;
  return s;
}

// Resolves one entry point into `slot`; false, with the reason, when it is missing.
template <typename Fn>
bool Resolve(void* handle, const char* name, Fn& slot, std::string& error) {
  dlerror();
  void* entry = dlsym(handle, name);
  if (!entry || dlerror() != nullptr) {
    error = "a biblioteca do espeak-ng instalada não serve, falta a função " + std::string(name);
    return false;
  }
  slot = reinterpret_cast<Fn>(entry);
  return true;
}

bool ResolveAll(void* handle, Functions& f, std::string& error) {
  return Resolve(handle, "espeak_Initialize", f.initialize, error) &&
         Resolve(handle, "espeak_SetSynthCallback", f.set_synth_callback, error) &&
         Resolve(handle, "espeak_ListVoices", f.list_voices, error) &&
         Resolve(handle, "espeak_SetVoiceByName", f.set_voice_by_name, error) &&
         Resolve(handle, "espeak_SetParameter", f.set_parameter, error) &&
         Resolve(handle, "espeak_Synth", f.synth, error) &&
         Resolve(handle, "espeak_Cancel", f.cancel, error);
}

}  // namespace

const Functions* Load() {
  LibraryState& s = S();
  if (s.handle) return &s.functions;
  std::vector<std::string> names;
  if (!s.test_library.empty())
    names.push_back(s.test_library);
  else
    names.assign(std::begin(kLibraryNames), std::end(kLibraryNames));
  void* handle = nullptr;
  for (const std::string& name : names) {
    handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) break;
  }
  if (!handle) {
    s.error = "a biblioteca do espeak-ng não está instalada";
    return nullptr;
  }
  Functions functions{};
  if (!ResolveAll(handle, functions, s.error)) {
    dlclose(handle);
    return nullptr;
  }
  s.handle = handle;
  s.functions = functions;
  s.error.clear();
  return &s.functions;
}

const std::string& LoadError() { return S().error; }

void UseLibraryForTests(const std::string& name) {
  if (S().handle) return;  // loaded for good: see the header
  S().test_library = name;
}

}  // namespace engines::espeak_library
