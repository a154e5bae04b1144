// The prosody unit's state, its message box hook, the look-ups in its tables and
// the diphone list loader.
#include "engines/marela/uttsProsodia.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engines/marela/uttsProsodia_internal.h"
#include "platform/cp1252.h"
#include "platform/fileops.h"

namespace uttsProsodia {
namespace internal {

// One state object, built on first use, is filled by the loaders and read by the look-ups. Key
// words and diphones are found by binary search, so both vectors have to stay sorted; durations
// are scanned in file order, so the first of two equal names wins. References handed out to table
// entries or phoneme names point into that state and hold only until it changes.
State& Prosodia() {
  static State state;
  return state;
}

void Show(const std::string& cp1252_text) {
  if (MessageBox box = Prosodia().message_box) {
    box(cp1252_text);
    return;
  }
  const std::string utf8 = platform::Cp1252ToUtf8(cp1252_text) + "\n";
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

bool ReadBoundedLines(const std::string& path, Lines& lines) {
  return uttsTexto::ReadDataLines(path, lines, kMaxLineLength, SIZE_MAX, kMaxFileBytes);
}

bool ParseInt(std::string_view text, long low, long high, int& value) {
  const std::string t = uttsTexto::Trim(text);
  std::size_t i = 0;
  bool negative = false;
  // At most one sign is taken: "-5" gives -5, while "--5" fails at its second sign in the digit
  // loop.
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  if (i == t.size()) return false;
  long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
    if (v > 1000000000L) return false;  // far past any range asked for
  }
  if (negative) v = -v;
  if (v < low || v > high) return false;
  // Written only after all checks have passed, so a failed parse leaves the caller's variable as
  // it was.
  value = static_cast<int>(v);
  return true;
}

}  // namespace internal

using internal::Prosodia;

void ResetProsodia() { Prosodia() = internal::State{}; }

void SetMessageBox(MessageBox box) { Prosodia().message_box = box; }

std::string FindKeyCode(std::string_view word) {
  const std::string key = uttsTexto::ToUpper(word);
  const auto& table = Prosodia().key_words;
  // The key is upper-cased because LoadKeyWords stores the words that way. The search stops at the
  // first entry not below the key, which among equal words is the earliest in the file; for an
  // unknown word it stops at a neighbour or the end.
  const auto it = std::lower_bound(table.begin(), table.end(), key,
                                   [](const TChave& entry, const std::string& k) { return entry.word < k; });
  if (it == table.end() || it->word != key) return {};
  return it->code;
}

// The match is case-sensitive. LoadDurations cuts names to two characters, so a longer name finds
// no entry and gets 100.
int PhonemeDuration(std::string_view name) {
  for (const auto& entry : Prosodia().durations) {
    if (entry.name == name) return entry.ms;
  }
  return 100;
}

// Tells a missing name from one listed with 100 ms, which PhonemeDuration reports alike.
bool HasPhonemeDuration(std::string_view name) {
  const auto& table = Prosodia().durations;
  return std::any_of(table.begin(), table.end(), [&](const auto& entry) { return entry.name == name; });
}

bool HasDiphone(std::string_view diphone) {
  const std::string key = uttsTexto::ToLower(diphone);
  const auto& list = Prosodia().diphones;
  return std::binary_search(list.begin(), list.end(), key);
}

namespace {

// The characters of a phoneme name in the diphone list.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' || c == '2' || c == '_';
}

}  // namespace

bool LoadDiphoneList(const std::string& path) {
  auto& list = Prosodia().diphones;
  list.clear();
  Lines lines;
  if (!internal::ReadBoundedLines(path, lines)) return false;
  for (const std::string& raw : lines) {
    // Counted before duplicates are removed, so repeated lines use up room too.
    if (list.size() >= kMaxDiphones) break;
    const std::string line = uttsTexto::Trim(raw);
    if (line.empty() || line[0] == '!' || line[0] == '*' || line[0] == ';') continue;
    // For "R2 - a" the first name ends at 2, the separators run to 5 and the second name is "a",
    // stored as "r2-a". Text after the second name is ignored.
    std::size_t i = 0;
    while (i < line.size() && IsNameChar(line[i])) ++i;
    const std::size_t first_end = i;
    while (i < line.size() && !IsNameChar(line[i])) ++i;
    const std::size_t second_begin = i;
    while (i < line.size() && IsNameChar(line[i])) ++i;
    // A line without two names names no diphone: nothing could ever match it.
    if (first_end == 0 || i == second_begin) continue;
    list.push_back(uttsTexto::ToLower(line.substr(0, first_end) + "-" +
                                      line.substr(second_begin, i - second_begin)));
  }
  // HasDiphone's binary search needs this order, and unique drops only neighbouring duplicates.
  // Lower-casing comes earlier so that both see the final spelling.
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return true;
}

void FreeDiphoneList() {
  auto& list = Prosodia().diphones;
  list.clear();
  list.shrink_to_fit();
}

int BaseHertz() { return Prosodia().base_hertz; }

int PitchLevel(char digit) {
  if (digit < '0' || digit > '9') return 0;
  return Prosodia().pitch_levels[static_cast<std::size_t>(digit - '0')];
}

std::size_t DurationCount() { return Prosodia().durations.size(); }
std::size_t KeyWordCount() { return Prosodia().key_words.size(); }
std::size_t PatternCount() { return Prosodia().patterns.size(); }
const TProsodia& Pattern(std::size_t index) {
  // Static, so the reference returned for an index past the end stays valid.
  static const TProsodia kNone{};
  const auto& patterns = Prosodia().patterns;
  return index < patterns.size() ? patterns[index] : kNone;
}
std::size_t DiphoneCount() { return Prosodia().diphones.size(); }
const std::string& PreviousPhoneme() { return Prosodia().previous_phoneme; }
const std::string& CurrentPhoneme() { return Prosodia().current_phoneme; }
void SetCurrentPhoneme(std::string_view name) { Prosodia().current_phoneme = name; }
void SetPreviousPhoneme(std::string_view name) { Prosodia().previous_phoneme = name; }

}  // namespace uttsProsodia
