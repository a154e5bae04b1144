// The built-in voice's plan for a line: the steps in order, with the points
// where a waiting key stops the line or cuts a run short, under the reading
// settings and for text read as written.
#include "speech/txwin_plan.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engines/marela/uttsPreproc.h"
#include "speech/txwin_internal.h"
#include "support/headless_console.h"
#include "support/quiet_speech.h"

namespace {

using Lines = std::vector<std::string>;

class PlanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelbris-plan-XXXXXX";
    dir_ = mkdtemp(tmpl);
    test_support::StartHeadlessConsole(dir_.c_str());
    test_support::StartQuietSpeech(dir_ + "/trace.txt");  // speed 3: pauses of 250, 150 and 200 ms
  }
  void TearDown() override {
    test_support::StopQuietSpeech();
    std::filesystem::remove_all(dir_);
  }
  static void Set(bool marks_as_pauses, bool normalize) {
    txwin::detail::FrontEndState& s = txwin::detail::S();
    s.marks_as_pauses = marks_as_pauses;
    s.normalize = normalize;
    s.abbreviations = {};
  }
  // The plan, one line a step: "|" a run's start, "+key" a step a waiting key
  // skips, "+wait" one that waits for the sound before it.
  static Lines Plan(std::string_view text, txwin::Reading reading = txwin::Reading::kRunningText) {
    Lines lines;
    for (const txwin::SpeechStep& step : txwin::PlanBuiltInSpeech(text, reading)) {
      std::string line;
      switch (step.kind) {
        case txwin::StepKind::kKeyCheck: line = "|"; break;
        case txwin::StepKind::kWords: line = "words '" + step.text + "'"; break;
        case txwin::StepKind::kNumber: line = "number " + step.text; break;
        case txwin::StepKind::kPrompt: line = "prompt " + step.text; break;
        case txwin::StepKind::kChar: line = "char " + std::to_string(step.code); break;
        case txwin::StepKind::kPause: line = "pause " + std::to_string(step.ms); break;
        case txwin::StepKind::kClick: line = "click"; break;
      }
      if (step.unless_key) line += " +key";
      if (step.after_sound) line += " +wait";
      lines.push_back(line);
    }
    return lines;
  }
  std::string dir_;
};

TEST_F(PlanTest, StepsFollowTheReadingSettings) {
  const struct {
    bool pauses, normalize;
    const char* text;
    Lines plan;
  } cases[] = {
      {true, false, "a, b", {"|", "words 'a'", "|", "pause 150 +key +wait", "|", "words ' b '"}},
      {false, false, "a, b", {"|", "words 'a'", "|", "char 44 +key +wait", "pause 150", "|", "words ' b '"}},
      {true, false, "Fim...", {"|", "words 'Fim'", "|", "|", "|", "pause 250 +key +wait", "|", "words ' '"}},
      {true, false, "007-1", {"|", "prompt _zero", "prompt _zero", "char 55 +key", "char 45 +key", "char 49 +key",
                              "|", "words ' '"}},
      {true, false, "-5 ::", {"|", "prompt _MENOS", "|", "number cinco", "|", "words ' '", "|",
                              "pause 200 +key +wait", "|", "pause 200 +key +wait", "|", "words ' '"}},
      {false, true, "1.021", {"|", "words 'mil e vinte e um '"}},
      {false, false, "1.021", {"|", "number um", "|", "char 46 +key +wait", "|", "prompt _zero", "number vinte e um",
                               "|", "words ' '"}},
      {false, false, "=====", {"|", "char 61 +key", "|", "char 61 +key", "|", "char 61 +key", "|", "char 61 +key",
                               "|", "click", "|", "words ' '"}},
  };
  for (const auto& c : cases) {
    Set(c.pauses, c.normalize);
    EXPECT_EQ(Plan(c.text), c.plan) << c.pauses << c.normalize << " " << c.text;
  }
}

// Text read as written keeps every mark's name and is not rewritten.
TEST_F(PlanTest, TextReadAsWrittenIgnoresTheSettings) {
  Set(false, false);
  const Lines names = Plan("R$ 1.021, fim.", txwin::Reading::kAsWritten);
  Set(true, true);
  EXPECT_EQ(Plan("R$ 1.021, fim.", txwin::Reading::kAsWritten), names);
  EXPECT_EQ(Plan("R$ 1.021, fim."), (Lines{"|", "words 'mil e vinte e um reais'", "|", "pause 150 +key +wait", "|",
                                            "words ' fim'", "|", "pause 250 +key +wait", "|", "words ' '"}));
}

}  // namespace
