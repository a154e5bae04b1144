// The slide show through the application's object model and events: moves by
// calls and keys, builds, hidden slides, automatic advance on the queue's test
// clock, end and loop, and commands that wait while a sink call runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_queue.h"
#include "presentation/application.h"
#include "presentation/deck_fixture.h"
#include "presentation/fake_sink.h"
#include "presentation/presentation.h"

namespace {

using namespace presentation_test;
namespace msgq = platform::msgq;

constexpr platform::HWND kWindow = 7;

std::vector<platform::Message> g_console;  // what reached the console's window
std::intptr_t ConsoleProc(const platform::Message& msg) {
  g_console.push_back(msg);
  return 0;
}

// Slide 1 builds its two paragraphs in two clicks; slide 2 is hidden; slide 3
// advances after 3 s; slide 4 is plain.
FixtureDeck FourSlides() {
  const std::string body = "<a:p>" + TextRun("um") + "</a:p><a:p>" + TextRun("dois") + "</a:p>";
  FixtureDeck deck;
  deck.slides = {
      {"slide1.xml", SlideXml(Sp(3, "Body", "", body), "",
                              Timing("<p:bldP spid=\"3\" grpId=\"0\" build=\"p\"/>", {{3, 0, 0}, {3, 1, 1}})), ""},
      {"slide2.xml", SlideXml(Sp(2, "b"), "show=\"0\""), ""},
      {"slide3.xml", SlideXml(Sp(2, "c"), "", "<p:transition advTm=\"3000\"/>"), ""},
      {"slide4.xml", SlideXml(Sp(2, "d")), ""},
  };
  return deck;
}

class Show : public ::testing::Test {
 protected:
  void SetUp() override {
    msgq::ResetForTests();
    msgq::SetMainWindow(kWindow, &ConsoleProc);
    g_console.clear();
    platform::UseManualMonotonicClock(1000);
    live_before_ = LiveObjectCount();
    app_ = presentation::CreatePresentationApplication();
    const EventInterface events = EventInterfaceOf(app_.Get());
    sink_ = MakeObject<RecordingSink>(events.iid);
    ASSERT_NE(Advise(app_.Get(), events.iid, sink_.Get()), 0u);
    sink_->on_event = [this](DISPID id, const Variant& arg) {
      trace_.push_back(Describe(id, arg));
      if (during_) during_(id);
    };
  }
  void TearDown() override {
    during_ = nullptr;
    Call(app_, "Quit");
    sink_->on_event = nullptr;
    app_.Reset();
    sink_.Reset();
    EXPECT_EQ(LiveObjectCount(), live_before_) << "objects left alive";
    msgq::ResetForTests();
    platform::UseRealMonotonicClock();
  }

  void Open(const FixtureDeck& deck) {
    name_ = Write(dir_, "show.pptx", deck);
    Call(Get(app_, "Presentations"), "Open", {Variant::TextRef(&name_), false, false, true});
    trace_.clear();
  }
  void Run() { Call(Get(Call(Get(app_, "Presentations"), "Item", {1}), "SlideShowSettings"), "Run"); }
  // The view as a reader reaches it.
  Variant View() { return Get(Get(Get(app_, "ActivePresentation"), "SlideShowWindow"), "View"); }
  void Do(const char* command) { Call(View(), command); }

  // What a reader's walk sees when the event comes: the slide and its build step.
  std::string Describe(DISPID id, const Variant& arg) {
    switch (id) {
      case presentation::kEventSlideShowBegin: return "begin";
      case presentation::kEventSlideShowEnd: return "end";
      case presentation::kEventPresentationOpen: return "open";
      case presentation::kEventPresentationClose: return "close";
      case presentation::kEventSlideShowNoSuchSlide:
        return "no slide " + std::to_string(arg.AsInteger()) + " (on " +
               std::to_string(Get(Get(View(), "Slide"), "SlideIndex").AsInteger()) + ")";
      case presentation::kEventSlideShowNextSlide:
        return "slide " + std::to_string(Get(Get(View(), "Slide"), "SlideIndex").AsInteger());
      case presentation::kEventSlideShowNextBuild:
        // The event's own argument is the show window.
        return "build " + std::to_string(Get(Get(Get(arg, "View"), "Slide"), "SlideIndex").AsInteger()) +
               "." + std::to_string(Call(Get(arg, "View"), "GetClickIndex").AsInteger());
    }
    return "other";
  }
  std::vector<std::string> Take() { return std::exchange(trace_, {}); }

