// The reader in-process: a headless console, a silent fast audio device, the
// front end without a voice, and the audible-event trace to see what was heard;
// and the reader on a running show, driven by keys.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "automation/class_registry.h"
#include "automation/late_bound.h"
#include "console/input_event.h"
#include "console/txcrt.h"
#include "console/txcrt_internal.h"
#include "engines/txsapglb.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "presentation/application.h"
#include "presentation/deck_fixture.h"
#include "reader/kelbris.h"
#include "sound/audio_device.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "speech/txwin_internal.h"
#include "support/headless_console.h"
#include "support/quiet_speech.h"

namespace reader_test {

using Lines = std::vector<std::string>;

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-reader-XXXXXX";
    dir_ = mkdtemp(tmpl);
    StartConsole();
    trace_ = dir_ + "/trace.txt";
    test_support::StartQuietSpeech(trace_);
    prompts_ = dir_ + "/prompts/";
    std::filesystem::create_directories(prompts_);
    txwin::detail::S().prompt_dir = prompts_;
    kelbris::ResetReaderForTests();
  }
  // The console the test runs on (settings looked for in dir_).
  virtual void StartConsole() { test_support::StartHeadlessConsole(dir_.c_str()); }
  void TearDown() override {
    kelbris::ResetReaderForTests();
    test_support::StopQuietSpeech();
    std::filesystem::remove_all(dir_);
  }
  // The events heard since the last call (trailing blanks dropped), the
  // queued-item markers left out.
  Lines Heard() {
    Lines lines;
    for (const std::string& line : test_support::TakeTrace(trace_))
      if (line.rfind("item ", 0) != 0) lines.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    return lines;
  }
  // A prompt recording of the program (a few samples of silence).
  void AddPrompt(const std::string& name) {
    std::string wav = "RIFF" + std::string("\x2c\x00\x00\x00", 4) + "WAVEfmt " + std::string("\x10\0\0\0\x01\0\x01\0", 8) +
                      std::string("\x11\x2b\0\0\x11\x2b\0\0\x01\0\x08\0", 12) + "data" + std::string("\x08\0\0\0", 4) +
                      std::string(8, '\x80');
    std::ofstream(prompts_ + name + ".wav", std::ios::binary) << wav;
  }
  // The text of a console row, trailing blanks removed.
  static std::string Row(int row) {
    std::string text;
    for (int c = 1; c <= TxCrt::ScreenColumns; ++c) text += static_cast<char>(TxCrt::ReadScreenChar(c, row));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Every non-empty console row.
  static Lines Screen() {
    Lines rows;
    for (int r = 1; r <= TxCrt::ScreenRows; ++r)
      if (!Row(r).empty()) rows.push_back(Row(r));
    return rows;
  }
  static Lines Queue() {
    const auto& q = kelbris::State().ItemQueue;
    return Lines(q.begin(), q.end());
  }

  std::string dir_, trace_, prompts_;
};

// The reader with our presentation application registered, quit at the end.
class ApplicationReaderTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    presentation::RegisterPresentationApplication();
  }
  void TearDown() override {
    kelbris::QuitPowerPoint();
    automation::ResetClassRegistryForTests();
    ReaderTest::TearDown();
  }
};

// The reader on a running show of a written deck, driven by keys as the
// console delivers them.
class ShowReaderTest : public ApplicationReaderTest {
 protected:
  void Start(const presentation_test::FixtureDeck& deck) {
    kelbris::State().PresentationFile = presentation_test::Write(decks_, "deck.pptx", deck);
    kelbris::StartPowerPoint();
  }
  automation::Variant View() {
    return automation::Get(
        automation::Get(automation::Get(kelbris::State().PowerPointApp, "ActivePresentation"), "SlideShowWindow"),
        "View");
  }
  // A key as the terminal gives it: down, its character, up.
  static void Type(std::uint16_t vk, std::uint8_t ch = 0) {
    console::PostInputEvent(TxCrt::ConsoleWindow(), console::InputEvent::Key(console::InputKind::KeyDown, vk, 0));
    if (ch != 0) console::PostInputEvent(TxCrt::ConsoleWindow(), console::InputEvent::Character(ch, 0));
    console::PostInputEvent(TxCrt::ConsoleWindow(), console::InputEvent::Key(console::InputKind::KeyUp, vk, 0));
  }
  static void TypeLetter(char letter) {
    Type(static_cast<std::uint16_t>(letter >= 'a' ? letter - 'a' + 'A' : letter), static_cast<std::uint8_t>(letter));
  }
  static void PresentAll() {
    while (!kelbris::State().ItemQueue.empty()) kelbris::ProcessNextItem();
  }
  static Lines Utf8(Lines items) {
    for (std::string& item : items) item = platform::Cp1252ToUtf8(item);
    return items;
  }
  // The trace since the last call (UTF-8, trailing blanks dropped, silences left out).
  Lines Trace() {
    Lines lines;
    for (std::string line : test_support::TakeTrace(trace_)) {
      line = line.substr(0, line.find_last_not_of(' ') + 1);
      if (line.rfind("silence", 0) != 0 && line.rfind("pause", 0) != 0) lines.push_back(line);
    }
    return lines;
  }
  static Lines ItemsOf(const Lines& trace) {
    Lines items;
    for (const std::string& line : trace)
      if (line.rfind("item ", 0) == 0) items.push_back(line.substr(5));
    return items;
  }
  // A key typed while the reader is idle, and the items then presented.
  Lines Idle(char letter) {
    Trace();
    TypeLetter(letter);
    TxCrt::PumpMessages();
    kelbris::AnswerIdleKeys();
    PresentAll();
    return ItemsOf(Trace());
  }
  presentation_test::TempDir decks_;
};

}  // namespace reader_test
