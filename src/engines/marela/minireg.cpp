// minireg: string values of the registry, read from registry.ini.
#include "engines/marela/minireg.h"

#include "platform/fileops.h"
#include "platform/paths.h"
#include "platform/profile.h"

namespace minireg {
namespace {

// Answers reads of registry strings from an ini file, with a second source for MBROLA database
// keys. A path is split into key and value name, the root and key become a section name, and the
// resolved copy of the file is searched before the fallback copy. RegReadStoredString ends there,
// while RegReadString goes on to look for a voice folder on the system. The output text is
// assigned only on success, so a caller's earlier content survives a failed read.
constexpr char kRegistryFile[] = "registry.ini";
constexpr std::size_t kMaxRegistryBytes = 1u << 20;
constexpr std::string_view kMbrolaDatabases = "SOFTWARE\\TCTS\\Mbrola\\databases\\";

std::string& VoicesDir() {
  static std::string dir;
  return dir;
}

// Folds only the letters a to z, whatever the locale; other bytes must be identical.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The value in one copy of registry.ini; false when the file, key or value is missing.
bool ReadFrom(const std::string& file, const std::string& section, const std::string& name, std::string& value) {
  if (file.empty()) return false;
  std::string raw;
  if (!platform::ReadWholeFile(file, raw, kMaxRegistryBytes)) return false;
  const platform::ProfileText text = platform::ParseProfileText(raw);
  const std::string* found = platform::FindProfileValue(text, section, name);
  if (!found) return false;
  value = *found;
  return true;
}

// The key path and the value name of `path`; false without a "\".
bool Split(std::string_view path, std::string& key, std::string& name) {
  // The position counts from 1, so it is also the offset just after the backslash. For "A\B" it is
  // 2: the key is one character, "A", and the name starts at offset 2, "B". A trailing backslash
  // gives an empty name.
  const std::size_t pos = LastCharPos('\\', path);
  if (pos == 0) return false;
  key.assign(path.substr(0, pos - 1));
  name.assign(path.substr(pos));
  return true;
}

// An MBROLA voice installed where Linux puts them, for a database key the file
// does not hold.
bool InstalledMbrolaVoice(RootKey root, const std::string& key, const std::string& name, std::string& value) {
  // Only a key's default value can stand for a voice, hence the empty name.
  if (root != RootKey::LocalMachine || !name.empty()) return false;
  if (key.size() <= kMbrolaDatabases.size() || !EqualIgnoringCase(key.substr(0, kMbrolaDatabases.size()), kMbrolaDatabases))
    return false;
  const std::string voice = key.substr(kMbrolaDatabases.size());
  // The voice must be a single folder name, so that the lookup stays directly under the base
  // folder.
  if (voice == "." || voice == ".." || voice.find_first_of("/\\") != std::string::npos) return false;
  const std::string base = VoicesDir().empty() ? std::string("/usr/share/mbrola") : VoicesDir();
  // The folder and the file are found ignoring case ("BR4" finds br4/br4).
  const std::string dir = platform::FindEntryCaseInsensitive(base, voice);
  if (dir.empty() || !platform::IsDirectory(dir)) return false;
  const std::string file = platform::FindFileCaseInsensitive(dir, voice);
  if (file.empty()) return false;
  value = file;
  return true;
}

}  // namespace

std::string_view RootKeyName(RootKey root) {
  switch (root) {
    case RootKey::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RootKey::CurrentUser: return "HKEY_CURRENT_USER";
    case RootKey::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RootKey::Users: return "HKEY_USERS";
  }
  return "";
}

bool RegReadStoredString(RootKey root, std::string_view path, std::string& value) {
  std::string key, name;
  if (!Split(path, key, name)) return false;
  const std::string section = std::string(RootKeyName(root)) + "\\" + key;
  const std::string entry = name.empty() ? std::string("@") : name;
  // The fallback applies per value, not per file: an entry absent from the first copy can still
  // come from the second, but an empty entry in the first counts as found.
  return ReadFrom(platform::ResolveProfileName(kRegistryFile), section, entry, value) ||
         ReadFrom(platform::FallbackProfileName(kRegistryFile), section, entry, value);
}

bool RegReadString(RootKey root, std::string_view path, std::string& value) {
  if (RegReadStoredString(root, path, value)) return true;
  std::string key, name;
  return Split(path, key, name) && InstalledMbrolaVoice(root, key, name, value);
}

// The result doubles as the length of the text up to and including `c`: for '/' in "/a/b" it is 3,
// the length of "/a/".
std::size_t LastCharPos(char c, std::string_view text) {
  const std::size_t pos = text.rfind(c);
  return pos == std::string_view::npos ? 0 : pos + 1;
}

void SetMbrolaVoicesDirForTests(std::string dir) { VoicesDir() = std::move(dir); }

}  // namespace minireg
