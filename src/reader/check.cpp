// The check before presenting: the walk of a deck through the object model.
#include "reader/check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/late_bound.h"
#include "platform/cp1252_literal.h"
#include "reader/kelbris.h"

namespace kelbris::check {

using automation::Call;
using automation::Get;
using automation::Variant;
using namespace platform::literals;

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// a Code is added. Only a value outside the enumeration reaches "unknown".
const char* CodeName(Code code) {
  switch (code) {
    case Code::kHiddenSlide: return "hidden-slide";
    case Code::kNoTitle: return "no-title";
    case Code::kPictureWithoutDescription: return "picture-without-description";
    case Code::kChartWithoutDescription: return "chart-without-description";
    case Code::kTable: return "table";
    case Code::kEmptyTextBox: return "empty-text-box";
    case Code::kTextOnlyInBuilds: return "text-only-in-builds";
    case Code::kTimingTooShort: return "timing-too-short";
  }
  return "unknown";
}

int Report::FindingCount() const {
  int n = 0;
  for (const SlideReport& s : slides) n += static_cast<int>(s.findings.size());
  return n;
}

// Slides without findings stay in the report, so the length of the list cannot serve as this
// count.
int Report::SlidesWithFindings() const {
  return static_cast<int>(
      std::count_if(slides.begin(), slides.end(), [](const SlideReport& s) { return !s.findings.empty(); }));
}

namespace {

// Office's shape types and PowerPoint's placeholder types the check tells apart.
constexpr std::int32_t kTypeChart = 3;
constexpr std::int32_t kTypePicture = 13;
constexpr std::int32_t kTypePlaceholder = 14;
constexpr std::int32_t kTypeTextBox = 17;
constexpr std::int32_t kPlaceholderBody = 2;
constexpr std::int32_t kPlaceholderSubtitle = 4;
constexpr std::int32_t kPlaceholderObject = 7;
constexpr std::int32_t kPlaceholderChart = 8;
constexpr std::int32_t kPlaceholderPicture = 18;

// Build steps counted for one slide; a step number beyond this is counted as it.
constexpr std::int32_t kMaxSteps = 10000;

// Text is CP1252, where the byte A0 is the no-break space, so a text made only of those is blank,
// as is an empty one. In UTF-8 the same byte can be part of a letter.
bool Blank(std::string_view text) { return text.find_first_not_of(" \t\r\n\v\xA0") == std::string_view::npos; }

// The paragraphs of a text (CR between them).
std::vector<std::string_view> Paragraphs(std::string_view text) {
  // The pieces are views into the argument, which must outlive them. Blank paragraphs are kept, so
  // that index i is paragraph i + 1 of the object model: "a\r\rb" gives "a", "" and "b". An empty
  // text gives one empty piece.
  std::vector<std::string_view> out;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('\r', begin), text.size());
    out.push_back(text.substr(begin, end - begin));
    if (end >= text.size()) break;
    begin = end + 1;
  }
  return out;
}

// A shape's name for a message, in parentheses; nothing when it has none.
std::string Named(const std::string& name) {
  if (Blank(name)) return "";
  // The cut counts bytes, which are whole characters in CP1252.
  return " (" + name.substr(0, 80) + ")";
}

std::string Seconds(double seconds) {
  // Whole seconds are said as such; otherwise one decimal, with a comma.
  char text[32];
  // Rounding comes before the choice of format, so 2.96 becomes 3.0 and is said as "3 segundos",
  // not "3,0 segundos"; 6.54 gives "6,5 segundos".
  const double tenths = std::round(seconds * 10.0) / 10.0;
  if (std::fabs(tenths - std::round(tenths)) < 1e-9)
    std::snprintf(text, sizeof text, "%.0f", tenths);
  else
    std::snprintf(text, sizeof text, "%.1f", tenths);
  std::string out = text;
  std::replace(out.begin(), out.end(), '.', ',');
  // The singular is chosen from the rounded text: 0.96 gives "1 segundo", while 1.5 and 0 take the
  // plural.
  return out + (out == "1" ? " segundo" : " segundos");
}

// What kind of graphic a shape without a text frame is, for the description check.
enum class Graphic { kNone, kPicture, kChart };

// Meaningful only for a shape without a text frame, as WalkShape calls it: a body or object
// placeholder is taken for a picture here because it has no frame to hold text.
Graphic GraphicKind(const Variant& shape, std::int32_t type) {
  if (type == kTypePicture) return Graphic::kPicture;
  if (type == kTypeChart) return Graphic::kChart;
  if (type != kTypePlaceholder) return Graphic::kNone;
  // A placeholder filled with a picture or a chart has no text frame.
  switch (Get(Get(shape, "PlaceholderFormat"), "Type").AsInteger()) {
    case kPlaceholderChart: return Graphic::kChart;
    case kPlaceholderPicture:
    case kPlaceholderObject:
    case kPlaceholderBody: return Graphic::kPicture;
    default: return Graphic::kNone;
  }
}

