// A screen review on a console whose keys come from a script, with speech traced
// instead of heard: a test prepares the screen, runs the review with its keys and
// checks what was heard and where the review ended.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/headless_console.h"
#include "console/console_backend.h"
#include "console/txcrt.h"
#include "review/visorama.h"
#include "engines/fake_engine.h"
#include "engines/txsapglb.h"
#include "platform/paths.h"
#include "platform/program.h"
#include "platform/trace.h"
#include "sound/audio_device.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "support/quiet_speech.h"
#include "speech/txwin_internal.h"

namespace review_test {

using Lines = std::vector<std::string>;

// An extended key: 0 and its code.
inline std::string Ext(int code) { return std::string{'\0', static_cast<char>(code)}; }

// Keys arrive only when the review would wait for one, so reading is never cut
// short unless a test queues several keys in one piece. Once the script is used
// up every wait gets Esc, so a test that goes wrong ends instead of hanging.
class ScriptBackend : public console::Backend {
 public:
  const char* Name() const override { return "script"; }
  bool InputExhausted() override {
    if (pieces.empty()) {
      ++escapes_supplied;
      TxCrt::PushKey(27);
      return true;
    }
    for (char b : pieces.front()) TxCrt::PushKey(static_cast<std::uint8_t>(b));
    pieces.pop_front();
    return true;
  }
  std::deque<std::string> pieces;  // each piece is queued whole when a key is awaited
  int escapes_supplied = 0;
};

class ReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-review-XXXXXX";
    dir_ = mkdtemp(tmpl);
    test_support::StartConsoleOn(&backend_, dir_.c_str());
    visorama::ResetReviewForTests();
    trace_ = dir_ + "/trace.txt";
    test_support::StartQuietSpeech(trace_);
  }
  void TearDown() override {
    test_support::StopQuietSpeech();
    platform::ResetProgramForTests();
    std::filesystem::remove_all(dir_);
  }

  // Writes text at (row, column) without scrolling (a row may end in column 80).
  void Put(int row, int column, const std::string& text) {
    TxCrt::MoveCursor(column, row);
    TxCrt::WriteToConsole(text);
  }

  // Speech through the fake outside engine.
  void UseEngine() {
    txsapglb::InstallFakeEngine(txsapglb::EngineKind::Sapi5);
    ASSERT_TRUE(txsapglb::EngineStart(0, 0, 0, 5, ""));
    txwin::detail::S().engine_active = true;
  }

  // The events heard since the last call.
  Lines Heard() { return test_support::TakeTrace(trace_); }

  // Runs the review from the console cursor at (row, column) with the pieces of
  // keys given (Esc is added at the end) and returns what was heard between the
  // review's opening Beep and its two closing Beeps.
  Lines Review(int row, int column, std::vector<std::string> pieces) {
    Heard();
    TxCrt::MoveCursor(column, row);
    backend_.pieces.assign(pieces.begin(), pieces.end());
    backend_.pieces.push_back("\x1b");
    visorama::ScreenReview();
    EXPECT_TRUE(backend_.pieces.empty()) << "keys left over";
    EXPECT_EQ(backend_.escapes_supplied, 0) << "the review asked for more keys than given";
    backend_.escapes_supplied = 0;
    EXPECT_EQ(TxCrt::CursorRow(), row) << "console cursor not restored";
    EXPECT_EQ(TxCrt::CursorColumn(), column > 80 ? 80 : column) << "console cursor not restored";
    Lines heard = Heard();
    const bool framed = heard.size() >= 3 && heard.front() == "beep" && heard[heard.size() - 1] == "beep" &&
                        heard[heard.size() - 2] == "beep";
    EXPECT_TRUE(framed) << "the review does not begin with one Beep and end with two";
    if (!framed) return heard;
    return Lines(heard.begin() + 1, heard.end() - 2);
  }

  std::string dir_, trace_;
  ScriptBackend backend_;
};

}  // namespace review_test
