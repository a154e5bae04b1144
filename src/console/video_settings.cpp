// The "VIDEO" and "BRAILLE" settings of TALIXA.INI, read when the console is
// created, and the colours they give.
#include <cctype>
#include <cstdint>
#include <string>

#include "console/txcrt_internal.h"

namespace TxCrt {
namespace {

constexpr std::uint32_t kPalette[16] = {
    0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0x8E008E, 0x442222, 0xC0C0C0,
    0x808080, 0x8080FF, 0x80FF80, 0x80FFFF, 0xFF8080, 0xFF80FF, 0xFFFF00, 0xFFFFFF,
};

// The number formed by the leading decimal digits (0 when there are none);
// `whole` tells whether the text was nothing but digits. Saturates instead of
// overflowing.
std::uint32_t LeadingNumber(std::string_view text, bool* whole = nullptr) {
  std::uint32_t n = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    n = n > 400000000u ? 4000000000u : n * 10 + static_cast<std::uint32_t>(text[i] - '0');
    ++i;
  }
  if (whole) *whole = i > 0 && i == text.size();
  return n;
}

// The font's numbers are held to these: a character up to 255 pixels wide or
// high, a weight from 0 to 1000 (700 bold). A saturated number (4000000000) would
// otherwise turn negative as a pixel count.
constexpr std::uint32_t kMaxCharPixels = 255;
constexpr std::uint32_t kMaxFontWeight = 1000;

std::int32_t AtMost(std::uint32_t n, std::uint32_t high) { return static_cast<std::int32_t>(n < high ? n : high); }

bool Yes(const std::string& v) { return !v.empty() && std::toupper(static_cast<unsigned char>(v[0])) == 'S'; }

std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

}  // namespace

VideoSettings ReadVideoSettings(SettingReader read, std::int32_t work_width, std::int32_t work_height) {
  VideoSettings v{};
  for (int i = 0; i < 16; ++i) v.colour_map[i] = static_cast<std::uint8_t>(i);
  v.fixed_colours = false;
  v.slow_scroll = false;
  v.open_maximized = false;
  std::uint32_t background = 0, foreground = 7;
  v.braille_mode = 0;
  v.magnify_factor = 2;
  v.font_weight = 700;

  std::string value = read("VIDEO", "TABCORES", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
  if (!value.empty()) {
    // Items are plain numbers; blanks around an item are allowed.
    std::string list = value + ",";
    std::string_view rest = list;
    for (int i = 0; i < 16; ++i) {
      const std::size_t comma = rest.find(',');
      if (comma == std::string_view::npos) break;
      bool whole = false;
      v.colour_map[i] = static_cast<std::uint8_t>(LeadingNumber(TrimBlanks(rest.substr(0, comma)), &whole));
      if (!whole) break;
      rest.remove_prefix(comma + 1);
    }
  }
  value = read("VIDEO", "CORESFIXAS", "N");
  if (!value.empty()) v.fixed_colours = Yes(value);
  value = read("VIDEO", "LENTO", "N");
  if (!value.empty()) v.slow_scroll = Yes(value);
  value = read("VIDEO", "CORFUNDO", "0");
  if (!value.empty()) background = LeadingNumber(value);
  value = read("VIDEO", "CORLETRA", "15");
  if (!value.empty()) foreground = LeadingNumber(value);
  value = read("BRAILLE", "MODO", "0");
  if (!value.empty()) {
    v.braille_mode = static_cast<std::uint8_t>(static_cast<std::uint8_t>(value[0]) % 4);
    if (v.braille_mode == 3) v.braille_mode = 1;
  }
  value = read("VIDEO", "AMPLIF", "2");
  if (!value.empty()) {
    v.magnify_factor = static_cast<std::uint8_t>(static_cast<std::uint8_t>(value[0]) % 8);
    if (v.magnify_factor == 0) v.magnify_factor = 2;
  }
  v.font_face = read("VIDEO", "FONTE", "Lucida Console");
  value = read("VIDEO", "LARGURALETRA", "");
  v.char_width = value.empty() ? static_cast<std::int32_t>(work_width / 1024.0 * 13)
                               : AtMost(LeadingNumber(value), kMaxCharPixels);
  value = read("VIDEO", "ALTURALETRA", "");
  v.char_height = value.empty() ? static_cast<std::int32_t>(work_height / 734.0 * 28)
                                : AtMost(LeadingNumber(value), kMaxCharPixels);
  value = read("VIDEO", "PESOLETRA", "700");
  if (!value.empty()) v.font_weight = AtMost(LeadingNumber(value), kMaxFontWeight);
  value = read("VIDEO", "CANTOTELA", "SIM");
  if (!value.empty()) v.open_maximized = !Yes(value);

  v.background = static_cast<std::uint8_t>(background);
  v.foreground = static_cast<std::uint8_t>(foreground);
  v.start_attr = static_cast<std::uint8_t>(((background * 16) | foreground) & 0xFF);
  return v;
}

const VideoSettings& CurrentVideoSettings() { return detail::S().video; }

std::uint32_t ColourRGB(std::uint8_t colour_number) {
  const std::uint8_t p = detail::S().video.colour_map[colour_number & 15];
  return p > 15 ? 0 : kPalette[p];
}

}  // namespace TxCrt
