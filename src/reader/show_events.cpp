// The presentation application's side: starting it and its show, turning the
// show's events into queued items, walking a slide's shapes, quitting.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "automation/class_registry.h"
#include "automation/error.h"
#include "automation/late_bound.h"
#include "console/txcrt.h"
#include "platform/trace.h"
#include "reader/kelbris.h"
#include "speech/txwin.h"

namespace kelbris {

using automation::Call;
using automation::Get;
using automation::Put;
using automation::Variant;

namespace {

ReaderState state;
// The receiver and its sink live until the program ends: they are never freed,
// so that no event can reach a destroyed receiver while the program shuts down.
TMyEvent* receiver = nullptr;
ComUtils::TEventDispatch* sink = nullptr;

}  // namespace

ReaderState& State() { return state; }

void ResetReaderForTests() {
  if (sink) sink->SetConnected(false);
  delete sink;
  delete receiver;
  sink = nullptr;
  receiver = nullptr;
  state = ReaderState();
}

namespace {

// The line of one paragraph: line feeds dropped, a vertical tab as a blank, tabs
// left out (and queued as "TAB:" when `queue_tabs`).
std::string LineOf(std::string_view paragraph, bool queue_tabs) {
  std::string line;
  for (const char c : paragraph) {
    switch (c) {
      case '\t':
        if (queue_tabs) State().ItemQueue.emplace_back("TAB:");
        break;
      case '\n':
        break;
      case '\v':
        line += ' ';
        break;
      default:
        line += c;
    }
  }
  return line;
}

}  // namespace

void QueueTextLines(std::string_view tag, std::string_view text) {
  ReaderState& s = State();
  if (text.empty()) {
    s.ItemQueue.emplace_back(tag);
    return;
  }
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('\r', begin), text.size());
    const std::string_view paragraph = text.substr(begin, end - begin);
    const std::size_t nul = paragraph.find('\0');
    // A paragraph of blanks alone would be heard as a click and nothing more;
    // with FORMASVAZIAS=SIM it is queued as it stands.
    const bool blank = paragraph.substr(0, nul).find_first_not_of(" \t\n\v\xA0") == std::string_view::npos;
    if (blank && nul == std::string_view::npos && !s.Options.empty_shapes) {
      if (end >= text.size()) break;
      begin = end + 1;
      continue;
    }
    std::string line = LineOf(paragraph.substr(0, nul), true);
    if (!line.empty()) {
      // The line's original goes with it (its tabs are the same ones).
      if (nul != std::string_view::npos) line += '\0' + LineOf(paragraph.substr(nul + 1), false);
      s.ItemQueue.push_back(std::string(tag) + line);
    }
    if (end >= text.size()) break;
    begin = end + 1;
  }
}

bool BlankText(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\v\xA0") == std::string_view::npos;
}

namespace {

// PowerPoint's placeholder types that repeat on every slide: the slide number
// (13), the footer (15) and the date (16). Asked only of placeholders (Shape
// Type 14), since other shapes have no PlaceholderFormat.
bool IsFooter(const Variant& shape) {
  if (Get(shape, "Type").AsInteger() != 14) return false;
  const std::int32_t type = Get(Get(shape, "PlaceholderFormat"), "Type").AsInteger();
  return type == 13 || type == 15 || type == 16;
}

}  // namespace

std::string WithOriginals(const Variant& object, std::string text, const char* unicode_member, bool other_alphabets) {
  if (!other_alphabets || text.empty()) return text;
  try {
    return WithOriginalText(text, Get(object, unicode_member).AsText());
  } catch (const automation::AutomationError&) {
    return text;
  }
}

namespace {

// Build steps kept for one slide; a later step is read with this one.
constexpr std::int32_t kMaxBuildSteps = 10000;

// The paragraphs of an animated text that are visible as the slide appears
// (CR between them). Each other paragraph is added to the entry of `steps` for
// the build step that reveals it, in the order met: shapes in slide order,
// paragraphs in text order. `any_later` says whether some paragraph waits.
std::string SplitBySteps(const Variant& range, const std::string& text, std::vector<std::string>& steps,
                         bool& any_later) {
  std::string now;
  bool first_now = true;
  std::int32_t i = 0;
  std::size_t begin = 0;
  any_later = false;
  for (;;) {
    const std::size_t end = std::min(text.find('\r', begin), text.size());
    const std::string paragraph = text.substr(begin, end - begin);
    const std::int32_t step =
        std::min(kMaxBuildSteps, Get(Call(range, "Paragraphs", {Variant(++i)}), "AnimationStep").AsInteger());
    if (step <= 0) {
      if (!first_now) now += '\r';
      now += paragraph;
      first_now = false;
    } else {
      any_later = true;
      if (steps.size() < static_cast<std::size_t>(step)) steps.resize(static_cast<std::size_t>(step));
      std::string& entry = steps[static_cast<std::size_t>(step) - 1];
      if (!entry.empty()) entry += '\r';
      entry += paragraph;
    }
    if (end >= text.size()) break;
    begin = end + 1;
  }
  return now;
}

}  // namespace

