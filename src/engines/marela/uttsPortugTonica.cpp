// The stress finder of the Portuguese transcription: the last accented vowel, or
// the vowel a word's ending points to, read from the end by a state machine.
#include <string>

#include "engines/marela/uttsPortug.h"

namespace uttsPortug {

namespace {

bool IsStressVowel(char c) {
  return std::string_view("aeiouwy\xFC").find(c) != std::string_view::npos;  // ü
}

bool IsAccentedVowel(char c) {
  // à á â ã é ê í ó ô õ ú
  return std::string_view("\xE0\xE1\xE2\xE3\xE9\xEA\xED\xF3\xF4\xF5\xFA").find(c) != std::string_view::npos;
}

bool In(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

}  // namespace

// Works in two passes from the last letter back. The first returns at an accented vowel or finds
// out whether there is a plain one; the second runs the states, with result holding the candidate
// to return if the word runs out.
std::size_t FindStressPosition(std::string_view word) {
  const std::string w = uttsTexto::ToLower(word);
  bool any_vowel = false;
  for (std::size_t i = w.size(); i-- > 0;) {
    if (IsAccentedVowel(w[i])) return i + 1;
    any_vowel = any_vowel || IsStressVowel(w[i]);
  }
  if (!any_vowel) return 0;

  std::size_t result = 0;
  int state = 0;
  for (std::size_t i = w.size(); i-- > 0;) {
    const char c = w[i];
    const std::size_t pos = i + 1;
    switch (state) {
      // A final s keeps state 0, so "casas" is read like "casa".
      case 0:
        if (In(c, "aeo")) { result = pos; state = 1; }
        else if (c == 'u') { result = pos; state = 10; }
        else if (c == 'i') { result = pos; state = 20; }
        else if (c == 's') {}
        else if (c == 'm') { state = 40; }
        else { state = 30; }
        break;
      case 1:
        if (c == 'u') state = 4;
        else if (IsStressVowel(c)) return pos;
        else state = 2;
        break;
      case 2:
        if (In(c, "aeo")) return pos;
        if (In(c, "iu")) { result = pos; state = 3; }
        break;
      case 3:
        // An a, e or o before the i or u takes the stress: "caixa" gives 2.
        if (In(c, "aeo")) return pos;
        if (c == 'u') state = 5;
        else return result;
        break;
      case 4:
        // The u after g or q is no vowel, so the candidate is the letter after it: in "lingua"
        // that is 6, until state 2 finds the i at 2.
        if (In(c, "gq")) { result = pos + 2; state = 2; }
        else return pos + 1;
        break;
      case 5:
        // "quina" gives 3, the i after "qu"; "ruido" gives 2, the u itself.
        return In(c, "gq") ? pos + 2 : pos + 1;
      case 10:
        // "falou" gives 4, the o; "menu" keeps its final u, also 4.
        return In(c, "aeio") ? pos : result;
      case 20:
        if (In(c, "aeo")) return pos;
        if (c == 'u') state = 21;
        else return result;
        break;
      case 21:
        return In(c, "gq") ? pos + 2 : pos + 1;
      case 30:
        if (IsStressVowel(c)) return pos;
        break;
      case 40:
        // "jardim" stops at its i (5), while "falam" goes on to its first a (2).
        if (In(c, "iou")) return pos;
        if (In(c, "ae")) { result = pos; state = 1; }
        else state = 0;
        break;
      default:
        return result;
    }
  }
  return result;
}

}  // namespace uttsPortug
