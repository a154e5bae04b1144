// Portuguese transcription: the rules and exceptions files, the stress finder,
// the letter-to-sound rules, punctuation pauses and the linking of words.
#include "engines/marela/uttsPortug.h"

#include <algorithm>
#include <array>
#include <vector>

namespace uttsPortug {

namespace {

using uttsTexto::Lines;

// One letter-to-sound rule: left(target)right=output.
struct Rule {
  // Context symbols are kept as written in the file and interpreted by MatchLeft and MatchRight;
  // the two sides have different symbol sets.
  std::string left;
  std::string target;
  std::string right;
  std::string output;
};

// A written word and its replacement.
struct palavra_alias {
  std::string palavra;
  std::string alias;
};

// The unit's state: one chain of rules per first target character (in file
// order), and the exceptions sorted by word.
struct State {
  // Indexed by the unsigned byte that starts a target. Order within a chain matters, because
  // TranscribeWord takes the first rule that matches.
  std::array<std::vector<Rule>, 256> chains;
  std::vector<palavra_alias> exceptions;
};

// Built at the first call and shared by loading and transcription, so a load replaces the rules of
// later transcriptions.
State& S() {
  static State state;
  return state;
}

// A rules file longer than this is cut; a real one holds a few hundred lines.
constexpr std::size_t kMaxRulesLines = 100000;
// Lines of an exceptions file read at most (empty lines count, entries stop at 15000).
constexpr std::size_t kMaxExceptionLines = 200000;

// Where char is signed, a byte such as 0xC7 is negative: without the cast it would miss the case
// labels and index the chains out of range.
unsigned char U(char c) { return static_cast<unsigned char>(c); }

bool IsVowel(char c) {
  switch (U(uttsTexto::ToUpper(c))) {
    case 'A': case 'E': case 'I': case 'O': case 'U':
    case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC9: case 0xCA: case 0xCC: case 0xCD:
    case 0xD3: case 0xD4: case 0xD5: case 0xD9: case 0xDA: case 0xDC:
      return true;
    default:
      return false;
  }
}

// The byte is not uppercased here, so both cases are listed.
bool IsFrontVowel(char c) {
  switch (U(c)) {
    case 'E': case 'I': case 0xC9: case 0xCD: case 'e': case 'i': case 0xE9: case 0xED:
      return true;
    default:
      return false;
  }
}

bool IsBackVowel(char c) {
  switch (U(c)) {
    case 'A': case 'O': case 0xC1: case 0xC2: case 0xD3: case 0xD4:
    case 'a': case 'o': case 0xE1: case 0xE2: case 0xF3: case 0xF4:
      return true;
    default:
      return false;
  }
}

// W and Y count as consonants; digits, hyphens and the '\0' used past a word's edge do not.
bool IsConsonant(char c) {
  const unsigned char b = U(c);
  if (b == 0xC7 || b == 0xD1 || b == 0xE7 || b == 0xF1) return true;  // Ç Ñ ç ñ
  const unsigned char up = (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - 32) : b;
  return up >= 'B' && up <= 'Z' && up != 'E' && up != 'I' && up != 'O' && up != 'U';
}

// The set must be written in capitals, since only the character is uppercased.
bool IsOneOf(char c, std::string_view upper_set) {
  return upper_set.find(uttsTexto::ToUpper(c)) != std::string_view::npos;
}

// Left context, read from its last symbol to its first, leftwards from `at`
// (the index of the character before the target; -1 at the word's start).
bool MatchLeft(std::string_view context, std::string_view word, std::ptrdiff_t at) {
  // The test lowers k before the body runs, so k goes from the last index to 0 and an empty
  // context matches at once. With context "#S" before the last A of "CASA", S is matched first,
  // then the vowel A.
  for (std::size_t k = context.size(); k-- > 0;) {
    const char sym = context[k];
    const bool here = at >= 0;
    const char c = here ? word[static_cast<std::size_t>(at)] : '\0';
    switch (sym) {
      // The word's edge is tested without moving.
      case '%':
        if (here) return false;
        break;
      case '#':
        if (!here || !IsVowel(c)) return false;
        --at;
        break;
      // A vowel or the word's start: at the start it passes and consumes nothing.
      case '_':
        if (here) {
          if (!IsVowel(c)) return false;
          --at;
        }
        break;
      case ']':
        if (!here || !IsBackVowel(c)) return false;
        --at;
        break;
      case '|':
        if (!here || !IsOneOf(c, "NRS")) return false;
        --at;
        break;
      // The rule's symbol is compared as written with an uppercased letter, so literal letters in
      // a rule have to be capitals.
      default:
        if (!here || uttsTexto::ToUpper(c) != sym) return false;
        --at;
        break;
    }
  }
  return true;
}

// Right context, read from its first symbol on, rightwards from `at` (the index
// of the character after the target).
bool MatchRight(std::string_view context, std::string_view word, std::size_t at) {
  for (const char sym : context) {
    const bool here = at < word.size();
    const char c = here ? word[at] : '\0';
    switch (sym) {
      case '%':
        if (here) return false;
        break;
      case '#':
        if (!here || !IsVowel(c)) return false;
        ++at;
        break;
      case '+':
        if (!here || !IsFrontVowel(c)) return false;
        ++at;
        break;
      // A consonant other than L or R. It only looks ahead: the position stays, and the next
      // symbol tests the same character.
      case '*':
        if (!here || !IsConsonant(c) || IsOneOf(c, "LR")) return false;
        break;
      // The word's end, or a consonant other than H; this too leaves the position alone.
      case '[':
        if (here && (!IsConsonant(c) || IsOneOf(c, "H"))) return false;
        break;
      // An optional S, which never fails. A right context of "\%" therefore accepts the word's end
      // both directly and after a final S.
      case '\\':
        if (here && IsOneOf(c, "S")) ++at;
        break;
      case '&':
        if (!here || !IsOneOf(c, "LMNRZ")) return false;
        ++at;
        break;
      default:
        if (!here || uttsTexto::ToUpper(c) != sym) return false;
        ++at;
        break;
    }
  }
  return true;
}

bool MatchRule(const Rule& rule, std::string_view word, std::size_t pos) {
  // The length test comes first because the loop below indexes the word without checking.
  if (rule.target.empty() || pos + rule.target.size() > word.size()) return false;
  for (std::size_t k = 0; k < rule.target.size(); ++k) {
    if (uttsTexto::ToUpper(word[pos + k]) != rule.target[k]) return false;
  }
  // The cast precedes the subtraction so that a target at position 0 gives -1, MatchLeft's word
  // start, and not a huge unsigned index.
  return MatchLeft(rule.left, word, static_cast<std::ptrdiff_t>(pos) - 1) &&
         MatchRight(rule.right, word, pos + rule.target.size());
}

// Cuts a rules line into its fields; false for a line with no target.
bool ParseRule(const std::string& line, Rule& rule) {
  // "A(S)#=z|note" gives left "A", target "S", right "#" and output "z"; what follows the bar is
  // dropped. Fields over their limits are cut, not refused.
  const std::size_t open = line.find('(');
  if (open == std::string::npos) return false;
  rule.left = line.substr(0, std::min(open, kContextLimit));
  const std::size_t close = line.find(')', open + 1);
  // Without a ")" the rest of the line is the target, and the right context and output stay empty.
  const std::size_t target_end = close == std::string::npos ? line.size() : close;
  rule.target = line.substr(open + 1, std::min(target_end - open - 1, kTargetLimit));
  // LoadRules passes the same Rule for each line, so fields left by the line before must go.
  rule.right.clear();
  rule.output.clear();
  if (close != std::string::npos) {
    const std::size_t eq = line.find('=', close + 1);
    const std::size_t right_end = eq == std::string::npos ? line.size() : eq;
    rule.right = line.substr(close + 1, std::min(right_end - close - 1, kContextLimit));
    if (eq != std::string::npos) {
      const std::size_t bar = line.find('|', eq + 1);
      const std::size_t out_end = bar == std::string::npos ? line.size() : bar;
      rule.output = line.substr(eq + 1, std::min(out_end - eq - 1, kOutputLimit));
    }
  }
  return !rule.target.empty() && U(rule.target[0]) >= 32;
}

bool LoadRules(const std::string& path) {
  // Cleared before reading, so a failed read leaves no rules and not the previous ones.
  for (auto& chain : S().chains) chain.clear();
  Lines lines;
  if (!uttsTexto::ReadDataLines(path, lines, kMaxLine, kMaxRulesLines)) return false;
  Rule rule;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    if (ParseRule(line, rule)) S().chains[U(rule.target[0])].push_back(rule);
  }
  return true;
}

bool LoadExceptions(const std::string& path) {
  auto& entries = S().exceptions;
  entries.clear();
  Lines lines;
  if (!uttsTexto::ReadDataLines(path, lines, kMaxLine, kMaxExceptionLines)) return false;
  for (const std::string& raw : lines) {
    if (entries.size() >= kMaxExceptions) break;
    if (raw.empty()) continue;
    // The added tail ensures that both searches below succeed. "CASA=KAZA" becomes "CASA=KAZA|=|",
    // with eq at 4 and bar at 9, which gives the alias "KAZA". A line with no "=" keeps the added
    // bar in its word: "CASA" is stored as "CASA|" with an empty alias.
    const std::string line = uttsTexto::ToUpper(raw) + "|=|";
    const std::size_t eq = line.find('=');
    const std::size_t bar = line.find('|', eq + 1);
    entries.push_back({line.substr(0, eq), line.substr(eq + 1, bar - eq - 1)});
  }
  // FindException's binary search needs this order. Stability keeps duplicates in file order, and
  // lower_bound then finds the first, so the earliest entry of a word wins.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const palavra_alias& a, const palavra_alias& b) { return a.palavra < b.palavra; });
  return true;
}

// The pointer refers into the exceptions and holds only until they are next loaded or freed.
const std::string* FindException(const std::string& word) {
  const auto& entries = S().exceptions;
  const auto it = std::lower_bound(entries.begin(), entries.end(), word,
                                   [](const palavra_alias& e, const std::string& w) { return e.palavra < w; });
  if (it == entries.end() || it->palavra != word) return nullptr;
  return &it->alias;
}

bool IsPauseMark(char c) { return std::string_view(" !(),.:;?").find(c) != std::string_view::npos; }

bool IsLinkingVowel(char c) { return std::string_view("aeiouwy").find(c) != std::string_view::npos; }

// A phoneme line without the stress and syllable marks in front of it.
std::string_view PhonemeName(std::string_view line) {
  while (!line.empty() && (line[0] == '>' || U(line[0]) == 0xA8)) line.remove_prefix(1);
  return line;
}

}  // namespace