// The slide's walk: its findings, and the items the reader would say (for the timing).
struct SlideWalk {
  SlideReport report;
  // Own copies, because the views that Hear cuts point into a text that goes away when WalkShape
  // returns.
  std::vector<std::string> heard;  // CP1252 lines, in the order the reader says them
  bool has_title = false;
  // Non-blank paragraphs with a build step, added up over the slide's shapes.
  int build_paragraphs = 0;
  // The highest step number seen on the slide, not a sum, since several paragraphs may share a
  // step.
  std::int32_t build_steps = 0;
};

void Add(SlideWalk& walk, Code code, std::string message) {
  walk.report.findings.push_back({code, std::move(message)});
}

// What the reader says of a description.
std::string Described(const std::string& alt) {
  // A file name is timed as the short fixed phrase, not by its own length. Callers pass only a
  // non-blank description.
  return DescriptionIsFileName(alt) ? std::string("Figura sem descrição"_cp1252) : "Figura " + alt;
}

// What the reader says of a text: one item per non-blank paragraph.
void Hear(SlideWalk& walk, std::string_view text) {
  for (std::string_view p : Paragraphs(text))
    if (!Blank(p)) walk.heard.emplace_back(p);
}

// Sorts a shape by what it holds: no text frame, a blank text, or a text that may come in builds.
// Each path adds its findings and also puts in walk.heard what the reader would say, which
// WalkSlide later times.
void WalkShape(SlideWalk& walk, const Variant& shape, bool is_title) {
  const std::int32_t type = Get(shape, "Type").AsInteger();
  const std::string name = Get(shape, "Name").AsText();
  const std::string alt = Get(shape, "AlternativeText").AsText();
  // Both tests are needed, as DescriptionIsFileName answers false for a blank description.
  const bool described = !Blank(alt) && !DescriptionIsFileName(alt);
  // A table does not end the walk of the shape; a description it carries is still heard below.
  if (Get(shape, "HasTable").AsBool())
    Add(walk, Code::kTable, "tabela" + Named(name) + std::string(", lida célula por célula"_cp1252));
  if (!Get(shape, "HasTextFrame").AsBool()) {
    const Graphic graphic = GraphicKind(shape, type);
    if (graphic == Graphic::kPicture && !described) {
      Add(walk, Code::kPictureWithoutDescription,
          (Blank(alt) ? std::string("figura sem texto alternativo")
                      : std::string("figura descrita só pelo nome do arquivo"_cp1252)) +
              Named(name));
    } else if (graphic == Graphic::kChart && !described) {
      Add(walk, Code::kChartWithoutDescription, std::string("gráfico sem texto alternativo"_cp1252) + Named(name));
    }
    // Not limited to pictures and charts: another shape without text gives no finding but still
    // takes time when it has a description.
    if (!Blank(alt)) walk.heard.push_back(Described(alt));
    return;
  }
  const Variant range = Get(Get(shape, "TextFrame"), "TextRange");
  const std::string text = Get(range, "Text").AsText();
  if (Blank(text)) {
    // Leaving here keeps an empty title from being reported a second time as an empty text box;
    // WalkSlide adds the title's finding.
    if (is_title) return;  // told as "no title"
    if (!Blank(alt)) {
      walk.heard.push_back(Described(alt));  // a picture fill, heard by its description
      return;
    }
    // Only text boxes and the placeholders meant for text count as empty; a drawn shape with no
    // text is left alone.
    bool text_box = type == kTypeTextBox;
    if (type == kTypePlaceholder) {
      const std::int32_t ph = Get(Get(shape, "PlaceholderFormat"), "Type").AsInteger();
      text_box = ph == kPlaceholderBody || ph == kPlaceholderSubtitle || ph == kPlaceholderObject;
    }
    if (text_box) Add(walk, Code::kEmptyTextBox, "caixa de texto vazia" + Named(name));
    return;
  }
  Hear(walk, text);
  // Compared with zero because Office writes true as -1.
  if (Get(Get(shape, "AnimationSettings"), "Animate").AsInteger() == 0) return;
  const std::vector<std::string_view> paragraphs = Paragraphs(text);
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (Blank(paragraphs[i])) continue;
    // The object model counts paragraphs from 1, blank ones included: for "a\r\rb" the steps of
    // paragraphs 1 and 3 are asked.
    const std::int32_t step =
        Get(Call(range, "Paragraphs", {Variant(static_cast<std::int32_t>(i + 1))}), "AnimationStep").AsInteger();
    if (step > 0) {
      ++walk.build_paragraphs;
      // Paragraphs at steps 1, 2 and 2 add three to build_paragraphs and leave build_steps at 2.
      walk.build_steps = std::max(walk.build_steps, std::min(step, kMaxSteps));
    }
  }
}