  void Key(std::uintptr_t vk, std::uint8_t ch = 0) {
    msgq::DispatchMessage({kWindow, platform::WM_KEYDOWN, vk, 0});
    if (ch != 0) msgq::DispatchMessage({kWindow, platform::WM_CHAR, ch, 0});
    msgq::DispatchMessage({kWindow, platform::WM_KEYUP, vk, 0});
  }
  void Pump() {
    platform::Message m;
    while (msgq::PeekMessage(m)) msgq::DispatchMessage(m);
  }

  using Trace = std::vector<std::string>;
  TempDir dir_;
  std::string name_;
  ComPtr<IDispatch> app_;
  ComPtr<RecordingSink> sink_;
  Trace trace_;
  std::function<void(DISPID)> during_;
  std::size_t live_before_ = 0;
};

TEST_F(Show, MovesByCalls) {
  Open(FourSlides());
  Run();
  EXPECT_EQ(Take(), (Trace{"begin", "slide 1"}));
  struct Step {
    const char* command;
    Trace events;
  } steps[] = {
      {"Next", {"build 1.1"}},
      {"Previous", {"slide 1"}},  // builds begun: back to the slide's start
      {"Next", {"build 1.1"}},
      {"Next", {"build 1.2"}},
      {"Next", {"slide 3"}},      // the hidden slide 2 skipped
      {"Previous", {"slide 1"}},  // the previous visible slide, at its start
      {"Next", {"build 1.1"}},
      {"Last", {"slide 4"}},
      {"First", {"slide 1"}},
      {"Previous", {}},           // nothing before the first slide
      {"Exit", {"end"}},
  };
  for (const Step& s : steps) {
    Do(s.command);
    EXPECT_EQ(Take(), s.events) << s.command;
  }
  EXPECT_THROW(View(), AutomationError);  // no show window after the end
}

TEST_F(Show, GotoSlideReachesHiddenSlidesAndRefusesOthers) {
  Open(FourSlides());
  Run();
  Take();
  Call(View(), "GotoSlide", {2});
  EXPECT_EQ(Take(), (Trace{"slide 2"}));
  Do("Next");
  EXPECT_EQ(Take(), (Trace{"slide 3"}));
  EXPECT_THROW(Call(View(), "GotoSlide", {5}), AutomationError);
  EXPECT_THROW(Call(View(), "GotoSlide", {0}), AutomationError);
  EXPECT_TRUE(Take().empty());
}

TEST_F(Show, EndAfterTheLastSlideOrLoop) {
  Open(FourSlides());
  Run();
  Call(View(), "GotoSlide", {4});
  Take();
  const Variant held = View();  // a view kept past the end
  Do("Next");
  EXPECT_EQ(Take(), (Trace{"end"}));
  EXPECT_THROW(Call(held, "Next"), AutomationError);

  Put(Get(Call(Get(app_, "Presentations"), "Item", {1}), "SlideShowSettings"), "LoopUntilStopped", true);
  Run();
  Call(View(), "GotoSlide", {4});
  Take();
  Do("Next");
  EXPECT_EQ(Take(), (Trace{"slide 1"}));
}

TEST_F(Show, NoVisibleSlideEndsInsideRun) {
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "a"), "show=\"0\""), ""}};
  Open(deck);
  Run();
  EXPECT_EQ(Take(), (Trace{"begin", "end"}));
  Key(32, ' ');
  EXPECT_EQ(g_console.size(), 3u) << "keys reach the console after the show";
}

TEST_F(Show, AutomaticAdvanceAfterTheSlideTime) {
  Open(FourSlides());
  Run();
  Call(View(), "GotoSlide", {3});
  Take();
  platform::AdvanceMs(2999);
  Pump();
  EXPECT_TRUE(Take().empty());
  platform::AdvanceMs(1);
  Pump();
  EXPECT_EQ(Take(), (Trace{"slide 4"}));
  platform::AdvanceMs(100000);
  Pump();
  EXPECT_TRUE(Take().empty()) << "slide 4 has no advance time";

  // Going back restarts the time.
  Call(View(), "GotoSlide", {3});
  platform::AdvanceMs(2000);
  Call(View(), "GotoSlide", {3});
  platform::AdvanceMs(2000);
  Pump();
  EXPECT_EQ(Take(), (Trace{"slide 3", "slide 3"}));
}

