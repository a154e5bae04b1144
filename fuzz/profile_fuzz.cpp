// libFuzzer harness for the INI reader: arbitrary bytes parsed as a settings file,
// sections and keys looked up (fixed ones and ones taken from the input, in another
// case) with buffers of several sizes; the reader's guarantees checked on each;
// the console's settings read from it stay in their ranges.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/txcrt.h"
#include "platform/cp1252.h"
#include "platform/profile.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

bool Clean(std::string_view s) {
  if (s.find_first_of("\r\n") != std::string_view::npos) return false;
  return s.empty() || (!IsBlank(s.front()) && !IsBlank(s.back()));
}

std::string Flip(std::string_view s) {
  std::string out;
  for (const char c : s) {
    const char lower = platform::Cp1252ToLower(c);
    out += lower != c ? lower : static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  return out;
}

void CopyInto(std::string_view value, std::size_t size) {
  std::vector<char> buffer(size + 1, 'X');
  const std::size_t n = platform::CopyProfileValue(value, buffer.data(), size);
  if (size == 0) {
    Check(n == 0 && buffer[0] == 'X');
    return;
  }
  Check(n < size && n <= value.size() && buffer[n] == '\0' && buffer[n + 1] == 'X');
  Check(value.substr(0, n) == std::string_view(buffer.data(), n));
}

// The settings file being fuzzed, read as the console reads its settings.
const platform::ProfileText* g_text = nullptr;

std::string ReadFuzzedSetting(std::string_view section, std::string_view key, std::string_view fallback) {
  const std::string* found = platform::FindProfileValue(*g_text, std::string(section), std::string(key));
  return found ? *found : std::string(fallback);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const platform::ProfileText text = platform::ParseProfileText(raw);

  std::vector<std::pair<std::string, std::string>> probes = {
      {"VIDEO", "CORFUNDO"}, {"video", "tabcores"}, {"", ""}, {"BRAILLE", "MODO"}};
  for (const platform::ProfileSection& section : text.sections) {
    Check(Clean(section.name));
    for (const platform::ProfileEntry& entry : section.entries) {
      Check(!entry.key.empty() && Clean(entry.key) && entry.key.front() != ';' &&
            entry.key.front() != '[');
      Check(entry.value.find_first_of("\r\n") == std::string::npos);
      if (probes.size() < 12) probes.emplace_back(Flip(section.name), Flip(entry.key));
    }
  }
  // The first entry of the first section is found under any case.
  if (!text.sections.empty() && !text.sections[0].entries.empty()) {
    const std::string* first = platform::FindProfileValue(text, Flip(text.sections[0].name),
                                                         Flip(text.sections[0].entries[0].key));
    Check(first == &text.sections[0].entries[0].value);
  }

  for (const auto& [section, key] : probes) {
    const std::string* found = platform::FindProfileValue(text, section, key);
    const std::string_view value = found ? std::string_view(*found) : "padr\xE3o";
    for (const std::size_t buffer_size : {0, 1, 2, 5, 4096}) CopyInto(value, buffer_size);
    platform::ProfileStringToInt(value, 7);
  }

  // Whatever the file says, the console's numbers stay in their ranges.
  g_text = &text;
  const TxCrt::VideoSettings video = TxCrt::ReadVideoSettings(ReadFuzzedSetting, 1920, 1080);
  Check(video.char_width >= 0 && video.char_width <= 255 && video.char_height >= 0 && video.char_height <= 255);
  Check(video.font_weight >= 0 && video.font_weight <= 1000);
  Check(video.braille_mode <= 2 && video.magnify_factor >= 1 && video.magnify_factor <= 7);
  g_text = nullptr;

  // Best fit never yields the bytes 0x80-0x9F.
  for (const char c : platform::Utf8ToCp1252(raw)) {
    const auto b = static_cast<unsigned char>(c);
    Check(b < 0x80 || b > 0x9F);
  }
  platform::Cp1252ToUtf8(raw);
  return 0;
}