// Findings come out in the order they are added: hidden, title, shapes in their order, builds,
// timing. A hidden slide is still walked in full, but not timed.
SlideWalk WalkSlide(const Variant& slide, bool use_timings, const ReadingTime& reading_time) {
  SlideWalk walk;
  walk.report.number = Get(slide, "SlideIndex").AsInteger();
  const Variant transition = Get(slide, "SlideShowTransition");
  const bool hidden = Get(transition, "Hidden").AsBool();
  if (hidden) Add(walk, Code::kHiddenSlide, std::string("slide oculto: a apresentação o pula"_cp1252));
  const Variant shapes = Get(slide, "Shapes");
  walk.has_title = Get(shapes, "HasTitle").AsBool();
  const std::int32_t count = Get(shapes, "Count").AsInteger();
  // True from the start without a title; otherwise the loop settles it from the text of shape 1,
  // which is taken as the title.
  bool title_blank = !walk.has_title;
  for (std::int32_t i = 1; i <= count; ++i) {
    const Variant shape = Call(shapes, "Item", {Variant(i)});
    const bool is_title = walk.has_title && i == 1;
    if (is_title && Get(shape, "HasTextFrame").AsBool())
      title_blank = Blank(Get(Get(Get(shape, "TextFrame"), "TextRange"), "Text").AsText());
    WalkShape(walk, shape, is_title);
  }
  // The title is known only after the loop, when shape findings may already be there, so this one
  // is inserted ahead of them. The hidden-slide finding, if present, is at index 0, which makes
  // position 1 valid.
  if (title_blank)
    walk.report.findings.insert(
        walk.report.findings.begin() + (hidden ? 1 : 0),
        Finding{Code::kNoTitle, std::string(walk.has_title ? "título vazio"_cp1252 : "sem título"_cp1252)});
  if (walk.build_paragraphs > 0) {
    const int n = walk.build_paragraphs;
    const int steps = walk.build_steps;
    Add(walk, Code::kTextOnlyInBuilds,
        std::string("texto que só aparece nas etapas de animação: "_cp1252) + std::to_string(n) +
            std::string(n == 1 ? " parágrafo"_cp1252 : " parágrafos"_cp1252) +
            (steps == 1 ? std::string(", em 1 etapa") : ", em " + std::to_string(steps) + " etapas"));
  }
  // An empty reading_time tests false and turns the check off. The show's setting and the slide's
  // own switch must both ask for timed advance.
  if (reading_time && use_timings && !hidden && Get(transition, "AdvanceOnTime").AsBool()) {
    const double advance = Get(transition, "AdvanceTime").AsDouble();
    // The announcement of the new slide is spoken too. Each item is timed by its own call because
    // SpokenSeconds adds the silence before an item once per call.
    double needed = reading_time(std::string("Novo sláide"_cp1252));
    for (const std::string& line : walk.heard) needed += reading_time(line);
    // Unrounded values are compared, and a reading that just fits passes. With an advance of 2 and
    // items of 1.5, 3 and 2.04, needed is 6.54 and is reported as 6.5.
    if (needed > advance) {
      Finding f{Code::kTimingTooShort, std::string("avanço automático em "_cp1252) + Seconds(advance) +
                                           ", mas a voz leva cerca de " + Seconds(needed) + " para ler o slide"};
      f.advance_seconds = advance;
      f.reading_seconds = std::round(needed * 10.0) / 10.0;
      walk.report.findings.push_back(std::move(f));
    }
  }
  return walk;
}

}  // namespace

// Leaves report.file empty; the caller fills it in.
Report CheckPresentation(const Variant& presentation, const ReadingTime& reading_time) {
  Report report;
  report.timings_checked = static_cast<bool>(reading_time);
  report.damaged = Get(presentation, "Damaged").AsBool();
  report.truncated = Get(presentation, "Truncated").AsBool();
  // A setting of the whole show, read once; under any other mode no slide gets a timing finding.
  const bool use_timings = Get(Get(presentation, "SlideShowSettings"), "AdvanceMode").AsInteger() == 2;
  const Variant slides = Get(presentation, "Slides");
  const std::int32_t count = Get(slides, "Count").AsInteger();
  // A negative count would turn into a huge size in the cast; as zero it reserves nothing, and the
  // loop does not run.
  report.slides.reserve(static_cast<std::size_t>(std::max(count, 0)));
  // Only the report of each walk is kept. Slides with no findings are added too, since the slide
  // totals come from this list's size.
  for (std::int32_t i = 1; i <= count; ++i)
    report.slides.push_back(WalkSlide(Call(slides, "Item", {Variant(i)}), use_timings, reading_time).report);
  return report;
}

}  // namespace kelbris::check
