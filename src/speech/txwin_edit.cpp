// Talking line editor: the editing loop with its entry and exit, the prefix and
// selection rules, the tables of character keys and extended keys, and the
// telephone-key tones.
#include <algorithm>
#include <string>

#include "console/txcrt.h"
#include "review/visorama.h"
#include "platform/trace.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "synth/txhora.h"
#include "synth/txinter.h"

namespace txwin {

namespace {

bool echo_typed = true;
void (*screen_review_seam)() = nullptr;
void (*sleep_seam)(std::uint16_t) = nullptr;

constexpr std::int32_t kMaxLineLength = 2048;
// The extended codes of Alt+Q, Alt+W and Alt+E, which the console also sends
// ahead of the character that Ctrl+Alt with those keys produces.
constexpr bool IsAltPrefix(std::uint8_t ext) { return ext == 16 || ext == 17 || ext == 18; }

void Pause(std::uint16_t milliseconds) {
  if (sleep_seam)
    sleep_seam(milliseconds);
  else
    TxCrt::SleepAndPump(milliseconds);
}

void RunScreenReview() {
  if (screen_review_seam)
    screen_review_seam();
  else
    visorama::ScreenReview();
}

bool IsAsciiLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::int32_t LastNonBlank(const LineEdit& line) {
  const std::size_t p = line.text.find_last_not_of(' ');
  return p == std::string::npos ? 0 : static_cast<std::int32_t>(p) + 1;
}

void ClearSelection(LineEdit& line) { line.selection_start = line.selection_end = 0; }

// Ctrl+D: blanks from the cursor to the end.
void BlankToEnd(LineEdit& line) {
  std::fill(line.text.begin() + std::min<std::int32_t>(line.cursor - 1, line.max_len), line.text.end(), ' ');
  PlayPrompt("_APFCPO");
}

// Ctrl+S: the text from the cursor on moves to the start; the freed end is blanked.
void MoveToStart(LineEdit& line) {
  const std::int32_t from = std::min<std::int32_t>(line.cursor - 1, line.max_len);
  line.text = line.text.substr(static_cast<std::size_t>(from)) + std::string(static_cast<std::size_t>(from), ' ');
  line.cursor = 1;
  PlayPrompt("_APICPO");
}

// Handles a character key; returns true (with *result set) when it ends the editing.
bool HandleCharKey(LineEdit& line, std::uint8_t key, std::uint8_t* result) {
  switch (key) {
    case 9:
    case 10:
    case 13:
    case 27:
      *result = key;
      return true;
    case 8:
      if (line.cursor == 1) {
        Beep();
      } else {
        --line.cursor;
        DeleteAtCursor(line, true);
      }
      return false;
    case 3:
      CopyLine(line);
      return false;
    case 22:
      PasteIntoLine(line);
      return false;
    case 4:
      if (line.editable) BlankToEnd(line);
      return false;
    case 19:
      if (line.editable) MoveToStart(line);
      return false;
    case 25:
      if (line.editable) {
        line.text.assign(line.text.size(), ' ');
        PlayPrompt("_CPOAPA");
        line.cursor = 1;
      }
      return false;
    case 21:
      if (line.editable) {
        line.text = line.offered;
        line.cursor = 1;
        Beep();
        Beep();
        Beep();
      }
      return false;
    case 11:
      SpeakText(std::to_string(line.cursor), Reading::kAsWritten);
      return false;
    case 28:
      PlayDialTones(line.text);
      return false;
    case 127:
      DeleteWord(line);
      return false;
    default:
      break;
  }
  // A typed character. The first key on a field that came with a text: typing
  // replaces the offered text.
  if (line.first_key &&
      line.text.find_first_not_of(' ', std::min<std::size_t>(line.cursor - 1, line.text.size())) !=
          std::string::npos) {
    Click();
    Click();
    if (key >= 32 && line.editable) line.text.assign(line.text.size(), ' ');
  }
  if (key >= 32) InsertTypedChar(line, key);
  return false;
}

// Handles an extended key; returns true (with *result set) when it ends the editing.
bool HandleExtendedKey(LineEdit& line, std::uint8_t ext, std::uint8_t* result) {
  const bool alt = TxCrt::AltHeld();
  switch (ext) {
    case 59:  // F1
      if (alt) {
        *result = 104;
        return true;
      }
      SpeakNextWord(line);
      return false;
    case 62:  // F4
      echo_typed = !echo_typed;
      PlayPrompt(echo_typed ? "_FALACI" : "_FALDLG");
      return false;
    case 66:  // F8
      txhora::SpeakTime();
      return false;
    case 70:  // F12
      OpenWordAtCursor(line);
      return false;
    case 71:  // Home
      line.cursor = 1;
      return false;
    case 79:  // End
      line.cursor = LastNonBlank(line) + 1;
      return false;
    case 75:  // Left
      if (line.cursor == 1) {
        Beep();
      } else {
        --line.cursor;
        PlayCharSound(LineCharAt(line, line.cursor));
      }
      return false;
    case 77: {  // Right
      if (line.cursor > line.max_len) {
        Beep();
        return false;
      }
      const std::uint8_t c = LineCharAt(line, line.cursor);
      if (IsAsciiLetter(c) && alt)
        PlayPrompt("_FON" + std::to_string(c));  // the letter's phonetic-alphabet word
      else
        PlayCharSound(c);
      ++line.cursor;
      return false;
    }
    case 83:  // Delete
      if (line.selection_start != 0 && line.selection_end != 0) {
        const std::int32_t a = std::min(line.selection_start, line.selection_end);
        const std::int32_t b = std::max(line.selection_start, line.selection_end);
        line.cursor = a;
        PlayPrompt("_DEL");
        for (std::int32_t i = a; i < b; ++i) DeleteAtCursor(line, false);
        line.selection_start = line.selection_end = a;
      } else {
        DeleteAtCursor(line, true);
      }
      return false;
    case 94:  // Ctrl+F1
      SpeakText(line.text, Reading::kAsWritten);
      return false;
    case 97:  // Ctrl+F4
      ChangeSpeechSpeed();
      return false;
    case 101:  // Ctrl+F8
      txhora::SpeakDate();
      return false;
    case 102:  // Ctrl+F9
      if (alt) {
        RunScreenReview();
        return false;
      }
      *result = 102;
      return true;
    case 115:  // Ctrl+Left
      PrevWordStart(line);
      return false;
    case 116:  // Ctrl+Right
      NextWordStart(line);
      return false;
    case 254:  // Shift+Insert
      PasteIntoLine(line);
      return false;
    case 255:  // Ctrl+Insert
      CopyLine(line);
      return false;
    default:
      if (ext >= 120 && ext <= 129) return false;  // Alt+1 to Alt+0
      *result = ext;
      return true;
  }
}

}  // namespace

bool EchoTyped() { return echo_typed; }
void SetEchoTyped(bool on) { echo_typed = on; }

void SetLineEditorSeamsForTests(void (*screen_review)(), void (*sleep_and_pump)(std::uint16_t milliseconds)) {
  screen_review_seam = screen_review;
  sleep_seam = sleep_and_pump;
}

std::uint8_t ReadLineSpoken(std::string& text, std::int32_t x, std::int32_t y, std::int32_t max_len,
                            std::int32_t width, bool editable) {
  LineEdit line;
  const TxCrt::WriteArea area = TxCrt::CurrentWriteArea();
  const std::int32_t columns = area.right - area.left + 1;
  const std::int32_t rows = area.bottom - area.top + 1;
  line.max_len = std::clamp(max_len, 0, kMaxLineLength);
  line.x = std::clamp(x, 1, columns);
  line.y = std::clamp(y, 1, rows);
  width = std::min(width, line.max_len);
  // The field never runs past the right edge (it would wrap onto the next row),
  // and the bottom-right cell is never written.
  width = std::min(width, columns - line.x + 1);
  if (line.y == rows && line.x + width > columns) --width;
  line.width = std::max(width, 1);
  line.editable = editable;
  line.text = text.substr(0, static_cast<std::size_t>(line.max_len));
  line.text.resize(static_cast<std::size_t>(line.max_len), ' ');
  line.offered = line.text;

  std::uint8_t result = 0;
  for (bool done = false; !done;) {
    DrawLineField(line);
    std::uint8_t key = TxCrt::TakeKey();
    StopSpeech();  // whatever was being said stops at every key
    const bool shift = TxCrt::ShiftHeld();
    std::uint8_t ext = 0;
    while (key == 0) {
      ext = TxCrt::TakeKey();
      if (!IsAltPrefix(ext)) break;
      key = TxCrt::TakeKey();  // the key after the prefix is handled instead
    }
    if (key != 0) {
      if (key != 3 && key != 22) ClearSelection(line);
      done = HandleCharKey(line, key, &result);
    } else {
      if (shift && line.selection_start == 0) line.selection_start = line.cursor;
      if (!shift && ext != 254 && ext != 255) ClearSelection(line);
      done = HandleExtendedKey(line, ext, &result);
      if (shift) line.selection_end = line.cursor;
    }
    line.first_key = false;
  }

  // Exit: the field from its start, without highlight.
  TxCrt::MoveCursor(line.x, line.y);
  std::string shown = line.text.substr(0, static_cast<std::size_t>(line.width));
  for (char& c : shown)
    if (static_cast<std::uint8_t>(c) < 32) c = ' ';
  TxCrt::WriteToConsole(shown);
  TxCrt::MoveCursor(line.x, line.y);
  const std::size_t last = line.text.find_last_not_of(' ');
  text = last == std::string::npos ? std::string() : line.text.substr(0, last + 1);
  return result;
}

std::uint8_t ReadLineToEdge(std::string& text, std::int32_t x, std::int32_t y, std::int32_t max_len,
                            bool editable) {
  const TxCrt::WriteArea area = TxCrt::CurrentWriteArea();
  // At the right edge the width would be 0 or less: the field keeps one column.
  const std::int32_t width = std::max(area.right - area.left - x, 1);
  return ReadLineSpoken(text, x, y, max_len, width, editable);
}

void PlayDialTones(std::string_view t) {
  const bool fast = txwav::FastPlayback();
  txwav::SetFastPlayback(false);
  for (const char ch : UpperText(t)) {
    if ((ch >= '0' && ch <= '9') || ch == '#' || ch == '*') {
      const std::string name = std::string("dtmf_") + (ch == '*' ? 'X' : ch);
      platform::Trace("tone", name);
      txwav::PlayWaveFile(txinter::DataFilePath(txinter::LettersDir(), name + ".wav"));
      WaitWhileSpeechBusy();
      Pause(100);
    } else if (ch == ',') {
      platform::Trace("pause", "1000");
      Pause(1000);
    }
  }
  txwav::SetFastPlayback(fast);
}

}  // namespace txwin