TEST_F(Show, AutomaticAdvanceStepsThroughTheBuildsThenTheSlide) {
  FixtureDeck deck = FourSlides();
  deck.slides[0].xml = SlideXml(Sp(3, "Body", "", "<a:p>" + TextRun("um") + "</a:p><a:p>" + TextRun("dois") + "</a:p>"), "",
                                "<p:transition advTm=\"1000\"/>" +
                                    Timing("<p:bldP spid=\"3\" grpId=\"0\" build=\"p\"/>", {{3, 0, 0}, {3, 1, 1}}));
  Open(deck);
  Run();
  platform::AdvanceMs(999);
  Pump();
  EXPECT_EQ(Take(), (Trace{"begin", "slide 1"}));
  platform::AdvanceMs(1);
  Pump();
  EXPECT_EQ(Take(), (Trace{"build 1.1"}));
  // A click restarts the time: the slide's time counts from its last step.
  platform::AdvanceMs(500);
  Do("Next");
  EXPECT_EQ(Take(), (Trace{"build 1.2"}));
  platform::AdvanceMs(999);
  Pump();
  EXPECT_TRUE(Take().empty());
  platform::AdvanceMs(1);
  Pump();
  EXPECT_EQ(Take(), (Trace{"slide 3"}));
}

TEST_F(Show, AnAdvanceThatWaitsForReadingTakesTheLaterOfTimeAndReading) {
  Open(FourSlides());
  const Variant settings = Get(Call(Get(app_, "Presentations"), "Item", {1}), "SlideShowSettings");
  EXPECT_EQ(Get(settings, "WaitForReading").AsInteger(), 0);
  Put(settings, "WaitForReading", true);
  EXPECT_EQ(Get(settings, "WaitForReading").AsInteger(), -1);
  Run();
  Call(View(), "GotoSlide", {3});
  Take();
  // The time passes first: the advance waits for the reading's end.
  platform::AdvanceMs(10000);
  Pump();
  EXPECT_TRUE(Take().empty());
  Do("ReadingEnded");
  EXPECT_EQ(Take(), (Trace{"slide 4"}));

  // The reading ends first: the advance comes with the time.
  Call(View(), "GotoSlide", {3});
  Take();
  Do("ReadingEnded");
  Do("ReadingEnded");  // said twice: one advance
  platform::AdvanceMs(2999);
  Pump();
  EXPECT_TRUE(Take().empty());
  platform::AdvanceMs(1);
  Pump();
  EXPECT_EQ(Take(), (Trace{"slide 4"}));

  // A reading ended on one step does not count for the next: a key moved on.
  Call(View(), "GotoSlide", {3});
  Do("ReadingEnded");
  Do("Previous");  // slide 1
  Call(View(), "GotoSlide", {3});
  Take();
  platform::AdvanceMs(5000);
  Pump();
  EXPECT_TRUE(Take().empty());
  // Keys still move at once, and the held advance is dropped with the step.
  Do("Next");
  EXPECT_EQ(Take(), (Trace{"slide 4"}));
  Do("ReadingEnded");
  platform::AdvanceMs(100000);
  Pump();
  EXPECT_TRUE(Take().empty()) << "slide 4 has no advance time";
}

TEST_F(Show, ALoopingShowSaysItsFirstSlideWasEnteredByRestarting) {
  Open(FourSlides());
  Put(Get(Call(Get(app_, "Presentations"), "Item", {1}), "SlideShowSettings"), "LoopUntilStopped", true);
  Run();
  std::vector<bool> restarted;
  during_ = [&](DISPID id) {
    if (id == presentation::kEventSlideShowNextSlide) restarted.push_back(Get(View(), "Restarted").AsBool());
  };
  Call(View(), "GotoSlide", {4});
  Do("Next");   // wraps
  Do("Last");
  Do("First");  // not a wrap
  Do("Next");
  Do("Next");
  Do("Next");   // slide 3
  Do("Next");   // slide 4
  Do("Next");   // wraps again
  EXPECT_EQ(restarted, (std::vector<bool>{false, true, false, false, false, false, true}));
  EXPECT_TRUE(Get(View(), "Restarted").AsBool());
  Do("Next");
  EXPECT_TRUE(Get(View(), "Restarted").AsBool()) << "a build step stays on the slide the loop came back to";
  Do("Previous");
  EXPECT_FALSE(Get(View(), "Restarted").AsBool()) << "entered again by a key";
}

