// The application shown on screen by LibreOffice, against a stand-in bridge
// (fake_office_bridge.py): each move mirrored before the reader hears it, a
// click on the show window taken as a command, the show going on where it
// stands when the bridge is missing, fails, stalls or dies, and nothing left
// running. The real bridge with LibreOffice is tested by office_bridge_test.py.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/message_queue.h"
#include "presentation/application.h"
#include "presentation/deck_fixture.h"
#include "presentation/fake_sink.h"
#include "presentation/office_bridge.h"

namespace {

using namespace presentation_test;
namespace msgq = platform::msgq;

// The path hangs off KELBRIS_SOURCE_DIR, which the build defines, rather than off the working
// directory.
const std::string kFake = std::string(KELBRIS_SOURCE_DIR) + "/tests/presentation/fake_office_bridge.py";

// Three slides, the second with two paragraphs built one per click.
FixtureDeck ThreeSlides() {
  const std::string body = "<a:p>" + TextRun("Norte") + "</a:p><a:p>" + TextRun("Sul") + "</a:p>";
  FixtureDeck deck;
  // Two timing entries give slide 2 two clicks, so it has three positions, logged as goto 2 0,
  // goto 2 1 and goto 2 2.
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "a")), ""},
                 {"slide2.xml",
                  SlideXml(Sp(3, "Corpo", "", body), "",
                           Timing("<p:bldP spid=\"3\" grpId=\"0\" build=\"p\"/>", {{3, 0, 1}, {3, 1, 2}})),
                  ""},
                 {"slide3.xml", SlideXml(Sp(2, "c")), ""}};
  return deck;
}

class OfficeApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    msgq::ResetForTests();
    // Read before DISPLAY is overwritten. An unset variable is kept as an empty string, which
    // TearDown takes as a reason to unset it again.
    saved_display_ = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::setenv("DISPLAY", ":kelbris-test", 1);  // only looked at, never opened, by the stand-in
    ::setenv("FAKE_BRIDGE_LOG", dir_.File("log").c_str(), 1);
    Mode("ok");
    options_.bridge = kFake;
    options_.answer_timeout_ms = 1500;
    options_.start_timeout_ms = 3000;
    options_.open_timeout_ms = 3000;
  }
  // The sink's handler writes to heard_, so the sink and the application are let go here, while
  // the fixture's members still exist. EndBridges comes after the application is released, and the
  // queue is emptied last.
  void TearDown() override {
    sink_.Reset();
    app_.Reset();
    presentation::office::EndBridges();
    msgq::ResetForTests();
    if (saved_display_.empty()) ::unsetenv("DISPLAY");
    else ::setenv("DISPLAY", saved_display_.c_str(), 1);
    ::unsetenv("FAKE_BRIDGE_MODE");
  }
  // Has to come before RunShow: a child process keeps the environment it was started with.
  void Mode(const char* mode) { ::setenv("FAKE_BRIDGE_MODE", mode, 1); }

  // Opens the deck in a new application and runs its show; every event the
  // sink hears is noted with the bridge's requests logged by then.
  void RunShow() {
    // options_ is read here, so a test changes it before calling RunShow.
    app_ = presentation::CreateOfficeApplication(options_);
    const EventInterface events = EventInterfaceOf(app_.Get());
    sink_ = MakeObject<RecordingSink>(events.iid);
    // The log is read inside the event itself, so "after goto 2 0" proves that the request had
    // reached the bridge before the reader was told. events is captured by value because the sink
    // outlives this function.
    sink_->on_event = [this, events](DISPID id, const Variant& arg) {
      std::string line = events.names.at(id);
      if (id == presentation::kEventSlideShowDisplayLost) line += " " + std::to_string(arg.AsInteger());
      heard_.push_back(line + " after " + LastRequest());
    };
    // Subscribed before Open, or PresentationOpen would go unheard.
    ASSERT_NE(Advise(app_.Get(), events.iid, sink_.Get()), 0u);
    // Passed to Open by address, so it must be a named string that lives through the call.
    std::string file = Write(dir_, "deck.pptx", ThreeSlides());
    const Variant pres = Call(Get(app_, "Presentations"), "Open", {Variant::TextRef(&file), false, false, true});
    Put(Get(pres, "SlideShowSettings"), "AdvanceMode", Variant(1));
    Call(Get(pres, "SlideShowSettings"), "Run");
  }
  // Walked from app_ on each call, so it follows the new application when a test runs several
  // shows.
  Variant View() { return Get(Get(Get(app_, "ActivePresentation"), "SlideShowWindow"), "View"); }
  int Slide() { return Get(Get(View(), "Slide"), "SlideIndex").AsInteger(); }

  // Reads the whole log again on each call, and a log that does not exist gives an empty list. The
  // pid and scratch lines are not requests: they are kept in pid_ and scratch_ and left out. An
  // open line is cut to "open", since its path differs from run to run.
  std::vector<std::string> Log() {
    std::ifstream in(dir_.File("log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("pid ", 0) == 0) {
        pid_ = std::stoi(line.substr(4));
      } else if (line.rfind("scratch ", 0) == 0) {
        scratch_ = line.substr(8);
      } else {
        lines.push_back(line.rfind("open ", 0) == 0 ? "open" : line);
      }
    }
    return lines;
  }
  std::string LastRequest() {
    const std::vector<std::string> log = Log();
    return log.empty() ? "nothing" : log.back();
  }
  // Handles messages (the bridge's events are polled by a deadline) until `done`.
  bool PumpUntil(const std::function<bool()>& done, int ms = 3000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
      platform::Message m;
      while (msgq::PeekMessage(m)) msgq::DispatchMessage(m);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, for a condition that came true during the final sleep.
    return done();
  }
  bool BridgeGone() {
    // Called only to fill pid_ and scratch_. Signal 0 delivers nothing and just asks whether the
    // target exists, first the process group and then the process. The pid_ > 0 test must stay
    // first: kill with -1 addresses every process it may signal. A bridge that never logged its
    // pid does not count as gone.
    Log();
    // The bridge's scratch folder goes with it.
    return pid_ > 0 && ::kill(-pid_, 0) != 0 && ::kill(pid_, 0) != 0 && !scratch_.empty() &&
           !std::filesystem::exists(scratch_);
  }

  TempDir dir_;
  presentation::OfficeShowOptions options_;
  ComPtr<IDispatch> app_;
  ComPtr<RecordingSink> sink_;
  std::vector<std::string> heard_;
  std::string saved_display_;
  pid_t pid_ = -1;
  std::string scratch_;
};

