// The suite's directories, found from the environment, the executable's place and
// the install directories compiled in.
#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/fileops.h"
#include "platform/profile.h"

#ifndef TALIXA_INSTALL_DATADIR
#define TALIXA_INSTALL_DATADIR "/usr/local/share/talixa"
#endif
#ifndef TALIXA_INSTALL_SYSCONFDIR
#define TALIXA_INSTALL_SYSCONFDIR "/usr/local/etc/talixa"
#endif

namespace platform {
namespace {

constexpr std::string_view kSuiteProfile = "TALIXA.INI";

// The unit's state: every directory once found.
struct PathsState {
  std::optional<std::string> start_dir;
  std::optional<std::string> exe_dir;
  std::optional<std::string> data_root;
  std::optional<std::string> installed_dir;
  std::optional<std::string> windows_dir;
  bool windows_dir_is_user = false;
};

PathsState& State() {
  static PathsState state;
  return state;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string WithoutTrailingSlash(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string Parent(const std::string& dir) {
  const std::size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : dir.substr(0, slash);
}

// <exe>/../<relative> when it is a directory; empty otherwise.
std::string BesideExecutable(std::string_view relative) {
  const std::string exe = ExecutableDirectory();
  if (exe.empty()) return {};
  const std::string dir = JoinPath(Parent(exe), relative);
  return IsDirectory(dir) ? dir : std::string();
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

std::string HomeDirectory() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  passwd pw{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir) {
    return found->pw_dir;
  }
  return {};
}

void FindWindowsDirectory(PathsState& state) {
  std::string dir = Env("TALIXA_WINDIR");
  bool is_user = false;
  if (dir.empty()) {
    const std::string user = UserSettingsDirectory();
    if (!user.empty() && !FindFileCaseInsensitive(user, kSuiteProfile).empty()) {
      dir = user;
      is_user = true;
    } else {
      dir = InstalledSettingsDirectory();
    }
  }
  state.windows_dir = WithoutTrailingSlash(dir);
  state.windows_dir_is_user = is_user;
}

}  // namespace

void InitPaths() { State().start_dir = CurrentDirectory(); }

void ResetPathsForTests() { State() = PathsState{}; }

void SetStartDirForTests(std::string dir) { State().start_dir = std::move(dir); }

void SetExecutableDirectoryForTests(std::string dir) {
  State() = PathsState{};
  State().exe_dir = WithoutTrailingSlash(std::move(dir));
}

std::string ExecutableDirectory() {
  PathsState& state = State();
  if (!state.exe_dir) {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n > 0 && static_cast<std::size_t>(n) < buffer.size()) {
      state.exe_dir = Parent(std::string(buffer.data(), static_cast<std::size_t>(n)));
    } else {
      state.exe_dir = std::string();
    }
  }
  return *state.exe_dir;
}

std::string StartDir() {
  PathsState& state = State();
  if (!state.start_dir) state.start_dir = CurrentDirectory();
  return *state.start_dir;
}

std::string DataRoot() {
  PathsState& state = State();
  if (!state.data_root) {
    std::string dir = Env("TALIXA_DATA");
    if (dir.empty()) dir = BesideExecutable("share/talixa");
    if (dir.empty()) dir = TALIXA_INSTALL_DATADIR;
    state.data_root = WithoutTrailingSlash(dir);
  }
  return *state.data_root;
}

std::string SettingsDirectoryForPrefix(std::string_view prefix) {
  std::string p = WithoutTrailingSlash(std::string(prefix));
  if (p.empty() || p == "/" || p == "/usr") return "/etc/talixa";
  if (p.starts_with("/opt/")) return "/etc" + p + "/talixa";
  return p + "/etc/talixa";
}

std::string InstalledSettingsDirectory() {
  PathsState& state = State();
  if (!state.installed_dir) {
    // The prefix is the executable's parent, whatever prefix the build was
    // configured with: `cmake --install --prefix` may choose another one.
    std::string dir;
    const std::string exe = ExecutableDirectory();
    if (!exe.empty()) {
      dir = SettingsDirectoryForPrefix(Parent(exe));
      if (!IsDirectory(dir)) dir.clear();
    }
    if (dir.empty()) dir = TALIXA_INSTALL_SYSCONFDIR;
    state.installed_dir = WithoutTrailingSlash(dir);
  }
  return *state.installed_dir;
}

std::string UserSettingsDirectory() {
  // XDG asks that a relative $XDG_CONFIG_HOME be ignored.
  const std::string config = Env("XDG_CONFIG_HOME");
  if (!config.empty() && config.front() == '/') return JoinPath(WithoutTrailingSlash(config), "talixa");
  const std::string home = HomeDirectory();
  if (home.empty()) return {};
  return JoinPath(WithoutTrailingSlash(home), ".config/talixa");
}

std::string WindowsDirectory() {
  PathsState& state = State();
  if (!state.windows_dir) FindWindowsDirectory(state);
  return *state.windows_dir;
}

std::string ResolveProfileName(std::string_view name) {
  if (name.find('/') != std::string_view::npos) return std::string(name);
  const std::string dir = WindowsDirectory();
  std::string found = FindFileCaseInsensitive(dir, name);
  return found.empty() ? JoinPath(dir, name) : found;
}

std::string FallbackProfileName(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  WindowsDirectory();
  if (!State().windows_dir_is_user) return {};
  return FindFileCaseInsensitive(InstalledSettingsDirectory(), name);
}

std::string ReadSuiteProfile(std::string_view section, std::string_view key,
                             std::string_view default_value, std::size_t size) {
  return ProfileString(section, key, default_value, std::string(kSuiteProfile), size);
}

}  // namespace platform