TEST_F(Show, ManualAdvanceIgnoresTimes) {
  Open(FourSlides());
  Put(Get(Call(Get(app_, "Presentations"), "Item", {1}), "SlideShowSettings"), "AdvanceMode", 1);
  Run();
  Call(View(), "GotoSlide", {3});
  Take();
  platform::AdvanceMs(10000);
  Pump();
  EXPECT_TRUE(Take().empty());
}

TEST_F(Show, KeysMoveTheShowAndOthersReachTheConsole) {
  Open(FourSlides());
  Run();
  Take();
  struct Press {
    std::uintptr_t vk;
    std::uint8_t ch;
    Trace events;
  } presses[] = {
      {32, ' ', {"build 1.1"}},   // Space
      {8, 8, {"slide 1"}},        // Backspace
      {'N', 'n', {"build 1.1"}},
      {39, 0, {"build 1.2"}},     // Right
      {40, 0, {"slide 3"}},       // Down
      {38, 0, {"slide 1"}},       // Up
      {34, 0, {"build 1.1"}},     // Page Down
      {33, 0, {"slide 1"}},       // Page Up
      {35, 0, {"slide 4"}},       // End
      {37, 0, {"slide 3"}},       // Left
      {'P', 'p', {"slide 1"}},
      {13, 13, {"build 1.1"}},    // Enter
      {36, 0, {"slide 1"}},       // Home
      {'3', '3', {}},             // digits wait for Enter
      {13, 13, {"slide 3"}},
      {'2', '2', {}},
      {'X', 'x', {}},             // another key forgets the digits
      {13, 13, {"slide 4"}},
      {27, 27, {"end"}},          // Esc
  };
  for (const Press& p : presses) {
    Key(p.vk, p.ch);
    EXPECT_EQ(Take(), p.events) << "key " << p.vk;
  }
  // Only X reached the console; the show's keys and their characters did not.
  ASSERT_EQ(g_console.size(), 3u);
  EXPECT_EQ(g_console[0].wParam, static_cast<std::uintptr_t>('X'));
  EXPECT_EQ(g_console[1].message, platform::WM_CHAR);
  // After the end every key reaches the console.
  g_console.clear();
  Key(32, ' ');
  EXPECT_EQ(g_console.size(), 3u);
}

// With AcceleratorsEnabled off every key reaches the console and the show stays
// (a reader's own list takes the arrows and Enter); on again, the show takes
// its keys as before.
TEST_F(Show, KeysOffLetEveryKeyReachTheConsole) {
  Open(FourSlides());
  Run();
  Take();
  EXPECT_TRUE(Get(View(), "AcceleratorsEnabled").AsBool()) << "on from the start";
  Put(View(), "AcceleratorsEnabled", Variant(false));
  EXPECT_FALSE(Get(View(), "AcceleratorsEnabled").AsBool());
  const struct {
    std::uintptr_t vk;
    std::uint8_t ch;
  } keys[] = {{40, 0}, {39, 0}, {13, 13}, {'3', '3'}, {'N', 'n'}, {27, 27}, {32, ' '}};
  for (const auto& k : keys) {
    g_console.clear();
    Key(k.vk, k.ch);
    EXPECT_TRUE(Take().empty()) << "key " << k.vk;
    EXPECT_EQ(g_console.size(), k.ch != 0 ? 3u : 2u) << "key " << k.vk;
  }
  EXPECT_EQ(Get(Get(View(), "Slide"), "SlideIndex").AsInteger(), 1);
  Put(View(), "AcceleratorsEnabled", Variant(true));
  g_console.clear();
  Key(40);  // Down
  EXPECT_EQ(Take(), (Trace{"build 1.1"})) << "digits typed while off are forgotten";
  EXPECT_TRUE(g_console.empty());
}