bool LoadPortugueseRules(const std::string& rules_path, const std::string& exceptions_path) {
  // Emptied here as well, so that a failed rules load does not leave old exceptions behind. If
  // only the exceptions fail, the new rules stay loaded although the result is false.
  S().exceptions.clear();
  if (!LoadRules(rules_path)) return false;
  return LoadExceptions(exceptions_path);
}

void FreeTranscriber() {
  for (auto& chain : S().chains) {
    chain.clear();
    // clear() alone keeps the capacity; this asks for the memory to be given back.
    chain.shrink_to_fit();
  }
  S().exceptions.clear();
  S().exceptions.shrink_to_fit();
}

// The word must be in capitals, like the entries. The whole word is tried first, so its own entry
// wins over its stem's. With the entry "CASA=KAZA", "CASAS" fails, "CASA" is found and the result
// is "KAZA" plus the "S" taken off. The alias is not looked up again.
void FindAlias(std::string& word) {
  // The stem is the word without the S and M letters taken off its end so far.
  std::string stem = word;
  while (true) {
    if (const std::string* alias = FindException(stem)) {
      word = *alias + word.substr(stem.size());
      return;
    }
    if (stem.empty() || (stem.back() != 'S' && stem.back() != 'M')) return;
    stem.pop_back();
    // Keeps an entry with an empty word from matching a word made only of S and M.
    if (stem.empty()) return;
  }
}

