// Text to phonetic string: normalisation, word cutting, exceptions, stress
// marking, spelling and the rules.
#include "synth/txtradut_internal.h"

namespace txTradut {

using detail::LowerAscii;
using detail::S;
using detail::UpperAscii;

// Turns text into a phonetic string of bracketed words. TranslateToPhonemes normalises the text,
// then NextWord cuts one word at a time into the shared state, where LookupException and
// MarkStress change it in place. Words without vowels go to SpellWord and the others to
// ApplyRules, both of which append to the output. The steps share the word, its vowel count and
// its accent flag, so their order matters and two translations cannot run at once.
std::string NormaliseText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // w and y touching a letter are read as the vowels u and i.
    if (c == 'W' || c == 'w' || c == 'Y' || c == 'y') {
      // The neighbours are read from the source text, not the output, so an earlier replacement
      // does not affect this test. In "show" the w follows o and becomes u; a w standing alone is
      // kept.
      const bool before = i > 0 && IsLetter(static_cast<unsigned char>(text[i - 1]));
      const bool after = i + 1 < n && IsLetter(static_cast<unsigned char>(text[i + 1]));
      if (before || after) c = (c == 'W' || c == 'w') ? 'u' : 'i';
    }
    // The elision of d' is dropped: "d'água" is read as one word.
    if (c == '\'' && i > 0 && (text[i - 1] == 'd' || text[i - 1] == 'D')) continue;
    if (c >= 128) {
      const std::string_view r = AccentTable(c);
      if (r.empty()) {
        // The spaces make the mark a word of its own, which IsSpelledWord recognises by its first
        // character.
        out += ' ';
        out += kUnreadableMark;
        out += ' ';
      } else {
        out += r;
      }
    } else if (c < 32) {
      out += ' ';
      out += kUnreadableMark;
      out += ' ';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// `position` is 1-based and must start at 1 or more, since position - 1 is read at once. It is
// left just after the word, ready for the next call; false means that only spaces were left.
bool NextWord(std::string_view text, std::size_t& position) {
  auto& s = S();
  while (position <= text.size() && text[position - 1] == ' ') ++position;
  if (position > text.size()) return false;
  s.word.clear();
  s.vowel_count = 0;
  s.accent_flag = false;
  unsigned char c = LowerAscii(static_cast<unsigned char>(text[position - 1]));
  // A digit, a pause sign or a stray accent mark becomes a word of one character with no vowels,
  // so MarkStress leaves it alone.
  if (!IsLetter(c)) {
    s.word += static_cast<char>(c);
    ++position;
    return true;
  }
  // A longer run of word characters is cut here; the rest becomes the next word.
  while (position <= text.size() && IsWordChar(c) && s.word.size() < kMaxWordLength) {
    s.word += static_cast<char>(c);
    if (IsVowel(c)) ++s.vowel_count;
    ++position;
    if (position > text.size()) break;
    c = LowerAscii(static_cast<unsigned char>(text[position - 1]));
    // The look ahead sees a mark before it is added. A diaeresis does not count as stress, so a
    // word with no other mark still goes through MarkStress.
    if (IsAccentMark(c) && c != '"') s.accent_flag = true;
  }
  return true;
}

namespace {

// Entry index (0-based) of `w` by halving, or -1.
long FindException(const std::string& w) {
  // Halving needs the entries in the byte order of `palavra`, which the sort in LoadExceptions
  // provides. The bounds are 1-based, hence the mid - 1 on each access.
  const auto& e = S().exceptions;
  long low = 1, high = static_cast<long>(e.size());
  while (low <= high) {
    const long mid = (low + high) / 2;
    const int cmp = w.compare(e[static_cast<std::size_t>(mid - 1)].palavra);
    if (cmp == 0) return mid - 1;
    if (cmp < 0) {
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  return -1;
}

}  // namespace

// Replaces the word by its alias when listed. If "casas" is not listed but "casa" is, the result
// is the alias of "casa" with s added. The vowel count and accent flag stay those of the written
// word, and MarkStress goes by them.
void LookupException() {
  auto& s = S();
  std::string w = s.word;
  std::string suffix;
  // A word ending in s or m that is not listed is tried again without that letter.
  for (;;) {
    const long found = FindException(w);
    if (found >= 0) {
      w = s.exceptions[static_cast<std::size_t>(found)].alias;
      break;
    }
    if (w.empty() || (w.back() != 's' && w.back() != 'm')) break;
    // Letters are taken off from the end, so putting each in front keeps their order. With no
    // entry found, w + suffix is the unchanged word again.
    suffix.insert(suffix.begin(), w.back());
    w.pop_back();
    if (w.empty()) break;
  }
  s.word = w + suffix;
}

// Marks the stressed vowel by making it a capital, walking from the last letter to the first.
// "papel" goes from state 1 at l to state 6 at e, and the step at p marks it: "papEl". In "casa"
// the final a gives state 5, s changes nothing and the first a gives state 6: "cAsa". A written
// accent already shows the stress, so such words are left alone.
void MarkStress() {
  auto& s = S();
  std::string& w = s.word;
  if (s.accent_flag || s.vowel_count == 0) return;
  // A word of one vowel is marked only when it ends in l: "mal" becomes "mAl".
  if (s.vowel_count == 1 && (w.empty() || w.back() != 'l')) return;
  const long n = static_cast<long>(w.size());
  // 1-based; places outside the word hold no character.
  auto at = [&w, n](long i) -> unsigned char { return (i >= 1 && i <= n) ? static_cast<unsigned char>(w[i - 1]) : 0; };
  auto mark = [&w, n](long i) {
    if (i >= 1 && i <= n) w[i - 1] = static_cast<char>(UpperAscii(static_cast<unsigned char>(w[i - 1])));
  };
  auto in = [](unsigned char c, std::string_view set) { return c != 0 && set.find(static_cast<char>(c)) != set.npos; };
  int state = 0;
  // The choice is made at one step and carried out at the next, so a vowel
  // chosen at the first position is never marked.
  for (long i = n; i >= 1; --i) {
    const unsigned char c = at(i);
    switch (state) {
      case 6:
        // State 6 stresses the vowel read in the step before.
        mark(i + 1);
        return;
      case 7:
        // State 7 stresses the vowel read two steps before, once the letter in front of it has
        // been seen: in "tatu" the u gives state 3 and t gives state 7, so the step at a marks the
        // u.
        mark(i + 2);
        return;
      case 0:
        if (in(c, "lnrxz")) state = 1;
        else if (c == 'm') state = 2;
        else if (in(c, "iu")) state = 3;
        else if (c == 's') state = 4;
        else if (in(c, "aeo")) state = 5;
        break;
      case 1:
        if (IsVowel(c)) state = 6;
        break;
      case 2:
        if (in(c, "ae")) state = 5;
        else if (in(c, "iu")) state = 3;
        else if (c == 'o') state = 6;
        break;
      case 3:
        if (IsConsonant(c)) state = 7;
        else if (at(i - 1) == 'u' && IsGOrQ(at(i - 2))) state = 7;
        else state = 6;
        break;
      case 4:
        if (in(c, "aeo")) state = 5;
        else if (in(c, "iu")) state = 3;
        break;
      case 5:
        if (in(c, "aeo")) state = 6;
        else if (in(c, "iu")) state = 8;
        break;
      case 8: {
        // The i or u in question is at i + 1, and x and y are the two letters after it. "rainha"
        // has n and h there, so the i is stressed: "raInha". "gaita" has t, so the a before it is:
        // "gAita". In "aquilo" the u belongs to the q, which leaves the stress on the i.
        const unsigned char x = at(i + 2), y = at(i + 3);
        if (IsConsonant(c)) {
          state = 7;
        } else if (c == 'u' && IsGOrQ(at(i - 1))) {
          state = 7;
        } else if ((in(x, "lmnrz") && IsConsonant(y) && y != 'h') || (x == 'n' && y == 'h') ||
                   (x == 'r' && y == 'r')) {
          state = 7;
        } else {
          state = 6;
        }
        break;
      }
    }
  }
}

// True for a word of consonants and pause signs alone; a vowel, accent mark or digit sends the
// word to the rules.
bool IsSpelledWord() {
  const std::string& w = S().word;
  if (!w.empty() && w[0] == kUnreadableMark) return true;
  for (const char ch : w) {
    const auto c = static_cast<unsigned char>(ch);
    if (!IsConsonant(c) && !IsPauseChar(c)) return false;
  }
  return true;
}

void SpellWord(std::string& out) {
  for (const char c : S().word) {
    // Gives each character brackets of its own. A comma comes out as "[ /_,]", which the
    // synthesizer turns into a pause in mode 0.
    out += "[ /_";
    out += c;
    out += ']';
  }
}

void ApplyRules(std::string& out) {
  const std::string& w = S().word;
  const std::size_t len = w.size();
  out += '[';
  std::size_t p = 0;  // 0-based here
  std::string unit;
  while (p < len) {
    const unsigned char g = UpperAscii(static_cast<unsigned char>(w[p]));
    const Rule* taken = nullptr;
    // The first rule that fits wins, and LoadRules keeps the order of the file, so a special rule
    // has to come before a general one with the same first letter.
    for (const Rule* r = RuleChain(g); r != nullptr; r = r->next) {
      if (detail::RuleMatches(*r, w, p)) {
        taken = r;
        break;
      }
    }
    if (taken) {
      unit = taken->phonemes;
    } else {
      // With no rule the character is spoken by its own recording, under its capital, and one
      // character is used up.
      unit = " /_";
      unit += static_cast<char>(g);
    }
    // A stressed vowel at the start of the group stresses the unit's first vowel.
    const auto here = static_cast<unsigned char>(w[p]);
    // NextWord lowers every letter, so a capital vowel here comes from MarkStress or from an
    // alias. The synthesizer reads the capital in the unit as the stress.
    if (here >= 'A' && here <= 'Z' && IsVowel(here)) {
      for (char& u : unit) {
        if (IsVowel(static_cast<unsigned char>(u))) {
          u = static_cast<char>(UpperAscii(static_cast<unsigned char>(u)));
          break;
        }
      }
    }
    out += unit;
    // RuleMatches refuses an empty group, so the position always moves on and the loop ends.
    p += taken ? taken->group.size() : 1;
    if (p < len) out += '/';
  }
  out += ']';
}

void TranslateToPhonemes(std::string_view text, std::string& out) {
  out.clear();
  const std::string t = NormaliseText(text);
  std::size_t position = 1;
  while (NextWord(t, position)) {
    // The alias is put in before the stress is marked, since marking changes letters to capitals
    // and the marked word would no longer be found.
    LookupException();
    MarkStress();
    if (IsSpelledWord()) {
      SpellWord(out);
    } else {
      ApplyRules(out);
    }
  }
}

// The view shows the shared word itself, so it must be read before the next word is cut.
std::string_view WordBuffer() { return S().word; }
int VowelCount() { return S().vowel_count; }
bool AccentFlag() { return S().accent_flag; }

void SetWordForTests(std::string_view word, int vowel_count, bool accent_flag) {
  auto& s = S();
  s.word = word;
  s.vowel_count = vowel_count;
  s.accent_flag = accent_flag;
}

}  // namespace txTradut
