// A console on a recording back-end, with its settings file in a temporary
// Windows directory, for the console's tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console_backend.h"
#include "console/input_event.h"
#include "console/txcrt.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "platform/paths.h"
#include "platform/program.h"

namespace console {
// Gives the console tests a back-end that draws nothing and keeps what it is asked to do in public
// fields. ConsoleTest hands it to the console in SetUp but does not create the console, so a test
// can write settings first and then call EnsureConsole. Input comes in two ways: posted at once
// through PostInputEvent, or queued in the script, which the back-end feeds in when the console
// runs out of input.
void PostInputEvent(std::uint32_t window, const InputEvent& ev);
}

namespace testing_console {

struct DrawCall {
  int column, row;
  std::string text;
  std::uint8_t attr;
};

// Records what the console asks of a back-end; scripted input is posted when the
// console would otherwise sleep waiting for a key.
class RecordingBackend : public console::Backend {
 public:
  const char* Name() const override { return "recording"; }
  // Scripted input is posted to this window, so the script works once the console has opened the
  // back-end.
  void Open(std::uint32_t window) override { window_ = window; ++opens; }
  void Close() override {
    ++closes;
    if (announce_close) {
      // Written straight to descriptor 2, with no stdio buffer to lose when the process ends;
      // death tests look for this text and the title in it.
      const std::string msg = "[terminal restored; title=" + title + "]\n";
      ssize_t r = write(2, msg.data(), msg.size());
      (void)r;
    }
  }
  // The run is count bytes with no terminator, copied so that the record outlives the caller's
  // buffer.
  void DrawRun(int column, int row, const std::uint8_t* chars, int count, std::uint8_t attr) override {
    draws.push_back({column, row, std::string(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(count)), attr});
  }
  void ScrollUp(std::uint8_t, bool) override { ++scrolls; }
  void RepaintAll() override { ++repaints; }
  // Keeps the caret's visibility alone; the screen's text is read through Row.
  void Present(const std::uint8_t*, const std::uint8_t*, int, int, bool cursor_visible) override {
    presents.push_back(cursor_visible);
  }
  void SetTitle(std::string_view t) override { title = std::string(t); }
  void Bell() override { ++bells; }
  void SetSystemClipboard(std::string_view utf8) override { system_clipboard = std::string(utf8); }
  bool GetSystemClipboard(std::string& utf8) override {
    // Until a test sets has_system_clipboard, this fails and leaves utf8 untouched, even after
    // SetSystemClipboard.
    if (!has_system_clipboard) return false;
    utf8 = system_clipboard;
    return true;
  }
  bool SetKeyReleases(bool on) override {
    // The request is recorded even when the device cannot meet it; the result is true just when
    // releases were asked for and can be reported.
    key_release_requests.push_back(on);
    return on && reports_key_releases;
  }
  void Notice(std::string_view utf8_line) override { notices.emplace_back(utf8_line); }
  // Posts one event a call, so each is handled before the console asks for the next. False, on an
  // empty script, leaves the console to a real wait.
  bool InputExhausted() override {
    if (script.empty()) return false;
    console::PostInputEvent(window_, script.front());
    script.pop_front();
    return true;
  }

  std::uint32_t window_ = 0;
  int opens = 0, closes = 0, scrolls = 0, repaints = 0, bells = 0;
  bool announce_close = false;
  std::vector<DrawCall> draws;
  std::vector<bool> presents;
  std::string title;
  bool has_system_clipboard = false;
  std::string system_clipboard;
  std::deque<console::InputEvent> script;
  bool reports_key_releases = true;  // false: a device that cannot report releases
  std::vector<bool> key_release_requests;
  std::vector<std::string> notices;
};

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-console-XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("TALIXA_WINDIR", dir_.c_str(), 1);
    platform::ResetPathsForTests();
    platform::ResetProgramForTests();
    TxCrt::ResetConsoleForTests();
    TxCrt::StartConsoleUnitWith(&backend_);
  }
  void TearDown() override {
    // The console drops its pointer first, as backend_ is a member and goes with the fixture.
    TxCrt::ResetConsoleForTests();
    platform::ResetProgramForTests();
    unsetenv("TALIXA_WINDIR");
    platform::ResetPathsForTests();
    std::filesystem::remove_all(dir_);
  }
  // Writes TALIXA.INI in the Windows directory before the console is created.
  void WriteSettings(const std::string& text) {
    std::ofstream(dir_ + "/TALIXA.INI") << text;
  }
  void Write(std::string_view text) { TxCrt::WriteToConsole(text); }
  // Rows and columns count from 1. Trailing blanks are cut, so an empty row gives "".
  std::string Row(int row) {
    std::string s;
    for (int c = 1; c <= TxCrt::ScreenColumns; ++c) s += static_cast<char>(TxCrt::ReadScreenChar(c, row));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  void Post(const console::InputEvent& ev) { console::PostInputEvent(TxCrt::ConsoleWindow(), ev); }
  std::vector<int> DrainKeys() {
    std::vector<int> keys;
    while (TxCrt::KeyWaiting()) keys.push_back(TxCrt::TakeKey());
    return keys;
  }

  std::string dir_;
  RecordingBackend backend_;
};

}  // namespace testing_console
