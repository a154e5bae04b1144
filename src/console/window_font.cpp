// Font lookup, cell size checks and glyph rasterization for the window.
#include "console/window_font.h"

#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/cp1252.h"

namespace window_font {
namespace {

// The settings' default face, a Windows font: its absence is no news.
constexpr char kDefaultFace[] = "Lucida Console";

// Readable and fitting cells: at least 4x6 pixels; the screen may be up to twice
// the work area (the window then scrolls off), never more.
constexpr int kMinCellWidth = 4, kMinCellHeight = 6;

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

struct Match {
  std::string path, family;
  bool named = false;  // the family is the one asked for
  bool mono = false;
};

Match MatchFace(const std::string& face, int weight) {
  Match m;
  FcPattern* pat = FcPatternCreate();
  if (!pat) return m;
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!found) return m;
  FcChar8* file = nullptr;
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) m.path = reinterpret_cast<char*>(file);
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    if (i == 0) m.family = reinterpret_cast<char*>(family);
    if (SameName(reinterpret_cast<char*>(family), face)) {
      m.named = true;
      m.family = reinterpret_cast<char*>(family);
    }
  }
  int spacing = FC_PROPORTIONAL;
  if (FcPatternGetInteger(found, FC_SPACING, 0, &spacing) == FcResultMatch)
    m.mono = spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
  FcPatternDestroy(found);
  return m;
}

}  // namespace

FontChoice FindFont(const std::string& face, int weight) {
  FontChoice choice;
  if (!FcInit()) return choice;
  const bool quiet = face.empty() || SameName(face, kDefaultFace);
  if (!face.empty()) {
    const Match m = MatchFace(face, weight);
    if (m.named && m.mono && !m.path.empty()) {
      choice.path = m.path;
      choice.family = m.family;
      return choice;
    }
    if (!quiet)
      choice.notice = m.named ? "A fonte \"" + face + "\" não tem espaçamento fixo: usando \"" + kFallbackFace + "\"."
                              : "A fonte \"" + face + "\" não foi encontrada: usando \"" + kFallbackFace + "\".";
  }
  for (const char* fallback : {kFallbackFace, "monospace"}) {
    const Match m = MatchFace(fallback, weight);
    if (m.mono && !m.path.empty()) {
      choice.path = m.path;
      choice.family = m.family;
      return choice;
    }
  }
  choice.notice.clear();
  return choice;
}

CellSize SizeFromWorkArea(int work_width, int work_height) {
  CellSize s;
  s.width = static_cast<int>(work_width / 1024.0 * 13);
  s.height = static_cast<int>(work_height / 734.0 * 28);
  return s;
}

CellSize CheckCellSize(int char_width, int char_height, int work_width, int work_height) {
  auto fits = [&](int w, int h) {
    return w >= kMinCellWidth && h >= kMinCellHeight && w * window_render::kColumns <= 2 * work_width &&
           h * window_render::kRows <= 2 * work_height;
  };
  CellSize s;
  s.width = char_width;
  s.height = char_height;
  if (fits(s.width, s.height)) return s;
  s = SizeFromWorkArea(work_width, work_height);
  if (!fits(s.width, s.height)) {
    s.width = std::max(s.width, 8);
    s.height = std::max(s.height, 16);
  }
  s.notice = "O tamanho de letra " + std::to_string(char_width) + "x" + std::to_string(char_height) +
             " não cabe na tela: usando " + std::to_string(s.width) + "x" + std::to_string(s.height) + ".";
  return s;
}

namespace {

// The Unicode character a CP1252 byte shows; a visible placeholder for bytes that
// have none (control codes and the five unassigned ones).
std::uint32_t Codepoint(std::uint8_t b) {
  if (b < 32 || b == 127 || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return 0x00BF;  // ¿
  const std::string utf8 = platform::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(&b), 1));
  const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
  if (utf8.size() == 1) return u[0];
  if (utf8.size() == 2) return ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
  if (utf8.size() == 3) return ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
  return 0x00BF;
}

// Copies a glyph's coverage (the alpha of an ARGB8888 surface) into a cell mask,
// stretched by averaging the source pixels that fall on each cell pixel.
void ScaleInto(const SDL_Surface* glyph, std::uint8_t* mask, int w, int h) {
  const int gw = glyph->w, gh = glyph->h;
  const auto* pixels = static_cast<const std::uint8_t*>(glyph->pixels);
  for (int y = 0; y < h; ++y) {
    const int sy0 = y * gh / h, sy1 = std::max(sy0 + 1, (y + 1) * gh / h);
    for (int x = 0; x < w; ++x) {
      const int sx0 = x * gw / w, sx1 = std::max(sx0 + 1, (x + 1) * gw / w);
      unsigned sum = 0, n = 0;
      for (int sy = sy0; sy < sy1 && sy < gh; ++sy) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::size_t>(sy) * glyph->pitch);
        for (int sx = sx0; sx < sx1 && sx < gw; ++sx, ++n) sum += row[sx] >> 24;
      }
      mask[y * w + x] = static_cast<std::uint8_t>(n ? sum / n : 0);
    }
  }
}

}  // namespace

bool BuildGlyphs(const std::string& path, int cell_width, int cell_height, int scale,
                 window_render::Glyphs& out, std::string& error) {
  const int w = cell_width * scale, h = cell_height * scale;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    error = std::string("Não foi possível iniciar as fontes: ") + TTF_GetError();
    return false;
  }
  // The point size whose line height comes nearest the cell's height.
  TTF_Font* font = TTF_OpenFont(path.c_str(), h);
  if (!font) {
    error = "Não foi possível abrir a fonte " + path + ".";
    return false;
  }
  const int natural = TTF_FontHeight(font);
  if (natural > 0 && natural != h) {
    TTF_CloseFont(font);
    font = TTF_OpenFont(path.c_str(), std::max(1, h * h / natural));
    if (!font) {
      error = "Não foi possível abrir a fonte " + path + ".";
      return false;
    }
  }
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  const int font_height = std::max(1, TTF_FontHeight(font));
  out.cell_w = w;
  out.cell_h = h;
  out.ascent = std::clamp(TTF_FontAscent(font) * h / font_height, 0, h - 2);
  out.masks.assign(static_cast<std::size_t>(256) * w * h, 0);
  const SDL_Color white{255, 255, 255, 255};
  for (int b = 33; b < 256; ++b) {
    if (b == 0xA0) continue;  // the no-break space is blank
    std::uint32_t cp = Codepoint(static_cast<std::uint8_t>(b));
    if (!TTF_GlyphIsProvided32(font, cp)) cp = '?';
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, cp, white);
    if (!rendered) continue;
    SDL_Surface* glyph = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!glyph) continue;
    // The glyph's box is its advance wide and the font's height high: stretched to
    // the cell when the font's own size differs.
    ScaleInto(glyph, out.masks.data() + static_cast<std::size_t>(b) * w * h, w, h);
    SDL_FreeSurface(glyph);
  }
  for (int b = 0; b < 32; ++b)  // never in a cell; drawn as the placeholder if they were
    std::memcpy(out.masks.data() + static_cast<std::size_t>(b) * w * h, out.Mask(0xBF), static_cast<std::size_t>(w * h));
  TTF_CloseFont(font);
  return true;
}

}  // namespace window_font
