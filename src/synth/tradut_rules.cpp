// Matching one rule against a word: the grapheme group and the left and right
// contexts with their class symbols.
#include "synth/txtradut_internal.h"

namespace txTradut::detail {
namespace {

// Decides whether one rule fits a word at a given place. RuleMatches compares the group with the
// word first, then hands the two sides to LeftMatches and RightMatches. Both keep an index `k`
// that moves away from the group as symbols use up characters, and the first symbol that does not
// fit ends the match. Nothing is stored between calls, so the result depends on the arguments
// alone.
bool IsVowelOrMark(unsigned char c) { return IsVowel(c) || IsAccentMark(c); }

// Left context, read from its last symbol leftwards; `k` is the index of the
// word character just before the group (may be -1).
bool LeftMatches(std::string_view ctx, std::string_view w, long k) {
  auto at = [&w](long i) -> unsigned char { return static_cast<unsigned char>(w[static_cast<std::size_t>(i)]); };
  for (long n = static_cast<long>(ctx.size()) - 1; n >= 0; --n) {
    const auto sym = static_cast<unsigned char>(ctx[static_cast<std::size_t>(n)]);
    switch (sym) {
      case '%':
        if (k >= 0) return false;
        break;
      case '#':
        // The whole run of vowels and marks is taken, so the next symbol is tested against what
        // stands before the run.
        if (k < 0 || !IsVowelOrMark(at(k))) return false;
        while (k >= 0 && IsVowelOrMark(at(k))) --k;
        break;
      case '_':
      case ']': {
        auto fits = [sym](unsigned char c) { return sym == '_' ? IsVowel(c) : IsBackVowel(c); };
        if (k >= 0 && fits(at(k))) {
          // A mark stands after its vowel, so reading leftwards meets the mark first: for "a'" the
          // vowel is found at k - 1 and both characters are passed.
          k -= 1;
        } else if (k >= 1 && IsAccentMark(at(k)) && fits(at(k - 1))) {
          k -= 2;
        } else {
          return false;
        }
        break;
      }
      case '|':
        if (k < 0 || (at(k) != 'n' && at(k) != 'r' && at(k) != 's')) return false;
        --k;
        break;
      default:
        // Only the word's side is raised to capitals, so a literal letter in a context has to be a
        // capital in the rule.
        if (k < 0 || UpperAscii(at(k)) != sym) return false;
        --k;
    }
  }
  return true;
}

// Right context, read from its first symbol rightwards from index `k`.
bool RightMatches(std::string_view ctx, std::string_view w, std::size_t k) {
  const std::size_t len = w.size();
  auto at = [&w](std::size_t i) -> unsigned char { return static_cast<unsigned char>(w[i]); };
  for (const char ch : ctx) {
    const auto sym = static_cast<unsigned char>(ch);
    switch (sym) {
      case '%':
        if (k < len) return false;
        break;
      case '#':
        if (k >= len || !IsVowelOrMark(at(k))) return false;
        while (k < len && IsVowelOrMark(at(k))) ++k;
        break;
      case '*':
        // `k` stays where it is, so the next symbol tests this same consonant again.
        if (k >= len || !IsConsonant(at(k)) || at(k) == 'r' || at(k) == 'l') return false;
        break;
      case '+':
        if (k >= len || !IsFrontVowel(at(k))) return false;
        ++k;
        if (k < len && IsAccentMark(at(k))) ++k;
        break;
      case '[':
        // Unlike '*', this also accepts the end of the word; it uses up no character either.
        if (k < len && (!IsConsonant(at(k)) || at(k) == 'h')) return false;
        break;
      case '\\':
        // An optional s: this symbol can never make the match fail.
        if (k < len && at(k) == 's') ++k;
        break;
      case '&': {
        if (k >= len) return false;
        const unsigned char c = at(k);
        if (c != 'l' && c != 'n' && c != 'm' && c != 'r' && c != 'z') return false;
        ++k;
        break;
      }
      default:
        if (k >= len || UpperAscii(at(k)) != sym) return false;
        ++k;
    }
  }
  return true;
}

}  // namespace

bool RuleMatches(const Rule& rule, std::string_view word, std::size_t at) {
  const std::size_t g = rule.group.size();
  if (g == 0 || at + g > word.size()) return false;
  for (std::size_t j = 0; j < g; ++j) {
    if (static_cast<char>(UpperAscii(static_cast<unsigned char>(word[at + j]))) != rule.group[j]) return false;
  }
  // For a group at the start of the word the left index is -1, which is why it is signed.
  return LeftMatches(rule.left, word, static_cast<long>(at) - 1) && RightMatches(rule.right, word, at + g);
}

}  // namespace txTradut::detail
