// The INI reader: parsing, lookup with the Windows rules, and a cache of parsed
// files so that settings read on demand do not re-read their file each time.
#include "platform/profile.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/cp1252.h"
#include "platform/fileops.h"
#include "platform/paths.h"

namespace platform {
namespace {

// Settings files are small; a larger file is read only this far, so a stray huge
// file cannot exhaust memory.
constexpr std::size_t kMaxProfileBytes = 16u << 20;

// A file is cached only once its last change is this old: file times move in
// coarse ticks, so a younger file could change again without its times changing.
constexpr std::int64_t kSettledNs = 2'000'000'000;

// More distinct files than this and the cache starts afresh.
constexpr std::size_t kMaxCachedFiles = 64;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view Unquote(std::string_view s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
    return s.substr(1, s.size() - 2);
  }
  return s;
}

std::string_view TrimTrailing(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct CachedFile {
  FileIdentity identity;
  std::shared_ptr<const ProfileText> text;
};

// The unit's state: the cache of parsed files.
struct ProfileState {
  std::mutex lock;
  std::unordered_map<std::string, CachedFile> files;
};

ProfileState& State() {
  static ProfileState state;
  return state;
}

// The parsed file, or null when it is not a readable regular file.
std::shared_ptr<const ProfileText> LoadProfile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const FileIdentity identity{st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim),
                              Nanoseconds(st.st_ctim)};
  ProfileState& state = State();
  {
    std::lock_guard<std::mutex> guard(state.lock);
    const auto it = state.files.find(path);
    if (it != state.files.end() && it->second.identity == identity) return it->second.text;
  }

  std::string raw;
  if (!ReadWholeFile(path, raw, kMaxProfileBytes)) return nullptr;
  auto text = std::make_shared<const ProfileText>(ParseProfileText(raw));

  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t last_change = std::max(identity.modified_ns, identity.changed_ns);
  if (Nanoseconds(now) - last_change >= kSettledNs) {
    std::lock_guard<std::mutex> guard(state.lock);
    if (state.files.size() >= kMaxCachedFiles) state.files.clear();
    state.files[path] = CachedFile{identity, text};
  }
  return text;
}

// Looks the key up in one file; true and the value when found.
bool LookupInFile(const std::string& path, std::string_view section, std::string_view key,
                  std::string& value) {
  const std::shared_ptr<const ProfileText> text = LoadProfile(path);
  if (!text) return false;
  const std::string* found = FindProfileValue(*text, section, key);
  if (!found) return false;
  value = *found;
  return true;
}

// Looks the key up in the file a caller named: a bare name in the Windows
// directory, then in the installed file behind the user's own.
bool Lookup(std::string_view section, std::string_view key, const std::string& file,
            std::string& value) {
  if (file.find('/') != std::string::npos) return LookupInFile(file, section, key, value);
  if (LookupInFile(ResolveProfileName(file), section, key, value)) return true;
  const std::string fallback = FallbackProfileName(file);
  return !fallback.empty() && LookupInFile(fallback, section, key, value);
}

}  // namespace

ProfileText ParseProfileText(std::string_view raw) {
  const std::string text = TextFileToCp1252(raw);
  const std::string_view all(text);
  ProfileText out;
  bool in_section = false;
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t end = all.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = Trim(all.substr(pos, end - pos));
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) continue;
      out.sections.push_back({std::string(Trim(line.substr(1, close - 1))), {}});
      in_section = true;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || !in_section) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    if (key.empty()) continue;
    const std::string_view value = Unquote(Trim(line.substr(equals + 1)));
    out.sections.back().entries.push_back({std::string(key), std::string(value)});
  }
  return out;
}

const std::string* FindProfileValue(const ProfileText& text, std::string_view section,
                                    std::string_view key) {
  for (const ProfileSection& s : text.sections) {
    if (!EqualsIgnoreCaseCp1252(s.name, section)) continue;
    for (const ProfileEntry& e : s.entries) {
      if (EqualsIgnoreCaseCp1252(e.key, key)) return &e.value;
    }
    return nullptr;  // only the first section of that name counts
  }
  return nullptr;
}

std::size_t CopyProfileValue(std::string_view value, char* buffer, std::size_t size) {
  if (size == 0 || buffer == nullptr) return 0;
  const std::size_t n = std::min(value.size(), size - 1);
  if (n > 0) std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return n;
}

std::size_t GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, char* buffer,
                                    std::size_t size, const std::string& file) {
  if (size == 0 || buffer == nullptr) return 0;
  std::string value;
  if (!Lookup(section, key, file, value)) value = TrimTrailing(default_value);
  return CopyProfileValue(value, buffer, size);
}

std::string ProfileString(std::string_view section, std::string_view key,
                          std::string_view default_value, const std::string& file,
                          std::size_t size) {
  std::string value;
  if (!Lookup(section, key, file, value)) value = TrimTrailing(default_value);
  if (size == 0) return {};
  if (size != SIZE_MAX && value.size() > size - 1) value.resize(size - 1);
  return value;
}

bool ProfileKeyPresent(std::string_view section, std::string_view key,
                       const std::string& file) {
  std::string value;
  return Lookup(section, key, file, value);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                         const std::string& file) {
  std::string value;
  if (!Lookup(section, key, file, value)) return default_value;
  return ProfileStringToInt(value, default_value);
}

int ProfileStringToInt(std::string_view value, int default_value) {
  if (value.empty()) return default_value;
  std::size_t i = 0;
  const bool negative = value[0] == '-';
  if (value[0] == '-' || value[0] == '+') i = 1;
  std::uint32_t n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = n * 10u + static_cast<std::uint32_t>(value[i] - '0');
  }
  if (negative) n = 0u - n;
  return static_cast<int>(n);
}

void ClearProfileCache() {
  ProfileState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.files.clear();
}

}  // namespace platform