TEST_F(OfficeApplication, EveryMoveIsShownBeforeTheReaderHearsIt) {
  RunShow();
  Call(View(), "Next");  // slide 2
  Call(View(), "Next");  // its first build
  Call(View(), "Next");  // its second build
  Call(View(), "Previous");  // back to its start
  Call(View(), "GotoSlide", {Variant(3)});
  Call(View(), "Exit");
  // In "goto 2 1" the first number is the slide and the second the clicks done on it. Previous,
  // after both builds, returns to goto 2 0 in one move instead of undoing one build, and is heard
  // as a slide change.
  EXPECT_EQ(heard_, (std::vector<std::string>{
                        "PresentationOpen after open",
                        "SlideShowBegin after show",
                        "SlideShowNextSlide after goto 1 0",
                        "SlideShowNextSlide after goto 2 0",
                        "SlideShowNextBuild after goto 2 1",
                        "SlideShowNextBuild after goto 2 2",
                        "SlideShowNextSlide after goto 2 0",
                        "SlideShowNextSlide after goto 3 0",
                        "SlideShowEnd after quit",
                    }));
  EXPECT_EQ(Log().front(), "start");
  EXPECT_TRUE(PumpUntil([&] { return BridgeGone(); })) << "the bridge is still running";
}

TEST_F(OfficeApplication, TheShowGoesOnWhereItStandsWhenTheScreenIsLost) {
  // The number after SlideShowDisplayLost is the reason: 1 without a screen, 2 without the bridge
  // or LibreOffice, 3 when the start fails, 4 when the bridge is lost during the show. In the
  // first four cases no request follows start, so each later event still reads "after start".
  struct Case {
    const char* mode;
    std::vector<std::string> heard;
  };
  // The reason comes after the event whose mirroring failed: a slide's
  // handling empties the reader's queue.
  const Case cases[] = {
      {"missing", {"PresentationOpen after start", "SlideShowDisplayLost 2 after start",
                   "SlideShowBegin after start", "SlideShowNextSlide after start",
                   "SlideShowNextSlide after start"}},
      {"nostart", {"PresentationOpen after start", "SlideShowDisplayLost 3 after start",
                   "SlideShowBegin after start", "SlideShowNextSlide after start",
                   "SlideShowNextSlide after start"}},
      {"noscreen", {"PresentationOpen after start", "SlideShowDisplayLost 1 after start",
                    "SlideShowBegin after start", "SlideShowNextSlide after start",
                    "SlideShowNextSlide after start"}},
      // A bridge that answers nonsense beyond the bounds is given up at once.
      {"flood", {"PresentationOpen after start", "SlideShowDisplayLost 3 after start",
                 "SlideShowBegin after start", "SlideShowNextSlide after start",
                 "SlideShowNextSlide after start"}},
      {"stall-goto", {"PresentationOpen after open", "SlideShowBegin after show",
                      "SlideShowNextSlide after goto 1 0", "SlideShowNextSlide after goto 2 0",
                      "SlideShowDisplayLost 4 after goto 2 0"}},
      {"die-goto", {"PresentationOpen after open", "SlideShowBegin after show",
                    "SlideShowNextSlide after goto 1 0", "SlideShowNextSlide after goto 2 0",
                    "SlideShowDisplayLost 4 after goto 2 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // All the rounds share one folder, so lines left from the last round could pass for this
    // one's. pid_ is cleared for the same reason.
    std::remove(dir_.File("log").c_str());
    heard_.clear();
    pid_ = -1;
    Mode(c.mode);
    RunShow();
    Call(View(), "Next");
    EXPECT_EQ(Slide(), 2);  // the reading goes on at the same slide
    EXPECT_EQ(heard_, c.heard);
    // Checked while the application is still alive: losing the screen must be enough to end the
    // bridge.
    EXPECT_TRUE(PumpUntil([&] { return BridgeGone(); })) << "the bridge is still running";
    app_.Reset();
  }
}

TEST_F(OfficeApplication, WithoutADisplayNothingIsStarted) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  RunShow();
  ASSERT_GE(heard_.size(), 2u);
  // "after nothing" means the log is empty, so no bridge got as far as writing to it.
  EXPECT_EQ(heard_[1], "SlideShowDisplayLost 1 after nothing");
  EXPECT_EQ(Slide(), 1);
  EXPECT_TRUE(Log().empty());
}

TEST_F(OfficeApplication, AMissingBridgeIsAMissingLibreOffice) {
  options_.bridge = dir_.File("no-such-bridge.py");
  RunShow();
  ASSERT_GE(heard_.size(), 2u);
  EXPECT_EQ(heard_[1], "SlideShowDisplayLost 2 after nothing");
}

TEST_F(OfficeApplication, AClickOnTheShowWindowMovesOurShow) {
  Mode("click");
  RunShow();
  // The click arrives through polling, so messages must be pumped before the slide changes. Our
  // show then sends its own goto 2 0, as for any other move.
  EXPECT_TRUE(PumpUntil([&] { return Slide() == 2; }));
  EXPECT_EQ(heard_.back(), "SlideShowNextSlide after goto 2 0");
}

TEST_F(OfficeApplication, TheShowEndedOnItsWindowEndsOurs) {
  Mode("ended");
  RunShow();
  EXPECT_TRUE(PumpUntil([&] { return !heard_.empty() && heard_.back().rfind("SlideShowEnd", 0) == 0; }));
  EXPECT_TRUE(PumpUntil([&] { return BridgeGone(); }));
}

TEST(OfficeJson, TopLevelScalarsAreRead) {
  using presentation::office::ParseJsonLine;
  const auto line = ParseJsonLine(
      R"({"ok": true, "slides": [{"a": [1, {"b": "}"}]}], "error": "n\u00e3o \"x\"\n", "slide": 12, "build": false})");
  EXPECT_TRUE(line.Truth("ok"));
  EXPECT_EQ(line.Text("error"), "n\xC3\xA3o \"x\"\n");
  EXPECT_EQ(line.Number("slide"), 12);
  EXPECT_FALSE(line.Truth("build"));
  EXPECT_FALSE(line.Has("slides"));
  // A broken line gives no members at all, not the part read before the error.
  for (const char* bad : {"", "[1]", "{\"a\": ", "{\"a\" 1}", "{\"a\": \"x}", "{\"a\": [[[[", "nonsense"}) {
    EXPECT_TRUE(ParseJsonLine(bad).members.empty()) << bad;
  }
  EXPECT_EQ(presentation::office::JsonText("a\"\\\x01"), "\"a\\\"\\\\\\u0001\"");
  // E9 is negative as a signed char, so this would catch a sign extension in the output.
  EXPECT_EQ(presentation::office::Hex("\xE9/"), "e92f");
}

}  // namespace
