// Loading the rules and exceptions files into the translator's tables, and the
// unit's start, end and reset.
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "platform/fileops.h"
#include "synth/txtradut_internal.h"

namespace txTradut {
namespace detail {

TranslatorState& S() {
  static TranslatorState state;
  return state;
}

}  // namespace detail

using detail::S;

namespace {

// The file's lines as CP1252 text, each cut to kMaxLineLength characters, with
// the line ends ("\n" or "\r\n") removed. False when the file cannot be read.
bool ReadLines(const std::string& file_name, std::vector<std::string>& lines) {
  std::string raw;
  if (!platform::ReadWholeFile(file_name, raw)) return false;
  const std::string text = platform::TextFileToCp1252(raw);
  lines.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, start, std::min(stop - start, kMaxLineLength));
    start = end + 1;
  }
  return true;
}

// The text from `from` up to the next `separator` (or the end), cut to `limit`;
// `from` moves past the separator, or to the end when there is none.
std::string CutField(const std::string& line, std::size_t& from, char separator, std::size_t limit) {
  if (from >= line.size()) return {};
  std::size_t end = separator ? line.find(separator, from) : std::string::npos;
  std::string field = line.substr(from, (end == std::string::npos ? line.size() : end) - from);
  from = end == std::string::npos ? line.size() : end + 1;
  if (field.size() > limit) field.resize(limit);
  return field;
}

// Cuts a rules line by "(", ")", "=" and "|". A field whose closing separator is
// missing runs to the end of the line and the fields after it stay empty.
Rule CutRule(const std::string& line) {
  Rule rule;
  std::size_t at = 0;
  rule.left = CutField(line, at, '(', kLeftLimit);
  rule.group = CutField(line, at, ')', kGroupLimit);
  rule.right = CutField(line, at, '=', kRightLimit);
  rule.phonemes = CutField(line, at, '|', kPhonemeLimit);
  return rule;
}

void ReleaseChains() {
  auto& s = S();
  for (int i = 0; i < kChainCount; ++i) {
    for (Rule* r = s.chains[i]; r != nullptr;) {
      Rule* next = r->next;
      delete r;
      r = next;
    }
    s.chains[i] = nullptr;
    s.chain_tails[i] = nullptr;
  }
}

// In-place quicksort of entries [lo, hi] by written word, the middle entry as
// pivot; recursing into the smaller part keeps the stack shallow.
void SortExceptions(std::vector<palavra_alias>& e, long lo, long hi) {
  while (lo < hi) {
    const std::string pivot = e[(lo + hi) / 2].palavra;
    long i = lo, j = hi;
    while (i <= j) {
      while (e[i].palavra < pivot) ++i;
      while (pivot < e[j].palavra) --j;
      if (i <= j) {
        std::swap(e[i], e[j]);
        ++i;
        --j;
      }
    }
    if (j - lo < hi - i) {
      SortExceptions(e, lo, j);
      lo = i;
    } else {
      SortExceptions(e, i, hi);
      hi = j;
    }
  }
}

}  // namespace

void StartTranslatorUnit() { ResetTranslatorForTests(); }

void EndTranslatorUnit() {
  FreeTranslator();
  S().exceptions.clear();
}

void ResetTranslatorForTests() {
  EndTranslatorUnit();
  auto& s = S();
  s.word.clear();
  s.vowel_count = 0;
  s.accent_flag = false;
}

bool LoadRules(const std::string& file_name) {
  // Rules held before are released rather than dropped, and each rule is linked
  // behind the last rule of its own chain, so a file whose blocks are split keeps
  // every rule in the chain of its first character.
  ReleaseChains();
  auto& s = S();
  s.exceptions.clear();
  std::vector<std::string> lines;
  if (!ReadLines(file_name, lines)) return false;
  for (const std::string& line : lines) {
    Rule rule = CutRule(line);
    if (rule.group.empty()) continue;
    const auto first = static_cast<unsigned char>(rule.group[0]);
    if (first < kFirstChainChar || first >= kFirstChainChar + kChainCount) continue;
    const int chain = first - kFirstChainChar;
    Rule* r = new Rule(std::move(rule));
    if (s.chains[chain] == nullptr) {
      s.chains[chain] = r;
    } else {
      s.chain_tails[chain]->next = r;
    }
    s.chain_tails[chain] = r;
  }
  return true;
}

bool LoadExceptions(const std::string& file_name) {
  auto& s = S();
  s.exceptions.clear();
  std::vector<std::string> lines;
  if (!ReadLines(file_name, lines)) return false;
  for (std::string& line : lines) {
    if (s.exceptions.size() >= kMaxExceptions) break;
    if (line.empty()) continue;
    line += "|=|";
    const std::size_t eq = line.find('=');
    const std::size_t bar = line.find('|', eq + 1);
    s.exceptions.push_back({line.substr(0, eq), line.substr(eq + 1, bar - eq - 1)});
  }
  if (!s.exceptions.empty()) SortExceptions(s.exceptions, 0, static_cast<long>(s.exceptions.size()) - 1);
  return true;
}

void FreeTranslator() { ReleaseChains(); }

std::size_t ExceptionCount() { return S().exceptions.size(); }

const palavra_alias& ExceptionEntry(std::size_t number) { return S().exceptions.at(number - 1); }

const Rule* RuleChain(unsigned char first_char) {
  if (first_char < kFirstChainChar || first_char >= kFirstChainChar + kChainCount) return nullptr;
  return S().chains[first_char - kFirstChainChar];
}

}  // namespace txTradut
