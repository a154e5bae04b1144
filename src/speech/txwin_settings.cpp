// Finding and reading the suite's shared settings file.
#include <cstdint>
#include <string>

#include "platform/fileops.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "speech/txwin_internal.h"
#include "synth/txinter.h"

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

// The standard integer conversion: optional blanks, an optional sign, then digits
// and nothing else. False for an empty or malformed text, or one outside 32 bits.
bool StrictInteger(std::string_view text, std::int32_t& out) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return false;
  std::int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
    if (n > (negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX)) return false;
  }
  out = static_cast<std::int32_t>(negative ? -n : n);
  return true;
}

// A number setting: the standard conversion, or `fallback` when that fails.
std::int32_t NumberOr(const std::string& value, std::int32_t fallback) {
  std::int32_t n = 0;
  return StrictInteger(value, n) ? n : fallback;
}

// The ranges the synthesizer's numbers are held to: a value outside is taken as
// the nearest bound, so a mistyped setting can neither ask for gigabytes of sound
// nor pause for days. Samples are at the diphone sets' 11025 Hz.
struct Range {
  std::int32_t low, high;
  std::int32_t Clamp(std::int32_t n) const { return n < low ? low : n > high ? high : n; }
};
constexpr Range kUnitCutRange{0, 11025};      // "CORTEFON": up to a second cut off
constexpr Range kUnitMinimumRange{0, 11025};  // "SOBRAFON"
constexpr Range kTokenGapRange{0, 22050};     // "INTERPAL": up to two seconds
constexpr Range kPauseRange{0, 5000};         // "PAUSA...", milliseconds

// A yes/no setting: yes when not empty and not beginning with "N" or "n".
bool Yes(const std::string& value) { return !value.empty() && value[0] != 'N' && value[0] != 'n'; }

}  // namespace

namespace detail {
FrontEndState& S() {
  static FrontEndState s;
  return s;
}
}  // namespace detail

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

void ApplySynthesizerSettings(std::int32_t speed) {
  detail::FrontEndState& s = detail::S();
  s.speech_speed = speed;
  const std::string n = std::to_string(speed).substr(0, 2);
  auto key = [&](const char* name) { return ReadSuiteSetting("SINTETIZADOR", std::string(name) + n); };
  txinter::SetDiphoneSetName(key("DIFONES"));
  // The cut takes its leading digits (an empty value is 0); the other two numbers
  // fall back to 0 when they are not numbers. Each is then held to its range.
  const std::int32_t cut = kUnitCutRange.Clamp(platform::ProfileStringToInt(key("CORTEFON"), 0));
  const std::int32_t minimum = kUnitMinimumRange.Clamp(NumberOr(key("SOBRAFON"), 0));
  const std::int32_t gap = kTokenGapRange.Clamp(NumberOr(key("INTERPAL"), 0));
  const bool cut_speech = Yes(key("CORTAFALA"));
  const bool fast = Yes(key("RAPIDINHO"));
  txinter::SetDiphoneTiming(cut, minimum, gap);
  txwav::SetFastPlayback(fast);
  txwav::SetCutSpeech(cut_speech);
  s.period_pause = kPauseRange.Clamp(NumberOr(key("PAUSAPONTO"), 250));
  s.comma_pause = kPauseRange.Clamp(NumberOr(key("PAUSAVIRG"), 150));
  s.colon_pause = kPauseRange.Clamp(NumberOr(key("PAUSADOISPONTOS"), 200));
}

std::int32_t SpeechSpeed() { return detail::S().speech_speed; }
std::int32_t PeriodPause() { return detail::S().period_pause; }
std::int32_t CommaPause() { return detail::S().comma_pause; }
std::int32_t ColonPause() { return detail::S().colon_pause; }

void ResetFrontEndForTests() { detail::S() = detail::FrontEndState{}; }

}  // namespace txwin
