// The reader against our presentation application: the items each show event
// queues, read through automation calls as the real program makes them.
#include <algorithm>
#include <filesystem>

#include "automation/class_registry.h"
#include "automation/error.h"
#include "automation/late_bound.h"
#include "console/input_event.h"
#include "console/txcrt_internal.h"
#include "platform/cp1252.h"
#include "presentation/application.h"
#include "reader/reader_fixture.h"
#include "support/deck_parts.h"

namespace reader_test {
namespace {

using namespace deck_parts;
using presentation_test::FixtureDeck;
using presentation_test::SlideXml;

class WalkTest : public ReaderTest {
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
  // Writes the deck, starts the application and its show; the items of the
  // first slide are then queued.
  void Start(const FixtureDeck& deck) {
    kelbris::State().PresentationFile = presentation_test::Write(decks_, "deck.pptx", deck);
    kelbris::StartPowerPoint();
  }
  automation::Variant View() {
    return automation::Get(
        automation::Get(automation::Get(kelbris::State().PowerPointApp, "ActivePresentation"), "SlideShowWindow"),
        "View");
  }
  // A show command through automation, with the queue emptied first.
  Lines After(const char* command) {
    kelbris::State().ItemQueue.clear();
    automation::Call(View(), command);
    return Queue();
  }
  static Lines Utf8(Lines items) {
    for (std::string& item : items) item = platform::Cp1252ToUtf8(item);
    return items;
  }
  presentation_test::TempDir decks_;
};

TEST_F(WalkTest, ASlideIsItsTitleThenEveryLineOfItsShapesInOrder) {
  FixtureDeck deck;
  deck.slides = {
      {"slide1.xml", SlideXml(Body(3, {"Norte", "Sul"}) + Title(2, "Vendas")), ""},
      {"slide2.xml", SlideXml(Body(3, {"a\tb", "um\vdois", "", "fim"}) + TextBox(4, {""})), ""},
      {"slide3.xml", SlideXml(Table(3, {{"Região", "2026"}}) + Picture(4, "Foto da equipe") + Picture(5, "")), ""},
  };
  Start(deck);
  EXPECT_EQ(Queue(), (Lines{"SLD:", "TIT:", "TXT:Vendas", "TXT:Norte", "TXT:Sul"}));
  EXPECT_EQ(After("Next"), (Lines{"SLD:", "TAB:", "TXT:ab", "TXT:um dois", "TXT:fim", "TXT:"}));
  EXPECT_EQ(Utf8(After("Next")), (Lines{"SLD:", "TXT:Região", "TXT:2026", "ALT:Foto da equipe"}));
  EXPECT_FALSE(kelbris::State().EndOfShow);
  EXPECT_EQ(After("Next"), (Lines{"FIM:"}));
  EXPECT_TRUE(kelbris::State().EndOfShow);
}

// A deck read only in part (here a group nested past the limit) is announced,
// written and spoken, before its first slide; a whole deck is not.
TEST_F(WalkTest, ADeckReadInPartIsAnnouncedBeforeItsFirstSlide) {
  std::string deep = TextBox(5, {"Fundo"});
  for (int i = 0; i < 40; ++i)
    deep = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"9\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
           deep + "</p:grpSp>";
  const std::string announcement = "A apresentação é grande demais; parte foi omitida";
  struct Case {
    std::string shapes;
    bool announced;
  } cases[] = {
      {Title(2, "Vendas"), false},  // first: the console keeps what was written
      {Title(2, "Vendas") + deep, true},
  };
  for (const Case& c : cases) {
    FixtureDeck deck;
    deck.slides = {{"slide1.xml", SlideXml(c.shapes), ""}};
    Start(deck);
    // The built-in voice says the semicolon as a pause between two phrases.
    std::string heard;
    for (const std::string& line : Heard()) heard += line + "\n";
    EXPECT_EQ(heard.find("speak A apresentação é grande demais\n") != std::string::npos &&
                  heard.find("parte foi omitida\n") != std::string::npos,
              c.announced)
        << heard;
    const Lines screen = Screen();
    const bool written = std::find(screen.begin(), screen.end(), platform::Utf8ToCp1252(announcement)) != screen.end();
    EXPECT_EQ(written, c.announced);
    EXPECT_EQ(Queue(), (Lines{"SLD:", "TIT:", "TXT:Vendas"}));
    kelbris::QuitPowerPoint();
    kelbris::ResetReaderForTests();
    // The new slide pushed a key (it silences speech): the next start begins quiet.
    while (TxCrt::KeyWaiting()) TxCrt::TakeKey();
  }
}

TEST_F(WalkTest, AnimatedTextsAreReadOnePerBuild) {
  FixtureDeck deck;
  deck.slides = {
      {"slide1.xml",
       SlideXml(Title(2, "Etapas") + TextBox(3, {"Alfa"}) + TextBox(4, {"Beta", "Gama"}), "",
                ParagraphBuilds({{3, 1}, {4, 2}})),
       ""},
      {"slide2.xml", SlideXml(Title(2, "Depois")), ""},
  };
  Start(deck);
  EXPECT_EQ(Queue(), (Lines{"SLD:", "TIT:", "TXT:Etapas"}));
  EXPECT_EQ(After("Next"), (Lines{"BLD:Alfa"}));
  EXPECT_EQ(After("Next"), (Lines{"BLD:Beta", "BLD:Gama"}));
  EXPECT_EQ(After("Next"), Lines{}) << "a third build has no text left";
  EXPECT_EQ(After("Next"), (Lines{"SLD:", "TIT:", "TXT:Depois"}));
  // Back to a slide whose builds had begun: its start again, builds from the first.
  EXPECT_EQ(After("Previous"), (Lines{"SLD:", "TIT:", "TXT:Etapas"}));
  EXPECT_EQ(After("Next"), (Lines{"BLD:Alfa"}));
}

TEST_F(WalkTest, ABuildOnASlideWithoutAnimatedTextsDropsWhatIsPending) {
  // The shape is built whole (no paragraph build): not an animated text.
  FixtureDeck deck;
  deck.slides = {{"slide1.xml",
                  SlideXml(Title(2, "Inteiro") + TextBox(3, {"Corpo"}), "",
                           presentation_test::Timing("", {{3, 0, 0}})),
                  ""}};
  Start(deck);
  EXPECT_EQ(Queue(), (Lines{"SLD:", "TIT:", "TXT:Inteiro", "TXT:Corpo"}));
  automation::Call(View(), "Next");
  EXPECT_EQ(Queue(), Lines{});
}

TEST_F(WalkTest, AShowWithEverySlideHiddenEndsAsItStarts) {
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Title(2, "Oculto"), "show=\"0\""), ""}};
  Start(deck);
  EXPECT_TRUE(kelbris::State().EndOfShow);
  EXPECT_EQ(Queue(), (Lines{"FIM:"}));
}

