// The built-in voice's plan for a line: the text cut into runs, each run turned
// into the steps the front end plays (and the check measures).
#include "speech/txwin_plan.h"

#include <string>

#include "speech/txwin_internal.h"
#include "synth/txlenum.h"

namespace txwin {
using namespace detail;

namespace {

// Word runs go to the translator in pieces of at most this many characters.
constexpr std::size_t kWordPiece = 999;

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
// Bytes from 128 up count as letters, so accented CP1252 letters stay inside their word; the other
// signs of that half go to the translator with them.
bool IsLetterChar(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128; }
// A blank belongs to the run, so a phrase such as "bom dia" reaches the translator whole.
bool IsWordChar(std::uint8_t c) { return c == ' ' || IsLetterChar(c); }

SpeechStep Step(StepKind kind) {
  SpeechStep step;
  step.kind = kind;
  return step;
}

// With unless_key false the character plays even while a key waits, unless an earlier step of its
// run was already skipped.
SpeechStep CharStep(std::uint8_t code, bool unless_key) {
  SpeechStep step = Step(StepKind::kChar);
  step.code = code;
  step.unless_key = unless_key;
  return step;
}

SpeechStep TextStep(StepKind kind, std::string text) {
  SpeechStep step = Step(kind);
  step.text = std::move(text);
  return step;
}

// Each character by its recording; a key waiting stops the spelling.
void PlanSpelling(std::string_view text, std::vector<SpeechStep>& steps) {
  for (const char c : text) steps.push_back(CharStep(static_cast<std::uint8_t>(c), true));
}

// A word run in pieces cut at a blank where there is one; a key waiting between
// pieces stops the run.
void PlanWordRun(std::string_view run, std::vector<SpeechStep>& steps) {
  bool first = true;
  while (!run.empty()) {
    std::size_t n = run.size();
    if (n > kWordPiece) {
      // The search starts at index 998, so a piece with its closing blank never passes 999
      // characters: if the last such blank is at 990, the first piece takes 991. With no blank, or
      // one at index 0 only, the cut falls at 999, inside a word.
      const std::size_t blank = run.rfind(' ', kWordPiece - 1);
      n = (blank != std::string_view::npos && blank > 0) ? blank + 1 : kWordPiece;
    }
    SpeechStep step = TextStep(StepKind::kWords, std::string(run.substr(0, n)));
    // The first piece comes right after the run's kKeyCheck; the later ones must test for a key
    // themselves.
    step.unless_key = !first;
    steps.push_back(std::move(step));
    first = false;
    run.remove_prefix(n);
  }
}

}  // namespace

void detail::PlanPunctuation(std::string_view text, std::vector<SpeechStep>& steps) {
  if (text.empty()) return;
  const FrontEndState& s = S();
  const char m = text[0];
  SpeechStep mark = CharStep(static_cast<std::uint8_t>(m), true);
  mark.after_sound = true;
  steps.push_back(mark);
  const bool blank_after = text.size() > 1 && text[1] == ' ';
  // -1 stands for no pause, since 0 is a valid setting and still gets its step. The point of "1.5"
  // has no blank after it and is only named.
  std::int32_t pause = -1;
  if (m == '(' || m == ')' || m == ':' || m == ';')
    pause = s.colon_pause;
  else if ((m == ',' || m == '-') && blank_after)
    pause = s.comma_pause;
  else if (m == '.' && blank_after)
    pause = s.period_pause;
  if (pause < 0) return;
  SpeechStep silence = Step(StepKind::kPause);
  silence.ms = pause;
  steps.push_back(silence);
}

std::vector<SpeechStep> PlanBuiltInSpeech(std::string_view input, Reading reading) {
  const FrontEndState& s = S();
  const bool marks_as_pauses = reading == Reading::kRunningText && s.marks_as_pauses;
  std::string text = TextToRead(input, reading);
  // The added blank gives a mark that ends the text its pause: "Sim." is planned as "Sim. ", so
  // the point counts as followed by a blank.
  text += ' ';
  std::vector<SpeechStep> steps;
  std::uint8_t last = ' ';
  int repeats = 0;
  std::size_t pos = 0;  // the text still to plan starts here
  auto at = [&](std::size_t i) -> std::uint8_t {
    return pos + i < text.size() ? static_cast<std::uint8_t>(text[pos + i]) : 0;
  };
  while (pos < text.size()) {
    steps.push_back(Step(StepKind::kKeyCheck));
    // Only leading zeros are taken here: "007" gives "_zero" twice and then the number 7, while
    // "100" stays one number.
    while (pos < text.size() && text[pos] == '0') {
      steps.push_back(TextStep(StepKind::kPrompt, "_zero"));
      ++pos;
    }
    if (pos >= text.size()) break;
    const std::uint8_t first = at(0);
    if (first >= '1' && first <= '9') {
      std::size_t end = pos;
      bool hyphen = false;
      while (end < text.size() && (IsDigit(static_cast<std::uint8_t>(text[end])) || text[end] == '-')) {
        hyphen |= text[end] == '-';
        ++end;
      }
      const std::string run = text.substr(pos, end - pos);
      pos = end;
      // What is left for NumberToWords has at most six digits, so the conversion cannot overflow.
      // "12-3" and "1234567" are spelled, the hyphen included.
      if (hyphen || run.size() >= 7)
        PlanSpelling(run, steps);
      else
        steps.push_back(
            TextStep(StepKind::kNumber, txlenum::NumberToWords(static_cast<std::uint32_t>(std::stoul(run)))));
      continue;
    }
    if (IsWordChar(first)) {
      std::size_t end = pos;
      while (end < text.size() && IsWordChar(static_cast<std::uint8_t>(text[end]))) ++end;
      const std::string_view run(text.data() + pos, end - pos);
      pos = end;
      if (UpperText(run) == "WWW")
        PlanSpelling(run, steps);
      else
        PlanWordRun(run, steps);
      // A hyphen inside a compound word is silent.
      if (at(0) == '-' && IsLetterChar(at(1))) ++pos;
      continue;
    }
    std::uint8_t c = first;
    if (c == last) {
      // In "*****" the first four signs are played and the fifth gives the click; c then becomes a
      // blank, which keeps the sign's own recording out of the plan.
      if (++repeats > 3) {
        steps.push_back(Step(StepKind::kClick));
        c = ' ';
      }
    } else {
      repeats = 0;
      last = c;
    }
    const std::string_view rest(text.data() + pos, text.size() - pos);
    if (first == '-') {
      // "-5" gives "_MENOS" and leaves the 5 to the next turn as a number; "- " and "--" are read
      // as a mark.
      const std::uint8_t next = rest.size() > 2 ? static_cast<std::uint8_t>(rest[1]) : ' ';
      if (next == ' ' || next == '-')
        PlanPunctuation(rest, steps);
      else if (IsDigit(next))
        steps.push_back(TextStep(StepKind::kPrompt, "_MENOS"));
      else
        steps.push_back(CharStep('-', false));
    } else if (rest.substr(0, 3) == "://") {
      PlanSpelling(rest.substr(0, 1), steps);
    } else if (c == '\t' || c == ' ') {
      // silent
    } else if (c == '(' || c == ')' || c == ',' || c == '.' || c == ':' || c == ';') {
      if (marks_as_pauses)
        PlanPauseMark(rest, steps);
      else
        PlanPunctuation(rest, steps);
    } else {
      steps.push_back(CharStep(c, true));
    }
    ++pos;
  }
  return steps;
}

}  // namespace txwin
