// Fixtures for the file picker's tests: a temporary working directory with a few
// files, and a console whose keys come from a script, one key at a time, only
// when the picker waits for one (so that what it says before is heard). Each
// named key leaves "key NAME" in the audible-event trace, so a test reads what
// was heard after each key.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/headless_console.h"
#include "console/console_backend.h"
#include "console/input_event.h"
#include "console/txcrt.h"
#include "engines/txsapglb.h"
#include "files/txarq.h"
#include "support/quiet_speech.h"
#include "files/txarq_internal.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "platform/trace.h"
#include "sound/audio_device.h"
#include "sound/txwav.h"
#include "speech/txwin.h"

namespace console {
void PostInputEvent(std::uint32_t window, const InputEvent& ev);
}

namespace files_test {

using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

// A temporary directory made the working directory, with the one before it
// restored afterwards.
class DirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-files-XXXXXX";
    root_ = mkdtemp(tmpl);
    work_ = root_ + "/w";
    std::filesystem::create_directory(work_);
    before_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::chdir(work_.c_str()), 0);
  }
  void TearDown() override {
    txarq::detail::ResetSystemCallsForTests();
    if (before_ >= 0) {
      EXPECT_EQ(::fchdir(before_), 0);
      ::close(before_);
    }
    std::filesystem::remove_all(root_);
  }
  // A file of the working directory (or below it) with `size` bytes.
  static void Touch(const std::string& name, std::size_t size = 0) {
    std::ofstream(name, std::ios::binary) << std::string(size, 'x');
  }
  static void SetModified(const std::string& name, std::int64_t unix_seconds) {
    const timespec times[2] = {{unix_seconds, 0}, {unix_seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  }
  static std::string Cwd() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
  }
  static Names NamesOf(const txarq::TFileList& list) {
    Names names;
    for (const auto& rec : list) names.push_back(rec.Name);
    return names;
  }

  std::string root_, work_;
  int before_ = -1;
};

// What the screen held at one moment.
struct Snapshot {
  std::array<std::uint8_t, 80 * 25> chars{}, attrs{};
  std::int32_t column = 0, row = 0;
  std::uint8_t current_attr = 0;

  static Snapshot Take() {
    Snapshot s;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        s.chars[static_cast<std::size_t>((r - 1) * 80 + c - 1)] = TxCrt::ReadScreenChar(c, r);
        s.attrs[static_cast<std::size_t>((r - 1) * 80 + c - 1)] = TxCrt::ReadScreenAttr(c, r);
      }
    s.column = TxCrt::CursorColumn();
    s.row = TxCrt::CursorRow();
    s.current_attr = TxCrt::CurrentAttr();
    return s;
  }
  std::uint8_t Char(int c, int r) const { return chars[static_cast<std::size_t>((r - 1) * 80 + c - 1)]; }
  std::uint8_t Attr(int c, int r) const { return attrs[static_cast<std::size_t>((r - 1) * 80 + c - 1)]; }
  // Columns a to b of row r.
  std::string Text(int r, int a, int b) const {
    std::string s;
    for (int c = a; c <= b; ++c) s += static_cast<char>(Char(c, r));
    return s;
  }
  bool operator==(const Snapshot&) const = default;
};

// A console back-end with no screen whose keys come from a script: one step is
// posted each time the console would otherwise wait for a key.
class ScriptedKeys : public console::Backend {
 public:
  struct Step {
    std::string label;  // traced as "key LABEL" when not empty
    std::vector<console::InputEvent> events;
    std::function<void()> before;
  };
  const char* Name() const override { return "scripted"; }
  void Open(std::uint32_t window) override { window_ = window; }
  bool InputExhausted() override {
    if (script.empty()) {
      // A dialogue that wants more keys than the test gave is a fault; Esc ends it.
      ran_out = true;
      console::PostInputEvent(window_, console::InputEvent::Character(27, 0));
      return true;
    }
    Step step = std::move(script.front());
    script.pop_front();
    if (step.before) step.before();
    if (!step.label.empty()) platform::Trace("key", platform::Utf8ToCp1252(step.label));
    for (const auto& ev : step.events) console::PostInputEvent(window_, ev);
    return true;
  }
  std::deque<Step> script;
  bool ran_out = false;

 private:
  std::uint32_t window_ = 0;
};

