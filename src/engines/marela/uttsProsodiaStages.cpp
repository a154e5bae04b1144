// The prosody unit's pipeline stages: items and their classes, intonation
// patterns, and the synthesizer's phoneme lines with durations, pitch targets and
// filler phonemes.
#include <algorithm>
#include <string>
#include <string_view>

#include "engines/marela/uttsProsodia.h"
#include "engines/marela/uttsProsodia_internal.h"

namespace uttsProsodia {

using internal::Prosodia;

namespace {

// The stages hand each other plain strings in which position carries meaning: an item's class sits
// at characters 1 and 2 with its text from 4, and a pattern line has three characters before its
// bar. ComputeProsody then walks the phoneme lines once, carrying stress, word length and pitch
// state forward in locals. The previous and current phonemes live in the shared state instead,
// where CheckDiphone picks them up.
constexpr char kStressMark = '>';
constexpr char kAfterStressMark = '\xA8';  // "¨": the syllable after the stressed one
// Applies from the stress mark until an after-stress mark or an empty line restores 100, so a 100
// ms phoneme lasts 145 ms at factor 1.
constexpr int kStressPercent = 145;
// Output durations and pitches are kept within these bounds whatever the factors.
constexpr double kMaxScaled = 1e9;
constexpr long kMaxDurationMs = 100000;
// Products of whole numbers and decimal factors land a hair below the whole
// number they stand for (110 x 100 x 0.7 gives 7699.999...); this nudge keeps the
// truncation exact.
constexpr double kRoundingNudge = 1e-6;

// The whole part of value / 100, with value kept within [0, kMaxScaled].
long TruncatedPercent(double value) {
  if (!(value > 0)) return 0;  // also NaN
  value = std::min(value, kMaxScaled) + kRoundingNudge;
  // 7699.999... plus the nudge is cast to 7700 and gives 77; without it the result would be 76.
  return static_cast<long>(value) / 100;
}

// The class of an item "[cc]text" (its second and third characters).
std::string_view ItemClass(std::string_view item) {
  // An item too short for a class yields an empty one, which only an empty table field matches.
  return item.size() >= 3 ? item.substr(1, 2) : std::string_view();
}

// The text of an item (from its fifth character on).
std::string_view ItemText(std::string_view item) {
  return item.size() > 4 ? item.substr(4) : std::string_view();
}

bool FieldMatches(const std::string& field, std::string_view item_class) {
  return field.empty() || field == item_class;
}

// The first match wins, so an entry with three empty fields hides all entries after it.
std::string FindPattern(std::string_view previous, std::string_view self, std::string_view next) {
  for (const TProsodia& entry : Prosodia().patterns) {
    if (FieldMatches(entry.previous, previous) && FieldMatches(entry.self, self) &&
        FieldMatches(entry.next, next)) {
      return entry.pattern;
    }
  }
  return "555";
}

// Matches the form ";555|casa". A ";" line of another shape is handled as a phoneme line.
bool IsWordStart(const std::string& line) { return line.size() >= 5 && line[0] == ';' && line[4] == '|'; }

}  // namespace

std::string NextToken(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) <= 32) ++pos;
  if (pos >= text.size()) return {};
  const char c = text[pos];
  // A run of dots becomes ".-", which keeps its class apart from the ".." of a single dot.
  if (c == '.' && pos + 1 < text.size() && text[pos + 1] == '.') {
    while (pos < text.size() && text[pos] == '.') ++pos;
    return ".-";
  }
  if (!uttsTexto::IsLetter(c)) {
    ++pos;
    return std::string(2, c);
  }
  const std::size_t begin = pos;
  while (pos < text.size() && uttsTexto::IsLetter(text[pos])) ++pos;
  return std::string(text.substr(begin, pos - begin));
}

Lines SplitIntoItems(std::string_view text) {
  Lines items{"[--]"};
  std::size_t pos = 0;
  for (std::string token = NextToken(text, pos); !token.empty(); token = NextToken(text, pos)) {
    if (!uttsTexto::IsLetter(token[0])) {
      items.push_back("[" + token + "]" + token[0]);
    } else {
      // LoadKeyWords admits only two-character codes, which the fixed offsets in ItemClass and
      // ItemText rely on.
      std::string code = FindKeyCode(token);
      if (code.empty()) code = "XX";
      items.push_back("[" + code + "]" + token);
    }
    if (token[0] == '!' || token[0] == '.' || token[0] == '?') items.emplace_back("[--]");
  }
  return items;
}

Lines AssignIntonation(const Lines& items, bool use_patterns) {
  Lines out;
  out.reserve(items.size());
  char last_digit = '5';
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::string pattern = "555";
    if (use_patterns) {
      const std::string_view previous = i > 0 ? ItemClass(items[i - 1]) : std::string_view();
      const std::string_view next = i + 1 < items.size() ? ItemClass(items[i + 1]) : std::string_view();
      pattern = FindPattern(previous, ItemClass(items[i]), next);
    }
    // The inherited digit must be filled in before last_digit moves on: after "345", the pattern
    // "?21" becomes "521" and passes on 1.
    if (pattern[0] == '?') pattern[0] = last_digit;
    last_digit = pattern[2];
    out.push_back(pattern + "|" + std::string(ItemText(items[i])));
  }
  return out;
}

