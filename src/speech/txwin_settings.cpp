// Finding and reading the suite's shared settings file.
#include <string>

#include "platform/fileops.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "speech/txwin.h"

namespace txwin {
namespace {

constexpr char kSettingsFile[] = "TALIXA.INI";

// The settings file to read: the bare name (the Windows directory's copy, which the
// profile reader looks up) when that copy exists, else StartDir's copy.
std::string SettingsFile() {
  if (!platform::FindFileCaseInsensitive(platform::WindowsDirectory(), kSettingsFile).empty()) return kSettingsFile;
  const std::string in_start_dir = platform::FindFileCaseInsensitive(platform::StartDir(), kSettingsFile);
  return in_start_dir.empty() ? platform::JoinPath(platform::StartDir(), kSettingsFile) : in_start_dir;
}

}  // namespace

std::string ExpandBaseDirectory(std::string_view value, std::string_view base) {
  std::string out;
  out.reserve(value.size() + base.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const bool leading = i == 0;
    const bool before_separator = i + 1 < value.size() && value[i + 1] == '/';
    if (value[i] == '@' && (leading || before_separator))
      out += base;
    else
      out += value[i];
  }
  return out;
}

std::string ReadSuiteSetting(std::string_view section, std::string_view key) {
  const std::string file = SettingsFile();
  const std::string value = platform::ProfileString(section.empty() ? "TALIXA" : section, key, "", file);
  if (value.find('@') == std::string::npos) return value;
  std::string base = platform::ProfileString("TALIXA", "PGMTALIXA", "", file);
  if (base.empty() || base[0] == '@') base = platform::StartDir();
  return ExpandBaseDirectory(value, base);
}

}  // namespace txwin