void WalkSlide() {
  ReaderState& s = State();
  const ReadingOptions options = s.Options;
  // Footers read after the slide's other texts.
  std::vector<std::string> footers;
  try {
    const Variant view = Get(Get(Get(s.PowerPointApp, "ActivePresentation"), "SlideShowWindow"), "View");
    const bool has_title = Get(Get(Get(view, "Slide"), "Shapes"), "HasTitle").AsBool();
    const std::int32_t count = Get(Get(Get(view, "Slide"), "Shapes"), "Count").AsInteger();
    if (has_title) QueueTextLines("TIT:", "");
    s.BuildIndex = 0;
    for (std::int32_t i = 1; i <= count; ++i) {
      const Variant shape = Call(Get(Get(view, "Slide"), "Shapes"), "item", {Variant(i)});
      bool animated = false;
      const bool animate = Get(Get(shape, "AnimationSettings"), "Animate").AsInteger() != 0;
      if (animate) animated = Get(Get(shape, "AnimationSettings"), "TextLevelEffect").AsInteger() > 0;
      if (Get(shape, "HasTextFrame").AsBool()) {
        const Variant range = Get(Get(shape, "TextFrame"), "TextRange");
        std::string text = WithOriginals(range, Get(range, "Text").AsText(), "UnicodeText", options.other_alphabets);
        // By paragraph: what is visible now is read now, the rest at its step.
        bool any_later = false;
        if (options.builds == BuildReading::kParagraph && animate)
          text = SplitBySteps(range, text, s.BuildTexts, any_later);
        if (options.builds == BuildReading::kShape && animated) {
          s.BuildTexts.push_back(text);
        } else if (any_later && BlankText(text)) {
          // All of it comes with the builds; a picture fill or an empty box is
          // told by its description when its step shows it.
          const std::string alt = options.figure_descriptions ? Get(shape, "AlternativeText").AsText() : "";
          if (!alt.empty()) {
            const std::int32_t step = std::clamp(
                Get(Call(range, "Paragraphs", {Variant(1)}), "AnimationStep").AsInteger(), 1, kMaxBuildSteps);
            if (s.BuildDescriptions.size() < static_cast<std::size_t>(step))
              s.BuildDescriptions.resize(static_cast<std::size_t>(step));
            s.BuildDescriptions[static_cast<std::size_t>(step) - 1].push_back(alt);
          }
        } else if (options.figure_descriptions && BlankText(text) &&
                   !Get(shape, "AlternativeText").AsText().empty()) {
          // A shape filled with a picture, or a box left empty, told by its description.
          QueueDescription(WithOriginals(shape, Get(shape, "AlternativeText").AsText(), "UnicodeAlternativeText",
                                         options.other_alphabets));
        } else if (!options.empty_shapes && BlankText(text)) {
          // A shape with nothing to read (a rectangle, a line, an empty box)
          // would be heard as a click alone.
        } else if (options.footers != FooterReading::kInPlace && IsFooter(shape)) {
          // The same slide number, date and footer come with every slide; in the
          // middle of the slide's texts they break them.
          if (options.footers == FooterReading::kLast) footers.push_back(text);
        } else {
          QueueTextLines("TXT:", text);
        }
      } else {
        // Pictures, charts and other shapes without text are heard by their
        // description when they have one; they have nothing to build.
        const std::string alt = WithOriginals(shape, Get(shape, "AlternativeText").AsText(),
                                              "UnicodeAlternativeText", options.other_alphabets);
        if (!alt.empty()) QueueDescription(alt);
      }
    }
  } catch (const automation::AutomationError& e) {
    platform::Trace("walk-ended", e.what());
  }
  for (const std::string& text : footers) QueueTextLines("TXT:", text);
}