// Sizes are in bytes, which in CP1252 are letters, accented ones included. The word is expected in
// capitals.
bool IsUnstressedWord(std::string_view word) {
  static constexpr std::string_view kWords[] = {"POR", "DAS", "DOS", "COM", "N\xC3O", "SIM"};
  if (word.size() <= 2) return true;
  return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

void PunctuationPause(char c, Lines& out) {
  if (c != ' ' && IsPauseMark(c)) out.push_back(std::string("_") + c);
}

void TranscribeWord(std::string_view word, std::size_t stress, Lines& out) {
  // Positions are 1-based; once the mark is written no later position gets one.
  constexpr std::size_t kNoMark = static_cast<std::size_t>(-1);
  // A stress of zero means no mark: the largest value is never reached by pos.
  if (stress < 1) stress = kNoMark;
  std::string phoneme;
  std::size_t pos = 1;
  while (pos <= word.size()) {
    const auto& chain = S().chains[U(word[pos - 1])];
    const Rule* used = nullptr;
    if (U(word[pos - 1]) >= 32) {
      for (const Rule& rule : chain) {
        if (MatchRule(rule, word, pos - 1)) {
          used = &rule;
          break;
        }
      }
    }
    if (used == nullptr) {
      // A character that no rule matches gives no sound and is passed over.
      ++pos;
      continue;
    }
    const std::string_view output = std::string_view(used->output).substr(0, kOutputUsed);
    for (const char c : output) {
      // "At or after", not "equal": the stressed position may fall inside a longer target or on a
      // letter without output. With stress 3 and a two-letter target at 2, the next position is 4,
      // and the mark goes before the first phoneme there.
      if (pos >= stress) {
        phoneme += '>';
        stress = kNoMark;
      }
      // "&" parts phonemes: "a&b" gives two lines, "a" and "b".
      if (c == '&') {
        out.push_back(phoneme);
        phoneme.clear();
      } else {
        phoneme += c;
      }
    }
    // An output ending in "&" has already written its last phoneme.
    if (!phoneme.empty()) {
      out.push_back(phoneme);
      phoneme.clear();
    }
    // The whole target is consumed, while context letters stay to be transcribed by their own
    // rules.
    pos += used->target.size();
  }
  // The phoneme is empty by now, so this writes the blank line that ends a word, which
  // ApplyLinking counts on.
  out.push_back(phoneme);
}

void ApplyLinking(Lines& lines) {
  if (lines.size() < 5) return;
  // A word is a ";" line, its phonemes and a blank line, so index 3 is the earliest place for a
  // second word, with the first word's only phoneme at 1.
  for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] != ';') continue;
    const std::string_view first = PhonemeName(lines[i + 1]);
    if (!first.empty() && IsLinkingVowel(first[0])) {
      // Two back skips the blank line that ends the word. After a punctuation item this is that
      // item's ";" line, which matches neither name, so nothing is linked across a pause.
      std::string& last = lines[i - 2];
      // The marks are kept: ">s2" before a vowel becomes ">z".
      const std::size_t marks = last.size() - PhonemeName(last).size();
      // A view into last, not to be read once last is assigned; the else below sees to that.
      const std::string_view name = PhonemeName(last);
      if (name == "r2") last = last.substr(0, marks) + "r";
      else if (name == "s2") last = last.substr(0, marks) + "z";
    }
    ++i;  // the word's first phoneme is no word start
  }
}

Lines TranscribeItems(const Lines& intonation_lines) {
  Lines out;
  for (const std::string& line : intonation_lines) {
    out.push_back(";" + line);
    // The first four characters of a line are not part of the text. Capitals are needed by the
    // rules, the exceptions and the unstressed words.
    std::string text = line.size() > 4 ? uttsTexto::ToUpper(std::string_view(line).substr(4)) : std::string();
    if (text.empty()) {
      out.push_back("__");
      out.push_back("");
    } else if (IsPauseMark(text[0])) {
      PunctuationPause(text[0], out);
    } else {
      // The alias comes before the stress, which must be a position in the respelled word.
      FindAlias(text);
      const std::size_t stress = IsUnstressedWord(text) ? kNoStress : FindStressPosition(text);
      TranscribeWord(text, stress, out);
    }
  }
  out.push_back("__");
  // Linking waits until all items are written, since a word's last phoneme depends on the first of
  // the next.
  ApplyLinking(out);
  return out;
}

}  // namespace uttsPortug