// A number typed with Enter that names no slide: the show stays where it is and
// says so with its own event, carrying the number typed.
TEST_F(Show, ASlideNumberThatNamesNoSlideIsAnEventAndTheShowStays) {
  Open(FourSlides());
  Run();
  Take();
  Key(35);  // End: slide 4
  Take();
  const struct {
    std::string digits;
    Trace events;
  } cases[] = {
      {"99", {"no slide 99 (on 4)"}},
      {"5", {"no slide 5 (on 4)"}},
      {"0", {"no slide 0 (on 4)"}},
      {"000002", {"slide 2"}},
      {"9999999", {"no slide 999999 (on 2)"}},  // six digits are kept
  };
  for (const auto& c : cases) {
    for (char d : c.digits) Key(static_cast<std::uintptr_t>(d), static_cast<std::uint8_t>(d));
    Key(13, 13);
    EXPECT_EQ(Take(), c.events) << c.digits;
  }
  // The automation call refuses a number outside the slides, with no event.
  EXPECT_THROW(Call(View(), "GotoSlide", {9}), AutomationError);
  EXPECT_TRUE(Take().empty());
}

TEST_F(Show, KeysWithCtrlOrAltReachTheConsole) {
  Open(FourSlides());
  Run();
  Take();
  msgq::DispatchMessage({kWindow, platform::WM_KEYDOWN, 'N', platform::KEYMOD_CTRL});
  msgq::DispatchMessage({kWindow, platform::WM_SYSKEYDOWN, 'N', platform::KEYMOD_ALT});
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(g_console.size(), 2u);
}

// Two next commands come while the first slide's sink call still runs (it pumps,
// as a reader's slide handler does): each waits its turn, and every walk reads
// the slide its own event is about.
TEST_F(Show, CommandsWaitWhileASinkCallRuns) {
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "a")), ""},
                 {"slide2.xml", SlideXml(Sp(2, "b")), ""},
                 {"slide3.xml", SlideXml(Sp(2, "c")), ""}};
  Open(deck);
  bool first = true;
  during_ = [&](DISPID id) {
    if (id != presentation::kEventSlideShowNextSlide || !first) return;
    first = false;
    msgq::PostMessage(kWindow, platform::WM_KEYDOWN, 32, 0);  // a key typed ahead
    Pump();
    Call(View(), "Next");  // and a call
    // Still the first slide for this walk.
    EXPECT_EQ(Get(Get(View(), "Slide"), "SlideIndex").AsInteger(), 1);
  };
  Run();
  EXPECT_EQ(Take(), (Trace{"begin", "slide 1", "slide 2", "slide 3"}));
}

TEST_F(Show, ASinkFailureDoesNotStopTheOtherSinks) {
  Open(FourSlides());
  const EventInterface events = EventInterfaceOf(app_.Get());
  auto failing = MakeObject<RecordingSink>(events.iid);
  failing->answer = E_FAIL;
  // Advised after the recording sink.
  ASSERT_NE(Advise(app_.Get(), events.iid, failing.Get()), 0u);
  Run();
  Do("Next");
  EXPECT_EQ(Take(), (Trace{"begin", "slide 1", "build 1.1"}));
  EXPECT_EQ(failing->calls, 3);
}

TEST_F(Show, AnEndRequestedDuringASinkCallComesAfterIt) {
  Open(FourSlides());
  during_ = [&](DISPID id) {
    if (id == presentation::kEventSlideShowNextSlide) {
      Key(27, 27);
      Key(32, ' ');  // dropped: the show has ended by its turn
    }
  };
  Run();
  EXPECT_EQ(Take(), (Trace{"begin", "slide 1", "end"}));
  EXPECT_TRUE(g_console.empty());
}

// A real deck from its first slide to the end by Next alone: every visible slide
// once, in order, after its build steps; hidden slides never.
TEST_F(Show, RealDeckFromStartToEnd) {
  const std::string file = std::string(KELBRIS_TEST_DATA_DIR) + "/decks/2411-Performance_Up.pptx";
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  const presentation::Presentation deck = presentation::OpenPresentation(file);
  Trace expected = {"begin"};
  for (const presentation::Slide& slide : deck.slides) {
    if (slide.hidden) continue;
    expected.push_back("slide " + std::to_string(slide.index));
    for (int k = 1; k <= slide.click_steps; ++k) {
      expected.push_back("build " + std::to_string(slide.index) + "." + std::to_string(k));
    }
  }
  expected.push_back("end");
  std::string name = file;
  Call(Get(app_, "Presentations"), "Open", {Variant::TextRef(&name), false, false, true});
  trace_.clear();
  Run();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    try {
      Do("Next");
    } catch (const AutomationError&) {
      break;  // the show has ended: no show window
    }
  }
  EXPECT_EQ(Take(), expected);
}

}  // namespace
