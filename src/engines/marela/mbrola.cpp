// mbrola: loading an MBROLA library and resolving its entry points.
#include "engines/marela/mbrola.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/fileops.h"
#include "platform/paths.h"

namespace mbrola {

// Loads an MBROLA synthesizer library at run time and forwards calls through the addresses
// resolved from it. One process-wide BindingState holds the handle, the address table and the
// texts. A caller tries the LibraryCandidates in order with BindMbrola, makes its synthesizer
// calls while the binding lasts, and calls CloseMbr before UnbindMbrola. The call wrappers do not
// test for a binding, so they depend on a successful BindMbrola before them.
const char* const kEntryPointNames[kEntryPointCount] = {
    "init_MBR",         "init_rename_MBR",  "write_MBR",          "flush_MBR",          "read_MBR",
    "readtype_MBR",     "close_MBR",        "reset_MBR",          "lastError_MBR",      "lastErrorStr_MBR",
    "setNoError_MBR",   "getNoError_MBR",   "setFreq_MBR",        "getFreq_MBR",        "setVolumeRatio_MBR",
    "getVolumeRatio_MBR", "getVersion_MBR", "getDatabaseInfo_MBR", "setParser_MBR",     "init_Phone",
    "reset_Phone",      "close_Phone",      "appendf0_Phone"};

namespace {

// Positions in kEntryPointNames of the entry points called.
enum Entry { kInit = 0, kWrite = 2, kFlush = 3, kRead = 4, kClose = 6, kReset = 7, kLastError = 8,
             kLastErrorStr = 9, kSetNoError = 10 };

constexpr char kOurLibrary[] = "libtalixa-mbrola.so";

// A non-null handle is what counts as bound. entries runs parallel to kEntryPointNames, so an
// Entry value indexes both, and reordering the names means changing Entry too.
struct BindingState {
  void* handle = nullptr;
  void* entries[kEntryPointCount] = {};
  std::string library;
  std::string error;
};

BindingState& S() {
  static BindingState s;
  return s;
}

// F must match the C signature of the library's function, because the cast from a plain address
// leaves the compiler nothing to check.
template <typename F>
F Fn(Entry e) {
  return reinterpret_cast<F>(S().entries[e]);
}

}  // namespace

std::vector<std::string> LibraryCandidates(const std::string& setting) {
  if (!setting.empty()) return {setting};
  std::vector<std::string> list = {"libmbrola.so", "libmbrola.so.1"};
  std::vector<std::string> dirs;
  const std::string exe = platform::ExecutableDirectory();
  if (!exe.empty()) {
    dirs.push_back(exe);
    dirs.push_back(exe + "/../lib");
  }
  // The installed library folder before the build tree's: an installed program
  // must not load a library from a build tree that happens to exist on the machine
  // (a program in the build tree finds its own through <exe>/../lib above).
#ifdef KELBRIS_INSTALL_LIBDIR
  dirs.push_back(KELBRIS_INSTALL_LIBDIR);
#endif
#ifdef KELBRIS_BUILD_MBROLA_DIR
  dirs.push_back(KELBRIS_BUILD_MBROLA_DIR);
#endif
  // Only files that exist in these folders are listed, while the bare names are left to the
  // loader's own search.
  for (const std::string& dir : dirs) {
    const std::string path = platform::JoinPath(dir, kOurLibrary);
    if (platform::IsRegularFile(path)) list.push_back(path);
  }
  list.push_back(kOurLibrary);
  return list;
}

// The old binding goes first, so a failed call leaves no library bound, not the previous one.
bool BindMbrola(const std::string& library) {
  UnbindMbrola();
  BindingState& s = S();
  s.error.clear();
  if (library.empty()) {
    s.error = "nenhuma biblioteca";
    return false;
  }
  dlerror();
  // RTLD_NOW makes an unresolved function fail here and not in the middle of speech; RTLD_LOCAL
  // keeps the library's symbols from satisfying those of libraries loaded later.
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    s.error = why ? why : library;
    return false;
  }
  for (int i = 0; i < kEntryPointCount; ++i) {
    // Clears any earlier message, so that a non-null dlerror() below belongs to this lookup.
    dlerror();
    void* entry = dlsym(handle, kEntryPointNames[i]);
    if (!entry || dlerror() != nullptr) {
      s.error = library + ": falta " + kEntryPointNames[i];
      dlclose(handle);
      // Addresses stored before the failure point into the library just closed: if the name at
      // index 5 is missing, entries 0 to 4 are already filled.
      std::memset(s.entries, 0, sizeof s.entries);
      return false;
    }
    s.entries[i] = entry;
  }
  s.handle = handle;
  s.library = library;
  return true;
}

// Does nothing harmful when repeated, and leaves the error text alone so BindError() still answers
// afterwards.
void UnbindMbrola() {
  BindingState& s = S();
  if (s.handle) dlclose(s.handle);
  s.handle = nullptr;
  std::memset(s.entries, 0, sizeof s.entries);
  s.library.clear();
}

bool MbrolaBound() { return S().handle != nullptr; }
const std::string& BoundLibrary() { return S().library; }
const std::string& BindError() { return S().error; }

int InitMbr(const std::string& database_path) {
  std::string path = database_path;  // the library takes a writable text
  return Fn<int (*)(char*)>(kInit)(path.data());
}

void SetNoErrorMbr(int no_error) { Fn<void (*)(int)>(kSetNoError)(no_error); }
int ResetMbr() { return Fn<int (*)()>(kReset)(); }

int WriteMbr(const std::string& line) {
  std::string text = line;
  return Fn<int (*)(char*)>(kWrite)(text.data());
}

int LastErrorMbr() { return Fn<int (*)()>(kLastError)(); }

std::string LastErrorStrMbr() {
  char buffer[256] = {};
  // The library is told 255 of the 256 bytes, which keeps the last one for the terminator.
  Fn<int (*)(char*, int)>(kLastErrorStr)(buffer, static_cast<int>(sizeof buffer) - 1);
  buffer[sizeof buffer - 1] = '\0';
  return buffer;
}

int FlushMbr() { return Fn<int (*)()>(kFlush)(); }
int ReadMbr(std::int16_t* buffer, int wanted) { return Fn<int (*)(short*, int)>(kRead)(buffer, wanted); }
void CloseMbr() { Fn<void (*)()>(kClose)(); }

}  // namespace mbrola
