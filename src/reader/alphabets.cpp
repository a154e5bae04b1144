// Texts in other alphabets: carrying a presentation's own text beside its CP1252
// form, and the line the built-in voice says in its place.
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp1252.h"
#include "platform/cp1252_literal.h"
#include "reader/kelbris.h"
#include "speech/txwin.h"

namespace kelbris {

namespace {

using platform::cp1252_detail::DecodeUtf8;

constexpr std::string_view kOtherAlphabet = "texto em outro alfabeto";

enum class Kind {
  kLetter,   // a letter or digit CP1252 holds, or a best fit of it (ő as ö)
  kOther,    // punctuation, blanks and marks CP1252 holds or drops on purpose
  kScript,   // a letter, digit or mark of a script CP1252 cannot hold
  kSign,     // a sign, pictograph, blank or control CP1252 cannot hold
};

// Signs, pictographs, blanks and controls outside CP1252: general punctuation
// and symbols, CJK punctuation, variation selectors and small forms, specials,
// private use, emoji and tags. Nobody calls them an alphabet.
bool IsSign(char32_t cp) {
  return (cp >= 0x80 && cp < 0xA0) || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x2BFF) ||
         (cp >= 0x2E00 && cp <= 0x2E7F) || (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xE000 && cp <= 0xF8FF) ||
         (cp >= 0xFE00 && cp <= 0xFE1F) || (cp >= 0xFE30 && cp <= 0xFE6F) || (cp >= 0xFFF0 && cp <= 0xFFFF) ||
         (cp >= 0x1F000 && cp <= 0x1FBFF) || cp >= 0xE0000;
}

// A CP1252 byte that is a letter or a digit.
bool IsLetterByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
         (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}

struct Char {
  char32_t cp;
  Kind kind;
  bool letter_first;  // its CP1252 form starts with a letter or digit
};

Char Classify(char32_t cp) {
  std::string fit;
  platform::AppendCodePointAsCp1252(cp, fit);  // a combining mark alone gives nothing
  const bool lost = fit == " " && cp != ' ';
  if (lost) return {cp, IsSign(cp) ? Kind::kSign : Kind::kScript, false};
  const bool letter = !fit.empty() && IsLetterByte(fit[0]);
  return {cp, letter ? Kind::kLetter : Kind::kOther, letter};
}

// The characters of a UTF-8 text with their kinds; a combining mark after a
// character of another script is of that script (Russian stress marks, for one).
std::vector<Char> Characters(std::string_view utf8) {
  std::vector<Char> chars;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto step = DecodeUtf8(utf8, i);
    Char c = step.valid ? Classify(step.cp) : Char{U' ', Kind::kOther, false};
    if (c.kind == Kind::kOther && !chars.empty() && chars.back().kind == Kind::kScript) {
      std::string fit;
      platform::AppendCodePointAsCp1252(c.cp, fit);
      if (fit.empty()) c.kind = Kind::kScript;
    }
    chars.push_back(c);
    i += step.length;
  }
  return chars;
}

bool HasOtherScript(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto step = DecodeUtf8(utf8, i);
    if (step.valid && step.cp >= 0x100 && Classify(step.cp).kind == Kind::kScript) return true;
    i += step.length;
  }
  return false;
}

// The parts of a text between CR.
std::vector<std::string_view> Paragraphs(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('\r', begin), text.size());
    parts.push_back(text.substr(begin, end - begin));
    if (end >= text.size()) return parts;
    begin = end + 1;
  }
}

// A part without NUL: a NUL would end it early.
void AppendWithoutNul(std::string& out, std::string_view part) {
  for (const char c : part) out += c == '\0' ? ' ' : c;
}

}  // namespace

std::string WithOriginalText(std::string_view cp1252, std::string_view utf8) {
  const std::vector<std::string_view> texts = Paragraphs(cp1252);
  const std::vector<std::string_view> originals = Paragraphs(utf8);
  // CR stands in the original where it stands in the CP1252 form; an original
  // that does not agree is not used.
  if (texts.size() != originals.size()) return std::string(cp1252);
  std::string out;
  out.reserve(cp1252.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += '\r';
    AppendWithoutNul(out, texts[i]);
    if (HasOtherScript(originals[i])) {
      out += '\0';
      AppendWithoutNul(out, originals[i]);
    }
  }
  return out;
}

std::string Cp1252Form(std::string_view text) {
  if (text.find('\0') == std::string_view::npos) return std::string(text);
  std::string out;
  bool first = true;
  for (const std::string_view paragraph : Paragraphs(text)) {
    if (!first) out += '\r';
    first = false;
    out += paragraph.substr(0, paragraph.find('\0'));
  }
  return out;
}

std::string UnicodeForm(std::string_view text) {
  std::string out;
  bool first = true;
  for (const std::string_view paragraph : Paragraphs(text)) {
    if (!first) out += '\r';
    first = false;
    const std::size_t nul = paragraph.find('\0');
    out += nul == std::string_view::npos ? platform::Cp1252ToUtf8(paragraph) : std::string(paragraph.substr(nul + 1));
  }
  return out;
}

std::string SpokenForm(std::string_view utf8_line) {
  const std::vector<Char> chars = Characters(utf8_line);
  std::string out;
  bool said = false;
  bool gap = false;  // a run was just left out: a blank may be due before a letter
  const auto letter_before = [&] { return !out.empty() && IsLetterByte(out.back()); };
  for (std::size_t i = 0; i < chars.size();) {
    if (chars[i].kind == Kind::kScript) {
      // The run: up to its last character of another script before a letter
      // CP1252 holds; blanks, punctuation and signs inside it belong to it.
      std::size_t last = i;
      for (std::size_t j = i + 1; j < chars.size() && chars[j].kind != Kind::kLetter; ++j)
        if (chars[j].kind == Kind::kScript) last = j;
      if (!said) {
        if (letter_before()) out += ' ';
        out += kOtherAlphabet;
        said = true;
      }
      gap = true;
      i = last + 1;
      continue;
    }
    if (gap && chars[i].letter_first && letter_before()) out += ' ';
    gap = false;
    platform::AppendCodePointAsCp1252(chars[i].cp, out);
    ++i;
  }
  return out;
}

void WriteLineAndSpeakItem(std::string_view payload) {
  const std::size_t nul = payload.find('\0');
  if (nul == std::string_view::npos) {
    txwin::WriteLineAndSpeak(payload);
    return;
  }
  const std::string_view original = payload.substr(nul + 1);
  txwin::WriteLineAndSpeakUnicode(SpokenForm(original), original);
}

}  // namespace kelbris