// The picker on a scripted console with speech on the built-in path (no sound
// device), the trace on.
class PickerTest : public DirTest {
 protected:
  void SetUp() override {
    DirTest::SetUp();
    test_support::StartConsoleOn(&keys_, root_.c_str());
    trace_ = root_ + "/trace.txt";
    test_support::StartQuietSpeech(trace_);
  }
  void TearDown() override {
    EXPECT_FALSE(keys_.ran_out) << "the dialogue wanted more keys than the script gave";
    test_support::StopQuietSpeech();
    DirTest::TearDown();
  }

  // Keys by name: "Enter", "Esc", "Tab", "Down", "S-Down" (with Shift), "C-F5"
  // (with Ctrl), "PgDn", "C-PgUp", ...; a single character is typed as itself;
  // "type TEXT" types TEXT (UTF-8 in the test, CP1252 on the console) without
  // tracing a key per character; "@snap" takes a snapshot of the screen before
  // the next key arrives.
  void Keys(const std::vector<std::string>& tokens) {
    static const std::map<std::string, console::VirtualKey> kNamed = {
        {"Down", console::VK_DOWN}, {"Up", console::VK_UP}, {"PgDn", console::VK_NEXT},
        {"PgUp", console::VK_PRIOR}, {"Home", console::VK_HOME}, {"End", console::VK_END},
        {"Right", console::VK_RIGHT}, {"Left", console::VK_LEFT}, {"F1", console::VK_F1},
        {"F5", console::VK_F5}};
    static const std::map<std::string, std::uint8_t> kChars = {{"Enter", 13}, {"Esc", 27}, {"Tab", 9}, {"Space", 32}};
    bool snap = false;
    for (const std::string& token : tokens) {
      if (token == "@snap") {
        snap = true;
        continue;
      }
      if (token.rfind("type ", 0) == 0) {
        for (char c : platform::Utf8ToCp1252(token.substr(5)))
          keys_.script.push_back({"", {console::InputEvent::Character(static_cast<std::uint8_t>(c), 0)}, {}});
        continue;
      }
      ScriptedKeys::Step step;
      step.label = token;
      std::string name = token;
      std::uint8_t mods = 0;
      if (name.size() > 2 && name[1] == '-') {
        mods = name[0] == 'S' ? console::ModShift : console::ModCtrl;
        name = name.substr(2);
      }
      if (auto k = kNamed.find(name); k != kNamed.end())
        step.events.push_back(console::InputEvent::Key(console::InputKind::KeyDown, k->second, mods));
      else if (auto c = kChars.find(name); c != kChars.end())
        step.events.push_back(console::InputEvent::Character(c->second, mods));
      else if (const std::string cp = platform::Utf8ToCp1252(name); cp.size() == 1)
        step.events.push_back(console::InputEvent::Character(static_cast<std::uint8_t>(cp[0]), mods));
      else
        ADD_FAILURE() << "unknown key " << token;
      if (snap) {
        step.before = [this] { snapshots_.push_back(Snapshot::Take()); };
        snap = false;
      }
      keys_.script.push_back(std::move(step));
    }
  }

  // Everything heard since the last call.
  Lines Heard() { return test_support::TakeTrace(trace_); }
  // What was heard from the first time the key was given on.
  Lines HeardFrom(const std::string& key) {
    const Lines all = Heard();
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i] == "key " + key) return Lines(all.begin() + static_cast<std::ptrdiff_t>(i), all.end());
    ADD_FAILURE() << "key " << key << " never given";
    return all;
  }

  // A screen with something in every cell: letters and several colours.
  static void FillScreen() {
    TxCrt::SetCurrentAttr(0x07);
    for (int r = 1; r <= 25; ++r) {
      TxCrt::MoveCursor(1, r);
      TxCrt::SetCurrentAttr(static_cast<std::uint8_t>(0x10 * (r % 8) + (r % 16)));
      std::string row;
      for (int c = 1; c <= (r == 25 ? 79 : 80); ++c) row += static_cast<char>('a' + (c + r) % 26);
      TxCrt::WriteToConsole(row);
    }
    TxCrt::SetCurrentAttr(0x1E);
    TxCrt::MoveCursor(3, 4);
  }

  ScriptedKeys keys_;
  std::string trace_;
  std::vector<Snapshot> snapshots_;
};

}  // namespace files_test
