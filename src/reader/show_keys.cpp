// The reader's own keys during the show: the speaker notes (A), where the show
// stands (S), the slide read again (R), the list of titles (T, slide_list.cpp)
// and the list of keys (F1); and the cue of a slide that has speaker notes.
// Everything is read through the application's object model, as the walk does.
#include <string>
#include <string_view>
#include <utility>

#include "automation/error.h"
#include "automation/late_bound.h"
#include "console/txcrt.h"
#include "platform/cp1252_literal.h"
#include "platform/trace.h"
#include "reader/kelbris.h"
#include "speech/txwin.h"

using namespace platform::literals;

namespace kelbris {

using automation::Call;
using automation::Get;
using automation::Variant;

namespace {

// Shapes looked at on a notes page before giving up (a notes page holds a
// handful; a hostile file could claim many).
constexpr std::int32_t kMaxNotesShapes = 64;
// A title is cut to this many characters: no list row or answer needs more.
constexpr std::size_t kMaxTitle = 500;

Variant CurrentView() {
  return Get(Get(Get(State().PowerPointApp, "ActivePresentation"), "SlideShowWindow"), "View");
}

// Paragraph ends, line breaks and tabs as one blank, blanks at the ends dropped.
std::string OneLine(std::string_view text) {
  std::string line;
  for (const char c : text) {
    const char b = (c == '\r' || c == '\n' || c == '\v' || c == '\t' || c == '\xA0') ? ' ' : c;
    if (b == ' ' && (line.empty() || line.back() == ' ')) continue;
    line += b;
    if (line.size() >= kMaxTitle) break;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

bool TakeOneKey(bool& extended, std::uint8_t& code) {
  extended = false;
  code = TxCrt::TakeKey();
  // A 0 is the lead of an extended key only when its code came with it (the
  // console queues both at once) and is not another 0.
  while (code == 0) {
    if (!TxCrt::KeyWaiting()) return false;
    code = TxCrt::TakeKey();
    extended = true;
  }
  return true;
}

ShowKey TakeWaitingKeys() {
  ShowKey last = kNoShowKey;
  while (TxCrt::KeyWaiting()) {
    bool extended = false;
    std::uint8_t code = 0;
    last = kNoShowKey;
    if (!TakeOneKey(extended, code)) continue;
    if (extended) {
      if (code == 59) last = kHelpKey;  // F1
      continue;
    }
    // The letters are Braille dots, or come from Braille chords, while Braille
    // input is on.
    if (TxCrt::BrailleInputActive()) continue;
    switch (code) {
      case 'a': case 'A': last = kNotesKey; break;
      case 's': case 'S': last = kWhereKey; break;
      case 'r': case 'R': last = kRereadKey; break;
      case 't': case 'T': last = kTitlesKey; break;
      default: break;
    }
  }
  return last;
}

std::string SlideNotes(const Variant& slide) {
  const Variant shapes = Get(Get(slide, "NotesPage"), "Shapes");
  const std::int32_t count = std::min(Get(shapes, "Count").AsInteger(), kMaxNotesShapes);
  for (std::int32_t i = 1; i <= count; ++i) {
    const Variant shape = Call(shapes, "Item", {Variant(i)});
    // The notes body placeholder (PowerPoint's placeholder type 2, body).
    if (Get(shape, "Type").AsInteger() != 14) continue;
    if (Get(Get(shape, "PlaceholderFormat"), "Type").AsInteger() != 2) continue;
    if (!Get(shape, "HasTextFrame").AsBool()) continue;
    const Variant range = Get(Get(shape, "TextFrame"), "TextRange");
    const std::string text =
        WithOriginals(range, Get(range, "Text").AsText(), "UnicodeText", State().Options.other_alphabets);
    return BlankText(Cp1252Form(text)) ? std::string() : text;
  }
  return {};
}

std::string SlideTitle(const Variant& slide) {
  const Variant shapes = Get(slide, "Shapes");
  if (!Get(shapes, "HasTitle").AsBool()) return {};
  const Variant range = Get(Get(Get(shapes, "Title"), "TextFrame"), "TextRange");
  const std::string text = Get(range, "Text").AsText();
  if (State().Options.other_alphabets && !text.empty()) {
    try {
      const std::string utf8 = Get(range, "UnicodeText").AsText();
      // A title in another script is heard as the built-in voice says it.
      if (WithOriginalText(text, utf8).find('\0') != std::string::npos) return OneLine(SpokenForm(OneLine(utf8)));
    } catch (const automation::AutomationError&) {
      // An application without the Unicode member: the CP1252 text.
    }
  }
  return OneLine(text);
}

void QueueNotesCue(const Variant& slide) {
  if (!State().Options.notes_cue) return;
  if (!SlideNotes(slide).empty()) QueueTextLines("COM:", "");
}

void QueueCurrentNotesCue() {
  if (!State().Options.notes_cue) return;
  try {
    QueueNotesCue(Get(CurrentView(), "Slide"));
  } catch (const automation::AutomationError& e) {
    platform::Trace("walk-ended", e.what());
  }
}

void QueueRevealedBuilds() {
  const std::int32_t shown = State().BuildIndex;
  for (std::int32_t k = 0; k < shown; ++k) QueueBuildStep(k, false);
}

namespace {

void QueueInfo(std::string_view text) { State().ItemQueue.push_back("INF:" + std::string(text)); }

// A: the notes, line by line.
void QueueNotes() {
  std::string notes;
  try {
    notes = SlideNotes(Get(CurrentView(), "Slide"));
  } catch (const automation::AutomationError& e) {
    platform::Trace("walk-ended", e.what());
    return;
  }
  if (notes.empty()) {
    QueueInfo("Sem anotações"_cp1252);
  } else {
    QueueTextLines("ANO:", notes);
  }
}

// S: the slide's number and the count, its title, whether it is hidden (a
// hidden slide is reached only by its number) and whether it has notes; one
// item each, so that no punctuation is read between them.
void QueueWhere() {
  try {
    const Variant slide = Get(CurrentView(), "Slide");
    const std::int32_t index = Get(slide, "SlideIndex").AsInteger();
    const Variant slides = Get(Get(State().PowerPointApp, "ActivePresentation"), "Slides");
    const std::int32_t count = Get(slides, "Count").AsInteger();
    QueueInfo(std::string("Sláide "_cp1252) + std::to_string(index) + " de " + std::to_string(count));
    const std::string title = SlideTitle(slide);
    QueueInfo(title.empty() ? std::string("sem título"_cp1252) : title);
    if (Get(Get(slide, "SlideShowTransition"), "Hidden").AsBool()) QueueInfo("oculto");
    if (!SlideNotes(slide).empty()) QueueInfo("com anotações"_cp1252);
  } catch (const automation::AutomationError& e) {
    platform::Trace("walk-ended", e.what());
  }
}

// R: the slide as it arrived, without the new-slide announcement (the show has
// not moved), then what its build steps revealed so far; the next build step
// goes on from there.
void QueueReread() {
  ReaderState& s = State();
  const std::int32_t shown = s.BuildIndex;
  s.BuildTexts.clear();
  s.BuildDescriptions.clear();
  QueueCurrentNotesCue();
  WalkSlide();
  s.BuildIndex = shown;
  QueueRevealedBuilds();
}

struct KeyHelpLine {
  std::string_view shown;
  std::string_view spoken;  // letters by their names, no punctuation to be read out
};

constexpr KeyHelpLine kKeyHelp[] = {
    {"Teclas durante a apresentação:"_cp1252, "Teclas durante a apresentação"_cp1252},
    {"Espaço, Enter, N, seta para a direita ou para baixo: avança"_cp1252,
     "espaço ou seta para a direita avança"_cp1252},
    {"Backspace, P, seta para a esquerda ou para cima: volta"_cp1252, "seta para a esquerda volta"_cp1252},
    {"Home, End: primeiro e último slide; número e Enter: vai ao slide"_cp1252,
     "número e enter vão ao sláide com esse número"_cp1252},
    {"A: anotações do slide"_cp1252, "á lê as anotações do sláide"_cp1252},
    {"S: onde estou (número do slide, título, se tem anotações)"_cp1252,
     "esse diz em que sláide você está"_cp1252},
    {"R: lê o slide de novo"_cp1252, "erre lê o sláide de novo"_cp1252},
    {"T: lista dos títulos (setas, letras, Enter vai ao slide, Esc volta)"_cp1252,
     "tê abre a lista dos títulos dos sláides"_cp1252},
    {"F1: esta lista de teclas"_cp1252, "éfe um lê esta lista de teclas"_cp1252},
    {"Esc: termina a apresentação"_cp1252, "escape termina a apresentação"_cp1252},
};

}  // namespace

std::int32_t KeyHelpLineCount() { return static_cast<std::int32_t>(std::size(kKeyHelp)); }

std::string KeyHelpShown(std::int32_t line) {
  if (line < 0 || line >= KeyHelpLineCount()) return {};
  return std::string(kKeyHelp[line].shown);
}

std::string KeyHelpSpoken(std::int32_t line) {
  if (line < 0 || line >= KeyHelpLineCount()) return {};
  return std::string(kKeyHelp[line].spoken);
}

bool RunShowKey(ShowKey key) {
  ReaderState& s = State();
  if (key == kNoShowKey || s.EndOfShow || !s.PowerPointApp) return false;
  platform::Trace("show-key", std::to_string(static_cast<int>(key)));
  // The slide's reading does not resume after the answer.
  ClearItems();
  switch (key) {
    case kNotesKey: QueueNotes(); break;
    case kWhereKey: QueueWhere(); break;
    case kRereadKey: QueueReread(); break;
    case kTitlesKey: ShowSlideList(); break;
    case kHelpKey:
      for (std::int32_t i = 0; i < KeyHelpLineCount(); ++i) s.ItemQueue.push_back("TEC:" + std::to_string(i));
      break;
    default: break;
  }
  return true;
}

}  // namespace kelbris
