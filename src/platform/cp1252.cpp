// CP1252 <-> Unicode at the program's edges, with a best fit from Unicode that
// never yields the bytes 0x80-0x9F (the translator reads them as DOS letters).
#include "platform/cp1252.h"

#include <algorithm>
#include <iterator>

#include "platform/cp1252_literal.h"

namespace platform {
namespace {

using namespace literals;
using cp1252_detail::DecodeUtf8;
using cp1252_detail::Utf8Step;

// Latin Extended-A and -B (U+0100-U+024F): the nearest CP1252 letter of each code
// point, keeping a mark CP1252 has (a double acute counts as a diaeresis: ő -> ö);
// a blank where no letter fits. Š š Ž ž Ÿ ƒ are plain letters here on purpose.
constexpr std::string_view kLatinExtendedAB =
    /* U+0100 */ "AaAaAaCcCcCcCcDd"
    /* U+0110 */ "DdEeEeEeEeEeGgGg"
    /* U+0120 */ "GgGgHhHhIiIiIiIi"
    /* U+0130 */ "Ii  JjKkkLlLlLlL"
    /* U+0140 */ "lLlNnNnNnnNnOoOo"
    /* U+0150 */ "Öö  RrRrRrSsSsSs"
    /* U+0160 */ "SsTtTtTtUuUuUuUu"
    /* U+0170 */ "ÜüUuWwYyYZzZzZzs"
    /* U+0180 */ "bBBb   CcDDDd EE"
    /* U+0190 */ "EFfG   IKkl  NnO"
    /* U+01A0 */ "Oo  Pp     tTtTU"
    /* U+01B0 */ "u VYyZz         "
    /* U+01C0 */ "     D  L  N AaI"
    /* U+01D0 */ "iOoUuÜüÜüÜüÜüeÄä"
    /* U+01E0 */ "AaÆæGgGgKkOoOo  "
    /* U+01F0 */ "j D Gg  NnÅåÆæØø"
    /* U+0200 */ "AaAaEeEeIiIiOoOo"
    /* U+0210 */ "RrRrUuUuSsTt  Hh"
    /* U+0220 */ "Nd  ZzAaEeÖöÕõOo"
    /* U+0230 */ "OoYylntj  ACcLTs"
    /* U+0240 */ "z  BU EeJjQqRrYy"
    ""_cp1252;

// Latin Extended Additional (U+1E00-U+1EFF), the Vietnamese letters among them,
// by the same rule: ấ -> â, ễ -> ê, ự -> u.
constexpr std::string_view kLatinExtendedAdditional =
    /* U+1E00 */ "AaBbBbBbÇçDdDdDd"
    /* U+1E10 */ "DdDdÈèÉéEeEeEeFf"
    /* U+1E20 */ "GgHhHhHhHhHhIiÏï"
    /* U+1E30 */ "KkKkKkLlLlLlLlMm"
    /* U+1E40 */ "MmMmNnNnNnNnÕõÕõ"
    /* U+1E50 */ "ÒòÓóPpPpRrRrRrRr"
    /* U+1E60 */ "SsSsSsSsSsTtTtTt"
    /* U+1E70 */ "TtUuUuUuÚúÜüVvVv"
    /* U+1E80 */ "WwWwWwWwWwXxXxYy"
    /* U+1E90 */ "ZzZzZzhtwyasssß "
    /* U+1EA0 */ "AaAaÂâÂâÂâÂâÂâÁá"
    /* U+1EB0 */ "ÀàAaÃãAaEeEeEeÊê"
    /* U+1EC0 */ "ÊêÊêÊêÊêIiIiOoOo"
    /* U+1ED0 */ "ÔôÔôÔôÔôÔôÓóÒòOo"
    /* U+1EE0 */ "ÕõOoUuUuÚúÙùUuUu"
    /* U+1EF0 */ "UuYyYyYyYy    Yy"
    ""_cp1252;

static_assert(kLatinExtendedAB.size() == 0x150);
static_assert(kLatinExtendedAdditional.size() == 0x100);

// Code points whose best fit is not one letter of the tables above, sorted by
// code point. An empty text drops the character.
struct Fit {
  char32_t cp;
  const char* text;
};

constexpr Fit kFits[] = {
    {0x0132, "IJ"},   {0x0133, "ij"},  {0x0152, "OE"},  {0x0153, "oe"},
    {0x01C4, "DZ"},   {0x01C5, "Dz"},  {0x01C6, "dz"},  {0x01C7, "LJ"},
    {0x01C8, "Lj"},   {0x01C9, "lj"},  {0x01CA, "NJ"},  {0x01CB, "Nj"},
    {0x01CC, "nj"},   {0x01F1, "DZ"},  {0x01F2, "Dz"},  {0x01F3, "dz"},
    {0x02B9, "'"},    {0x02BA, "\""},  {0x02BB, "'"},   {0x02BC, "'"},
    {0x02C6, "^"},    {0x02C8, "'"},   {0x02DC, "~"},   {0x200B, ""},
    {0x200C, ""},     {0x200D, ""},    {0x200E, ""},    {0x200F, ""},
    {0x2010, "-"},    {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},
    {0x2014, "-"},    {0x2015, "-"},   {0x2018, "'"},   {0x2019, "'"},
    {0x201A, "'"},    {0x201B, "'"},   {0x201C, "\""},  {0x201D, "\""},
    {0x201E, "\""},   {0x201F, "\""},  {0x2024, "."},   {0x2025, ".."},
    {0x2026, "..."},  {0x2032, "'"},   {0x2033, "\""},  {0x2039, "'"},
    {0x203A, "'"},    {0x2044, "/"},   {0x2060, ""},    {0x20AC, "euro"},
    {0x2122, "TM"},   {0x2212, "-"},   {0xFEFF, ""},
};

static_assert(std::is_sorted(std::begin(kFits), std::end(kFits),
                             [](const Fit& a, const Fit& b) { return a.cp < b.cp; }));

const Fit* FindFit(char32_t cp) {
  const Fit* it = std::lower_bound(std::begin(kFits), std::end(kFits), cp,
                                   [](const Fit& f, char32_t c) { return f.cp < c; });
  return it != std::end(kFits) && it->cp == cp ? it : nullptr;
}

// Combining marks and variation selectors: they modify the character before them.
bool IsCombiningMark(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
         (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
         (cp >= 0xFE20 && cp <= 0xFE2F) || (cp >= 0xFE00 && cp <= 0xFE0F);
}

// The marks CP1252 can carry, each with the letters it composes with and the
// composed letters, position by position.
struct Composition {
  char32_t mark;
  std::string_view bases;
  std::string_view composed;
};

constexpr Composition kCompositions[] = {
    {0x0300, "AEIOUaeiou", "ÀÈÌÒÙàèìòù"_cp1252},
    {0x0301, "AEIOUYaeiouy", "ÁÉÍÓÚÝáéíóúý"_cp1252},
    {0x0302, "AEIOUaeiou", "ÂÊÎÔÛâêîôû"_cp1252},
    {0x0303, "ANOano", "ÃÑÕãñõ"_cp1252},
    {0x0308, "AEIOUaeiouy", "ÄËÏÖÜäëïöüÿ"_cp1252},
    {0x030A, "Aa", "Åå"_cp1252},
    {0x030B, "OUou", "ÖÜöü"_cp1252},
    {0x0327, "Cc", "Çç"_cp1252},
};

// Puts a combining mark on the last letter appended when CP1252 has the result;
// otherwise the mark is dropped.
void ComposeWithPrevious(char32_t mark, std::string& out) {
  if (out.empty()) return;
  for (const Composition& c : kCompositions) {
    if (c.mark != mark) continue;
    const std::size_t at = c.bases.find(out.back());
    if (at != std::string_view::npos) out.back() = c.composed[at];
    return;
  }
}

}  // namespace

char32_t Cp1252ToCodePoint(std::uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0) return cp1252_detail::kHighBlock[byte - 0x80];
  return byte;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    char32_t cp = Cp1252ToCodePoint(static_cast<std::uint8_t>(c));
    if (cp == 0 && c != '\0') cp = 0xFFFD;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

void AppendCodePointAsCp1252(char32_t cp, std::string& out) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    out += static_cast<char>(cp);
  } else if (const Fit* fit = FindFit(cp)) {
    out += fit->text;
  } else if (cp >= 0x0100 && cp < 0x0250) {
    out += kLatinExtendedAB[cp - 0x0100];
  } else if (cp >= 0x1E00 && cp < 0x1F00) {
    out += kLatinExtendedAdditional[cp - 0x1E00];
  } else if (cp >= 0xFF01 && cp <= 0xFF5E) {
    out += static_cast<char>(cp - 0xFEE0);  // fullwidth ASCII
  } else if (IsCombiningMark(cp)) {
    ComposeWithPrevious(cp, out);
  } else {
    out += ' ';
  }
}

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Step step = DecodeUtf8(utf8, i);
    if (step.valid) {
      AppendCodePointAsCp1252(step.cp, out);
    } else {
      out += ' ';
    }
    i += step.length;
  }
  return out;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Step step = DecodeUtf8(text, i);
    if (step.valid)
      out.append(text.substr(i, step.length));
    else
      out += "\xEF\xBF\xBD";  // U+FFFD
    i += step.length;
  }
  return out;
}

bool IsMultibyteUtf8(std::string_view text) {
  bool multibyte = false;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Step step = DecodeUtf8(text, i);
    if (!step.valid) return false;
    multibyte = true;
    i += step.length;
  }
  return multibyte;
}

std::string TextFileToCp1252(std::string_view raw) {
  if (IsMultibyteUtf8(raw)) return Utf8ToCp1252(raw);
  return std::string(raw);
}

char Cp1252ToLower(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) {
    return static_cast<char>(b + 0x20);
  }
  if (b == 0x8A || b == 0x8C || b == 0x8E) return static_cast<char>(b + 0x10);
  if (b == 0x9F) return static_cast<char>(0xFF);
  return byte;
}

bool EqualsIgnoreCaseCp1252(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Cp1252ToLower(a[i]) != Cp1252ToLower(b[i])) return false;
  }
  return true;
}

}  // namespace platform
