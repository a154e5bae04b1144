// The line editor's test bench: a console whose keys come from a script, one key
// each time the program waits for one (as a person types), with speech on the
// built-in path into the audible-event trace, and fakes for the screen review,
// the editor's pauses and the program starter.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/alt_keys.h"
#include "console/console_backend.h"
#include "console/input_event.h"
#include "console/txcrt.h"
#include "engines/txsapglb.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/program.h"
#include "platform/shell.h"
#include "platform/trace.h"
#include "sound/audio_device.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "support/quiet_speech.h"

namespace console {
void PostInputEvent(std::uint32_t window, const InputEvent& ev);
}

namespace editor_test {

using console::InputEvent;
using console::InputKind;
using Lines = std::vector<std::string>;
using Script = std::vector<InputEvent>;

// Keys as a person types them.
inline InputEvent Chr(std::uint8_t c, std::uint8_t mods = 0) { return InputEvent::Character(c, mods); }
inline InputEvent Vk(std::uint16_t vk, std::uint8_t mods = 0) { return InputEvent::Key(InputKind::KeyDown, vk, mods); }
inline Script Text(std::string_view s) {
  Script keys;
  for (char c : s) keys.push_back(Chr(static_cast<std::uint8_t>(c)));
  return keys;
}
inline InputEvent PasteEvent(std::string cp1252) {
  InputEvent e;
  e.kind = InputKind::Paste;
  e.text = std::move(cp1252);
  return e;
}
inline Script operator+(Script a, const Script& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Script Times(int n, const InputEvent& key) { return Script(static_cast<std::size_t>(n), key); }
// The events an alternative key (Alt+letter) stands for, as the terminal sends them.
inline Script AltKey(char letter) {
  struct Collect : term_input::Sink {
    Script events;
    void Event(const InputEvent& e) override { events.push_back(e); }
  } sink;
  alt_keys::Map(InputEvent::Key(InputKind::KeyDown, static_cast<std::uint16_t>(letter), console::ModAlt), sink);
  return sink.events;
}

constexpr std::uint8_t kShift = console::ModShift, kCtrl = console::ModCtrl, kAlt = console::ModAlt;
inline const InputEvent kEnter = Chr(13), kEsc = Chr(27), kBackspace = Chr(8);
inline const InputEvent kRight = Vk(console::VK_RIGHT), kLeft = Vk(console::VK_LEFT);
inline const InputEvent kHome = Vk(console::VK_HOME), kEnd = Vk(console::VK_END);
inline const InputEvent kDelete = Vk(console::VK_DELETE), kUp = Vk(console::VK_UP);
inline const InputEvent kF1 = Vk(console::VK_F1), kF4 = Vk(console::VK_F4), kF12 = Vk(console::VK_F12);

// Gives one scripted key each time the console would sleep waiting for a key, and
// notes where the console cursor stood and what the field's row showed then.
class ScriptedBackend : public console::Backend {
 public:
  const char* Name() const override { return "scripted"; }
  void Open(std::uint32_t window) override { window_ = window; }
  void ScrollUp(std::uint8_t, bool) override { ++scrolls; }
  void SetSystemClipboard(std::string_view utf8) override { clipboard = std::string(utf8); }
  bool InputExhausted() override {
    cursor_columns.push_back(TxCrt::CursorColumn());
    std::string chars, attrs;
    for (int c = 1; c <= TxCrt::ScreenColumns; ++c) {
      chars += static_cast<char>(TxCrt::ReadScreenChar(c, TxCrt::CursorRow()));
      attrs += static_cast<char>(TxCrt::ReadScreenAttr(c, TxCrt::CursorRow()));
    }
    row_chars.push_back(chars);
    row_attrs.push_back(attrs);
    if (script.empty()) {
      // The script ran out while the editor still wanted keys: end it with Esc.
      ++overruns;
      console::PostInputEvent(window_, Chr(27));
      return true;
    }
    // An extended key is a KeyDown alone; a character comes as its Char message.
    console::PostInputEvent(window_, script.front());
    script.pop_front();
    return true;
  }

  std::uint32_t window_ = 0;
  std::deque<InputEvent> script;
  std::vector<int> cursor_columns;  // at each key request
  std::vector<std::string> row_chars, row_attrs;
  std::string clipboard;
  int scrolls = 0, overruns = 0;
};

inline std::vector<std::vector<std::string>>& Spawned() {
  static std::vector<std::vector<std::string>> spawned;
  return spawned;
}
inline bool RecordSpawn(const std::vector<std::string>& argv) {
  Spawned().push_back(argv);
  return true;
}
inline int& ReviewCount() {
  static int count = 0;
  return count;
}
inline void FakeReview() {
  ++ReviewCount();
  platform::Trace("review");
}
inline void NoPause(std::uint16_t) {}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-editor-XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("TALIXA_WINDIR", dir_.c_str(), 1);
    platform::ResetPathsForTests();
    platform::ResetProgramForTests();
    platform::ClearProfileCache();
    TxCrt::ResetConsoleForTests();
    TxCrt::StartConsoleUnitWith(&backend_);
    TxCrt::EnsureConsole();
    txwin::SetLineEditorSeamsForTests(FakeReview, NoPause);
    platform::SetSpawnerForTests(RecordSpawn);
    Spawned().clear();
    ReviewCount() = 0;
    trace_ = dir_ + "/trace.txt";
    test_support::StartQuietSpeech(trace_);
  }
  void TearDown() override {
    platform::SetSpawnerForTests(nullptr);
    txwin::SetLineEditorSeamsForTests(nullptr, nullptr);
    test_support::StopQuietSpeech();
    platform::ClearProfileCache();
    std::filesystem::remove_all(dir_);
  }
  void WriteSettings(const std::string& text) {
    std::ofstream(dir_ + "/TALIXA.INI") << text;
    platform::ClearProfileCache();
  }
  // Edits `text` with the keys; returns the result key.
  std::uint8_t Edit(std::string& text, const Script& keys, std::int32_t max_len = 40, std::int32_t width = 40,
                    bool editable = true, std::int32_t x = 1, std::int32_t y = 5) {
    backend_.script.assign(keys.begin(), keys.end());
    backend_.cursor_columns.clear();
    backend_.row_chars.clear();
    backend_.row_attrs.clear();
    Heard();
    const std::uint8_t r = txwin::ReadLineSpoken(text, x, y, max_len, width, editable);
    EXPECT_EQ(backend_.overruns, 0) << "the editor wanted more keys than the script held";
    backend_.overruns = 0;
    return r;
  }
  // The console column of the cursor when the last key was asked for.
  int LastCursorColumn() const { return backend_.cursor_columns.empty() ? 0 : backend_.cursor_columns.back(); }
  // The events heard since the last call.
  Lines Heard() { return test_support::TakeTrace(trace_); }

  ScriptedBackend backend_;
  std::string dir_, trace_;
};

}  // namespace editor_test