// A word stressed on its first phoneme arrives here already in state 2, so its first digit is
// never used. State 1 gives no target and lasts until the caller sets 2 at a stress mark.
std::string PitchTarget(PitchState& state, bool last_in_word, double pitch_factor) {
  char digit = 0;
  int position = 50;
  switch (state.word_state) {
    case 0:
      digit = state.pattern[0];
      state.word_state = 1;
      break;
    case 2:
      digit = state.pattern[1];
      position = 80;
      state.word_state = 3;
      break;
    case 3:
      if (!last_in_word) return {};
      digit = state.pattern[2];
      break;
    default:
      return {};
  }
  const int level = PitchLevel(digit);
  if (level == 0) return {};
  // Level 110 at factor 1 and 230 Hz gives 25300 / 100 = 253.
  const long pitch = TruncatedPercent(level * pitch_factor * BaseHertz());
  if (pitch < 1) return {};
  return " " + std::to_string(position) + " " + std::to_string(pitch);
}

void CheckDiphone(const std::string& line, Lines& out) {
  auto& state = Prosodia();
  if (state.current_phoneme.empty()) return;
  // A reference into the state, so the look-ups must come before the assignment at the end.
  const std::string& previous = state.previous_phoneme;
  if (!HasDiphone(previous + "-" + state.current_phoneme)) {
    // After "r2" a pause is preferred if the database can join it; otherwise "y" is tried, and the
    // pause is the last resort.
    if (uttsTexto::ToLower(previous) == "r2" && HasDiphone("r2-_")) {
      out.emplace_back("_ 50");
    } else if (HasDiphone(previous + "-y")) {
      out.emplace_back("y 50");
    } else {
      out.emplace_back("_ 50");
    }
  }
  // The filler itself is not remembered. ComputeProsody clears the current phoneme on an empty
  // line, so the previous one survives the gap and the next word's first phoneme is checked
  // against it.
  if (!line.empty()) state.previous_phoneme = state.current_phoneme;
}

Lines ComputeProsody(const Lines& lines, double duration_factor, double pitch_factor) {
  auto& state = Prosodia();
  state.previous_phoneme = "_";
  int stress = 100;
  PitchState pitch;
  std::size_t word_length = 0;
  Lines out;
  out.reserve(lines.size() + lines.size() / 4);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& in = lines[i];
    const bool last = i + 1 == lines.size() || lines[i + 1].empty();
    std::string line;
    if (in.empty()) {
      stress = 100;
      state.current_phoneme.clear();
    } else if (IsWordStart(in)) {
      pitch.pattern = in.substr(1, 3);
      line = ";" + in.substr(5);
      // Counts the ";" as well, so a text of 9 characters gives 10 and already passes the lower
      // limit below.
      word_length = line.size();
      pitch.word_state = 0;
    } else {
      std::string name = in;
      if (name[0] == kStressMark) {
        stress = kStressPercent;
        name.erase(0, 1);
        // With both marks present stress wins, and the second is dropped so that it does not
        // become part of the name.
        if (!name.empty() && name[0] == kAfterStressMark) name.erase(0, 1);
        pitch.word_state = 2;
      } else if (name[0] == kAfterStressMark) {
        name.erase(0, 1);
        stress = 100;
      }
      // A line of marks alone names no phoneme: its marks count, nothing is sent.
      if (name.empty()) continue;
      int duration = 0;
      if (name[0] == '_') {
        if (name == "_") {
          // An explicit length such as "_ 250" is stored in duration by the condition itself; only
          // when that fails is the table asked.
          duration = 100;
        } else if (!(name[1] == ' ' && internal::ParseInt(std::string_view(name).substr(2), 0, kMaxDurationMs,
                                                           duration))) {
          duration = PhonemeDuration(name);  // "__", "_," and the other pauses
        }
        // All pauses share one name from here on, for the output and for the diphone look-up.
        name = "_";
      } else {
        // A word without a stress mark never reaches state 2, so the shortening below covers all
        // of it: 110 ms becomes 88 at 80 percent.
        duration = PhonemeDuration(name);
        // Long words are said faster before their stressed syllable.
        if (pitch.word_state < 2) {
          if (word_length > 13) {
            duration = duration * 80 / 100;
          } else if (word_length > 9) {
            duration = duration * 90 / 100;
          }
        }
      }
      state.current_phoneme = name;
      // Pauses are scaled too: "_ 200" outside a stressed syllable at factor 1.5 gives 300.
      const long ms = std::min(TruncatedPercent(static_cast<double>(duration) * stress * duration_factor),
                               kMaxDurationMs);
      line = name + " " + std::to_string(ms) + PitchTarget(pitch, last, pitch_factor);
    }
    // Has to run after the current phoneme is set and before the line is appended, so that a
    // filler lands in front of it.
    CheckDiphone(line, out);
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace uttsProsodia