TEST_F(WalkTest, KeysPressedTogetherLeaveTheLastSlidesItems) {
  FixtureDeck deck;
  for (int i = 1; i <= 4; ++i)
    deck.slides.push_back({"slide" + std::to_string(i) + ".xml", SlideXml(Title(2, "S" + std::to_string(i))), ""});
  Start(deck);
  for (int i = 0; i < 3; ++i) {
    console::PostInputEvent(TxCrt::ConsoleWindow(),
                            console::InputEvent::Key(console::InputKind::KeyDown, console::VK_RIGHT, 0));
    console::PostInputEvent(TxCrt::ConsoleWindow(),
                            console::InputEvent::Key(console::InputKind::KeyUp, console::VK_RIGHT, 0));
  }
  TxCrt::PumpMessages();
  EXPECT_EQ(Queue(), (Lines{"SLD:", "TIT:", "TXT:S4"}));
  EXPECT_EQ(automation::Get(automation::Get(View(), "Slide"), "SlideIndex").AsInteger(), 4);
  // The show took the arrows: only the reader's own stop keys are waiting.
  while (TxCrt::KeyWaiting()) EXPECT_EQ(TxCrt::TakeKey(), 0);
}

TEST_F(WalkTest, AFileTheApplicationCannotOpenIsAnAutomationError) {
  kelbris::State().PresentationFile = decks_.File("falso.pptx");
  std::ofstream(kelbris::State().PresentationFile) << "não é um zip";
  try {
    kelbris::StartPowerPoint();
    FAIL() << "opened";
  } catch (const automation::AutomationError& e) {
    EXPECT_EQ(platform::Cp1252ToUtf8(e.what()), "formato não suportado");
  }
}

}  // namespace
}  // namespace reader_test