void QueueBuildStep(std::int32_t index, bool click_when_empty) {
  ReaderState& s = State();
  const std::size_t at = static_cast<std::size_t>(index);
  const bool known = index >= 0 && at < s.BuildTexts.size();
  const std::string text = known ? s.BuildTexts[at] : std::string();
  if (s.Options.builds == BuildReading::kShape) {
    if (known) QueueTextLines("BLD:", text);
    return;
  }
  const std::vector<std::string> none;
  const std::vector<std::string>& descriptions =
      index >= 0 && at < s.BuildDescriptions.size() ? s.BuildDescriptions[at] : none;
  if (!BlankText(text)) QueueTextLines("BLD:", text);
  for (const std::string& description : descriptions) QueueDescription(description);
  // A picture or a shape without text appeared: what is still to be read of
  // the slide stays, and a click says the key was taken.
  if (click_when_empty && BlankText(text) && descriptions.empty()) QueueTextLines("ETP:", "");
}

void TMyEvent::HandleShowEvent(ComUtils::TEventDispatch& /*sender*/, automation::DISPID dispId,
                               const automation::Variant& params) {
  ReaderState& s = State();
  const std::string name = sink ? sink->EventName(dispId) : std::string();
  if (name == "SlideShowEnd") {
    ClearItems();
    txwin::StopSpeech();
    QueueTextLines("FIM:", "");
    s.EndOfShow = true;
  } else if (name == "SlideShowNextSlide") {
    s.BuildTexts.clear();
    s.BuildDescriptions.clear();
    ClearItems();
    TxCrt::PumpMessages();
    TxCrt::PushKey(0);
    while (txwin::SpeechBusy()) TxCrt::SleepAndPump(100);
    TxCrt::PumpMessages();
    s.SlideShown = true;
    s.ReadingToReport = s.Options.wait_for_reading;
    try {
      QueueRestartNotice(Get(Get(Get(s.PowerPointApp, "ActivePresentation"), "SlideShowWindow"), "View"));
    } catch (const automation::AutomationError& e) {
      platform::Trace("walk-ended", e.what());
    }
    QueueTextLines("SLD:", "");
    QueueCurrentNotesCue();
    WalkSlide();
  } else if (name == "SlideShowNextBuild") {
    s.ReadingToReport = s.Options.wait_for_reading;
    if (s.Options.builds == BuildReading::kShape && s.BuildTexts.empty()) ClearItems();
    QueueBuildStep(s.BuildIndex, true);
    ++s.BuildIndex;
  } else {
    HandleNoticeEvent(name, params);
  }
}

void StartPowerPoint() {
  ReaderState& s = State();
  s.PowerPointApp = automation::CreateOleObject("PowerPoint.Application");
  receiver = new TMyEvent();
  sink = new ComUtils::TEventDispatch(s.PowerPointApp.Get());
  receiver->sink = sink;
  TMyEvent* r = receiver;
  sink->OnEvent = [r](ComUtils::TEventDispatch& sender, automation::DISPID id, const Variant& params) {
    r->HandleShowEvent(sender, id, params);
  };
  sink->SetConnected(true);
  Put(s.PowerPointApp, "visible", Variant(true));
  const Variant presentation =
      Call(Get(s.PowerPointApp, "presentations"), "open",
           {Variant::TextRef(&s.PresentationFile), Variant(false), Variant(false), Variant(true)});
  // Part of the file was left out: the listener hears it before the first slide.
  if (Get(presentation, "Truncated").AsBool()) {
    Announce("PPGRANDE", 1);
    txwin::WaitWhileSpeechBusy();
  }
  AnnounceDamage(presentation);
  const Variant settings =
      Get(Call(Get(s.PowerPointApp, "Presentations"), "Item", {Variant(1)}), "SlideShowSettings");
  if (s.Options.wait_for_reading) Put(settings, "WaitForReading", Variant(true));
  Call(settings, "Run");
  AnnounceNoVisibleSlide();
}

void ReportReadingEnded() {
  ReaderState& s = State();
  if (!s.ReadingToReport || !s.ItemQueue.empty() || s.EndOfShow || txwin::SpeechBusy()) return;
  s.ReadingToReport = false;
  try {
    Call(Get(Get(Get(s.PowerPointApp, "ActivePresentation"), "SlideShowWindow"), "View"), "ReadingEnded");
  } catch (const automation::AutomationError& e) {
    platform::Trace("reading-end", e.what());  // the show has just ended
  }
}

void QuitPowerPoint() {
  ReaderState& s = State();
  if (!s.PowerPointApp) return;
  try {
    Call(s.PowerPointApp, "quit");
  } catch (const automation::AutomationError&) {
    // The application is going away either way.
  }
  s.PowerPointApp.Reset();
}

}  // namespace kelbris
