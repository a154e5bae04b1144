// The reader in-process: a headless console, a silent fast audio device, the
// front end without a voice, and the audible-event trace to see what was heard.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "automation/class_registry.h"
#include "console/txcrt.h"
#include "engines/txsapglb.h"
#include "platform/paths.h"
#include "platform/trace.h"
#include "presentation/application.h"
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
    test_support::StartHeadlessConsole(dir_.c_str());
    trace_ = dir_ + "/trace.txt";
    test_support::StartQuietSpeech(trace_);
    prompts_ = dir_ + "/prompts/";
    std::filesystem::create_directories(prompts_);
    txwin::detail::S().prompt_dir = prompts_;
    kelbris::ResetReaderForTests();
  }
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

}  // namespace reader_test
