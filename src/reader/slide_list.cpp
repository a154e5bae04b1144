// The talking list of the slides' titles (the T key): a box on the console read
// as the file picker reads its list, from which Enter goes to a slide.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/late_bound.h"
#include "console/txcrt.h"
#include "files/txarq.h"
#include "platform/cp1252_literal.h"
#include "platform/trace.h"
#include "reader/kelbris.h"
#include "speech/txwin.h"

using namespace platform::literals;

namespace kelbris {

using automation::Call;
using automation::Get;
using automation::Put;
using automation::Variant;

namespace {

// The box: the console's lower rows, clear of the last one.
constexpr std::int32_t kBoxTop = 14;
constexpr std::int32_t kBoxBottom = 23;
constexpr std::int32_t kPageRows = 10;
// Slides listed at most; a larger deck is listed up to here.
constexpr std::int32_t kMaxListed = 100000;

struct SlideEntry {
  std::int32_t index = 0;  // 1-based
  std::string title;       // one line; empty when the slide has none
  bool hidden = false;
};

// What the entry is called: its title, or its number.
std::string Name(const SlideEntry& entry) {
  return entry.title.empty() ? std::string("Sláide "_cp1252) + std::to_string(entry.index) : entry.title;
}

void SpeakEntry(const SlideEntry& entry) {
  txwin::SpeakText(Name(entry));
  if (entry.hidden) txwin::SpeakText("oculto");
}

// Switches the show's own keys, so that arrows, Enter, Esc and letters reach
// the list while it is open.
void ShowKeys(const Variant& view, bool on) {
  try {
    Put(view, "AcceleratorsEnabled", Variant(on));
  } catch (const automation::AutomationError& e) {
    platform::Trace("list", e.what());  // the show has ended
  }
}

// The next entry after `from` (round the list) whose name starts with the
// letter, accents and case aside; -1 when none does.
std::int32_t NextByLetter(const std::vector<SlideEntry>& entries, std::int32_t from, std::uint8_t letter) {
  const std::int32_t count = static_cast<std::int32_t>(entries.size());
  const std::uint8_t wanted = txarq::FoldChar(letter);
  for (std::int32_t step = 1; step <= count; ++step) {
    const std::int32_t i = (from + step) % count;
    const std::string name = Name(entries[static_cast<std::size_t>(i)]);
    if (!name.empty() && txarq::FoldChar(static_cast<std::uint8_t>(name[0])) == wanted) return i;
  }
  return -1;
}

// The slides of the deck, read through the object model.
std::vector<SlideEntry> ReadEntries(const Variant& presentation) {
  std::vector<SlideEntry> entries;
  const Variant slides = Get(presentation, "Slides");
  const std::int32_t count = std::min(Get(slides, "Count").AsInteger(), kMaxListed);
  entries.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (std::int32_t i = 1; i <= count; ++i) {
    SlideEntry entry;
    entry.index = i;
    const Variant slide = Call(slides, "Item", {Variant(i)});
    try {
      entry.title = SlideTitle(slide);
    } catch (const automation::AutomationError&) {
      // A slide whose title cannot be read is named by its number.
    }
    entry.hidden = Get(Get(slide, "SlideShowTransition"), "Hidden").AsBool();
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace

void ShowSlideList() {
  ReaderState& s = State();
  Variant view;
  std::vector<SlideEntry> entries;
  std::int32_t current = 0;
  try {
    const Variant presentation = Get(s.PowerPointApp, "ActivePresentation");
    view = Get(Get(presentation, "SlideShowWindow"), "View");
    current = Get(Get(view, "Slide"), "SlideIndex").AsInteger() - 1;
    entries = ReadEntries(presentation);
  } catch (const automation::AutomationError& e) {
    platform::Trace("list", e.what());
    txwin::Beep();
    return;
  }
  if (entries.empty()) {
    txwin::Beep();
    return;
  }
  const std::int32_t count = static_cast<std::int32_t>(entries.size());
  current = std::clamp(current, 0, count - 1);

  // Each row: the slide's number, its name, and whether it is hidden.
  txarq::TFileList rows(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    rows[i].FindData.cFileName = std::to_string(entries[i].index) + "  " + Name(entries[i]) +
                                 (entries[i].hidden ? " (oculto)" : "");
  ShowKeys(view, false);
  txarq::TPickerBox box = txarq::SetUpBox(1, kBoxTop, TxCrt::ScreenColumns, kBoxBottom, rows);
  const txarq::TSavedScreen saved = txarq::SaveScreen(box);
  box.current = current;
  txarq::ScrollTo(box, current, true);
  txwin::SpeakText("Lista dos sláides"_cp1252);

  bool chosen = false;
  bool announce = true;
  for (;;) {
    if (announce) {
      txarq::HighlightItem(box, box.current);
      SpeakEntry(entries[static_cast<std::size_t>(box.current)]);
    }
    announce = true;
    // Speech goes on until it ends or a key comes. A show that ends by itself
    // meanwhile closes the list at the next key.
    txwin::WaitWhileSpeechBusy();
    bool extended = false;
    std::uint8_t code = 0;
    const bool taken = TakeOneKey(extended, code);
    if (s.EndOfShow) break;
    if (!taken) {
      announce = false;  // the reader's own stop key (the show moved by itself)
      continue;
    }
    const std::int32_t before = box.current;
    std::int32_t target = before;
    if (extended) {
      switch (code) {
        case 80: target = before + 1; break;                      // Down
        case 72: target = before - 1; break;                      // Up
        case 81: target = before + kPageRows; break;              // Page Down
        case 73: target = before - kPageRows; break;              // Page Up
        case 71: case 132: target = 0; break;                     // Home, Ctrl+Page Up
        case 79: case 118: target = count - 1; break;             // End, Ctrl+Page Down
        case 77:                                                  // Right: the name spelled
          txwin::SpellText(Name(entries[static_cast<std::size_t>(before)]));
          announce = false;
          continue;
        case 75:                                                  // Left: the slide's number
          txwin::SpeakText(std::string("Sláide "_cp1252) +
                           std::to_string(entries[static_cast<std::size_t>(before)].index) + " de " +
                           std::to_string(count));
          announce = false;
          continue;
        default: break;
      }
      // Past either end, as far as the list goes: a beep says it ends there.
      if ((target < 0 && before == 0) || (target >= count && before == count - 1)) {
        txwin::Beep();
        announce = false;
        continue;
      }
      target = std::clamp(target, 0, count - 1);
    } else if (code == 13) {
      chosen = true;
      break;
    } else if (code == 27) {
      break;
    } else if (code > 32) {
      const std::int32_t found = NextByLetter(entries, before, code);
      if (found < 0) {
        txwin::Beep();
        announce = false;
        continue;
      }
      target = found;
    }
    if (target != before) {
      txarq::DrawItem(box, before);
      box.current = target;
      txarq::ScrollTo(box, target, false);
    }
  }
  txarq::RestoreScreen(saved);
  ShowKeys(view, true);
  if (s.EndOfShow) return;
  if (!chosen) {
    txwin::Click();
    return;
  }
  try {
    Call(view, "GotoSlide", {Variant(entries[static_cast<std::size_t>(box.current)].index)});
  } catch (const automation::AutomationError& e) {
    platform::Trace("list", e.what());
  }
}

}  // namespace kelbris
