// The picker's key loop: each pass announces the current item and follows the
// keys (moving, marking, searching by letter) until one it does not handle.
#include <algorithm>

#include "console/txcrt.h"
#include "files/txarq.h"
#include "platform/message_queue.h"
#include "speech/txwin.h"

namespace txarq {

namespace {

// Extended codes.
constexpr std::uint8_t kDown = 80, kUp = 72, kPageDown = 81, kPageUp = 73, kHome = 71, kCtrlPageUp = 132,
                       kEnd = 79, kCtrlPageDown = 118, kRight = 77, kLeft = 75, kF5 = 63, kCtrlF5 = 98;
// Ordinary codes.
constexpr std::uint8_t kNoOp = 222, kWaitForKey = 223;

// No range check here: callers test Valid first or keep their index within the list.
TMySearchRec& Item(TPickerBox& box, std::int32_t i) { return (*box.list)[static_cast<std::size_t>(i)]; }

// With Shift, both the item left and the item reached are marked. The step itself is unbounded;
// KeyLoop clamps current once the whole key is done.
void Down(TPickerBox& box) {
  const bool shift = TxCrt::ShiftHeld();
  if (shift && box.Valid(box.current)) {
    if (!Item(box, box.current).marked) txwin::Beep();
    Item(box, box.current).marked = true;
    DrawItem(box, box.current);
  }
  ++box.current;
  // No beep for this one: Announce beeps when it finds the reached item marked.
  if (shift && box.Valid(box.current)) {
    Item(box, box.current).marked = true;
    DrawItem(box, box.current);
  }
}

// Unlike Down, Shift here changes only the item being left; the one reached keeps its mark.
void Up(TPickerBox& box) {
  if (TxCrt::ShiftHeld() && box.Valid(box.current)) {
    if (Item(box, box.current).marked) txwin::Click();
    Item(box, box.current).marked = false;
    DrawItem(box, box.current);
  }
  --box.current;
}

void MarkAll(TPickerBox& box, bool marked) {
  for (TMySearchRec& rec : *box.list) rec.marked = marked;
  DrawList(box);
}

TPickKey ReadKey() {
  TPickKey key;
  key.code = TxCrt::TakeKey();
  // The second byte must be taken now: 0 then 80 is Down, while 80 left in the queue would later
  // be read as the letter P.
  if (key.code == 0) {
    key.extended = true;
    key.code = TxCrt::TakeKey();
  }
  return key;
}

void ActOnExtendedKey(TPickerBox& box, std::uint8_t code) {
  const std::int32_t count = box.Count();
  switch (code) {
    case kDown: Down(box); break;
    case kUp: Up(box); break;
    // Ten single steps, so that Shift marks every item passed. From item 5 of 8 they mark 5 to 7
    // and end at 15, which KeyLoop clamps to 8, just past the end.
    case kPageDown: for (int n = 0; n < 10; ++n) Down(box); break;
    case kPageUp: for (int n = 0; n < 10; ++n) Up(box); break;
    case kHome:
    case kCtrlPageUp:
      if (TxCrt::ShiftHeld()) {
        // Current may stand at count, after the last item, which the loop below must not index.
        if (box.current > count - 1) box.current = count - 1;
        for (std::int32_t i = 0; i <= box.current; ++i) Item(box, i).marked = false;
        txwin::Beep();
        DrawList(box);
      }
      box.current = 0;
      break;
    case kEnd:
    case kCtrlPageDown:
      if (TxCrt::ShiftHeld()) {
        // Current may be -1, before the first item.
        for (std::int32_t i = std::max(box.current, 0); i < count; ++i) Item(box, i).marked = true;
        txwin::Beep();
        DrawList(box);
      }
      box.current = count - 1;
      break;
    case kF5: {
      std::uint8_t letter = TxCrt::TakeKey();
      if (letter == 0) TxCrt::TakeKey();  // an extended key: its code is no letter
      box.search_letter = letter;
      SearchByLetter(box, letter);
      break;
    }
    case kCtrlF5: SearchByLetter(box, box.search_letter); break;
    default: break;  // Right and Left stay; the announcement spells
  }
}

// Changes to a single mark are not drawn here; the mark colour appears when KeyLoop redraws the
// item at its next turn.
void ActOnOrdinaryKey(TPickerBox& box, std::uint8_t code) {
  const bool valid = box.Valid(box.current);
  switch (code) {
    case ' ': if (valid) Item(box, box.current).marked = !Item(box, box.current).marked; break;
    case '+': if (valid) Item(box, box.current).marked = true; break;
    case '-': if (valid) Item(box, box.current).marked = false; break;
    case '*': MarkAll(box, true); break;
    case '/': MarkAll(box, false); break;
    // The waiting key is left in the queue for ReadKey.
    case kWaitForKey:
      while (!TxCrt::KeyWaiting()) platform::msgq::WaitMessage();
      break;
    default: break;
  }
}

// What the user hears for the current item after a key.
void Announce(TPickerBox& box, TPickKey key) {
  const TMySearchRec& rec = Item(box, box.current);
  if (key.extended && key.code == kRight) {
    txwin::SpellText(rec.FindData.cFileName);
  } else if (key.extended && key.code == kLeft) {
    txwin::SpellText(rec.FindData.cAlternateFileName);
  } else {
    if (rec.marked) txwin::Beep();
    txwin::SpeakText(rec.FindData.cFileName);
  }
}

}  // namespace

// Must agree with the codes handled in ActOnExtendedKey and ActOnOrdinaryKey: one missing here
// would be acted on and then end the pass as well.
bool EndsPass(TPickKey key) {
  if (key.extended) {
    switch (key.code) {
      case kDown: case kUp: case kPageDown: case kPageUp: case kHome: case kCtrlPageUp: case kEnd:
      case kCtrlPageDown: case kRight: case kLeft: case kF5: case kCtrlF5:
        return false;
      default:
        return true;
    }
  }
  switch (key.code) {
    case ' ': case '+': case '-': case '*': case '/': case kNoOp: case kWaitForKey:
      return false;
    default:
      return true;
  }
}

void ActOnKey(TPickerBox& box, TPickKey key) {
  if (key.extended)
    ActOnExtendedKey(box, key.code);
  else
    ActOnOrdinaryKey(box, key.code);
}

// The search does not wrap. With Alfa, Beta, bravo and current 0, the letter b gives 1, then 2,
// then 3, which is past the end.
void SearchByLetter(TPickerBox& box, std::uint8_t letter) {
  auto lower = [](std::uint8_t c) { return (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c + 32) : c; };
  const bool is_letter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
  const std::int32_t count = box.Count();
  std::int32_t i = std::clamp(box.current + 1, 0, count);
  for (; i < count; ++i) {
    const std::string& name = Item(box, i).FindData.cFileName;
    if (name.empty()) continue;
    const auto first = static_cast<std::uint8_t>(name[0]);
    if (is_letter ? lower(first) == lower(letter) : first == letter) break;
  }
  box.current = i;
}

TPickKey KeyLoop(TPickerBox& box) {
  const std::int32_t count = box.Count();
  box.search_letter = ' ';
  // A pass that ended at -1 starts again at the first item; the inner max keeps the bounds in
  // order for an empty list.
  box.current = std::clamp(box.current, 0, std::max(count - 1, 0));
  ScrollTo(box, box.current, true);
  TxCrt::MoveCursor(box.left, box.top + box.current - box.first);
  TPickKey key{false, kNoOp};  // the first turn only announces
  for (;;) {
    // Takes the highlight off while current still names the old item, so it must come before
    // ActOnKey.
    if (box.Valid(box.current)) DrawItem(box, box.current);
    ActOnKey(box, key);
    // One place beyond either end at most, so a single step back returns to the list.
    box.current = std::clamp(box.current, -1, count);
    const bool ends = EndsPass(key);
    if (!box.Valid(box.current)) {
      txwin::Beep();
      ScrollTo(box, box.current, false);
      TxCrt::MoveCursor(box.right, box.bottom);
    } else {
      // Scrolling comes before the highlight: HighlightItem skips rows not shown, and a redraw
      // would paint over it.
      ScrollTo(box, box.current, false);
      if (!ends) {
        HighlightItem(box, box.current);
        Announce(box, key);
      }
    }
    if (ends) break;
    // A key press ends the wait, so the user need not hear a name out.
    platform::msgq::WaitWhile([] { return txwin::SpeechBusy() && !TxCrt::KeyWaiting(); });
    key = ReadKey();
  }
  if (!box.Valid(box.current) || (!key.extended && key.code == 27)) {
    box.current = -1;
  } else {
    // The turn that ended the pass had removed the highlight; the chosen item gets it back.
    HighlightItem(box, box.current);
    TxCrt::SetTextForeground(kItemColour);
  }
  return key;
}

}  // namespace txarq
