// Shape descriptions: telling a real description from a file name that an
// editor wrote in its place, and queueing it.
#include <array>
#include <string>
#include <string_view>

#include "reader/kelbris.h"

namespace kelbris {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != prefix[i]) return false;
  return true;
}

// The extensions of pictures and media that presentation editors put in a
// description when they take the file's name for it.
bool HasPictureExtension(std::string_view text) {
  static constexpr std::array<std::string_view, 26> kExtensions = {
      "jpg", "jpeg", "jpe", "jfif", "png", "gif", "bmp", "dib", "tif", "tiff", "emf", "wmf", "svg",
      "webp", "heic", "heif", "avif", "ico", "pcx", "tga", "eps", "wdp", "mp4", "avi", "wmv", "mov"};
  const std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = text.substr(dot + 1);
  for (std::string_view known : kExtensions)
    if (ext.size() == known.size() && StartsWithNoCase(ext, known)) return true;
  return false;
}

// A description's lines joined by a blank (line breaks of every kind).
std::string JoinLines(std::string_view description) {
  std::string joined;
  bool blank = false;
  for (const char c : description) {
    if (c == '\r' || c == '\n' || c == '\v') {
      blank = !joined.empty();
      continue;
    }
    if (blank) joined += ' ';
    blank = false;
    joined += c;
  }
  return joined;
}

}  // namespace

bool DescriptionIsFileName(std::string_view description) {
  const std::size_t first = description.find_first_not_of(" \t\r\n\v");
  if (first == std::string_view::npos) return false;
  const std::size_t last = description.find_last_not_of(" \t\r\n\v");
  const std::string_view text = description.substr(first, last - first + 1);
  // A description of several lines was written by someone.
  if (text.find_first_of("\r\n\v") != std::string_view::npos) return false;
  const bool blanks = text.find_first_of(" \t") != std::string_view::npos;
  for (std::string_view scheme : {"http://", "https://", "ftp://", "file:"})
    if (StartsWithNoCase(text, scheme)) return !blanks;
  // A drive ("C:\", "d:/") or a network share ("\\servidor\...").
  const bool drive = text.size() >= 3 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) &&
                     text[1] == ':' && (text[2] == '\\' || text[2] == '/');
  if (drive || StartsWithNoCase(text, "\\\\")) return true;
  return HasPictureExtension(text);
}

void QueueDescription(std::string_view description) {
  if (!State().Options.figure_descriptions) {
    QueueTextLines("ALT:", description);
    return;
  }
  const std::string cp1252 = Cp1252Form(description);
  if (DescriptionIsFileName(cp1252)) {
    QueueTextLines("ALT:", "");
    return;
  }
  // One item, so that the word "Figura" comes once: its lines joined by a
  // blank, and so are those of its original.
  std::string joined = JoinLines(cp1252);
  if (description.find('\0') != std::string_view::npos)
    joined = WithOriginalText(joined, JoinLines(UnicodeForm(description)));
  if (!joined.empty()) QueueTextLines("ALT:", joined);
}

}  // namespace kelbris
