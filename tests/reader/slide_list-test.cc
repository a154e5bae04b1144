// The talking list of the slides' titles: what it says as the keys move
// through it, where Enter goes, and that the show's own keys wait meanwhile.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "support/headless_console.h"
#include "console/console_backend.h"
#include "reader/reader_fixture.h"
#include "support/deck_parts.h"

namespace reader_test {
namespace {

using namespace deck_parts;
using presentation_test::FixtureDeck;
using presentation_test::SlideXml;

// A console with no screen whose keys come one at a time, each when the
// console would otherwise wait for a key, so that what is said between them
// is heard whole.
class OneKeyAtATime : public console::Backend {
 public:
  const char* Name() const override { return "one-key-at-a-time"; }
  void Open(std::uint32_t window) override { window_ = window; }
  bool InputExhausted() override {
    if (keys.empty()) {
      // The list wanted more keys than the test gave: Esc closes it.
      ran_out = true;
      Post({console::VK_ESCAPE, 27});
      return true;
    }
    Post(keys.front());
    keys.pop_front();
    return true;
  }
  std::deque<std::pair<std::uint16_t, std::uint8_t>> keys;
  bool ran_out = false;

 private:
  void Post(std::pair<std::uint16_t, std::uint8_t> key) {
    console::PostInputEvent(window_, console::InputEvent::Key(console::InputKind::KeyDown, key.first, 0));
    if (key.second != 0) console::PostInputEvent(window_, console::InputEvent::Character(key.second, 0));
    console::PostInputEvent(window_, console::InputEvent::Key(console::InputKind::KeyUp, key.first, 0));
  }
  std::uint32_t window_ = 0;
};

class SlideListTest : public ShowReaderTest {
 protected:
  void StartConsole() override {
    test_support::StartConsoleOn(&keys_, dir_.c_str());
  }
  void TearDown() override {
    EXPECT_FALSE(keys_.ran_out) << "the list wanted more keys than the test gave";
    ShowReaderTest::TearDown();
  }
  // The list with these keys; what was spoken, beeped and clicked meanwhile.
  Lines List(const std::vector<std::pair<std::uint16_t, std::uint8_t>>& keys) {
    PresentAll();
    Trace();
    keys_.keys.assign(keys.begin(), keys.end());
    kelbris::ShowSlideList();
    Lines heard;
    for (const std::string& line : Trace())
      if (line.rfind("item ", 0) != 0 && line.rfind("walk", 0) != 0) heard.push_back(line);
    return heard;
  }
  int SlideIndex() { return automation::Get(automation::Get(View(), "Slide"), "SlideIndex").AsInteger(); }

  OneKeyAtATime keys_;
};

constexpr std::pair<std::uint16_t, std::uint8_t> kDown{console::VK_DOWN, 0}, kUp{console::VK_UP, 0},
    kHome{console::VK_HOME, 0}, kEnd{console::VK_END, 0}, kEnter{console::VK_RETURN, 13},
    kEsc{console::VK_ESCAPE, 27}, kRight{console::VK_RIGHT, 0}, kLeft{console::VK_LEFT, 0},
    kPageDown{console::VK_NEXT, 0};
constexpr std::pair<std::uint16_t, std::uint8_t> Letter(char c) {
  return {static_cast<std::uint16_t>(c - 'a' + 'A'), static_cast<std::uint8_t>(c)};
}

FixtureDeck FiveSlides() {
  FixtureDeck deck;
  deck.slides = {
      {"slide1.xml", SlideXml(Title(2, "Vendas") + Body(3, {"Norte"})), ""},
      {"slide2.xml", SlideXml(Picture(3, "Foto")), ""},
      {"slide3.xml", SlideXml(Title(2, "Metas"), "show=\"0\""), ""},
      {"slide4.xml", SlideXml(Title(2, "Ásia")), ""},
      {"slide5.xml", SlideXml(Title(2, "Vendas de\vmarço")), ""},
  };
  return deck;
}

TEST_F(SlideListTest, ArrowsReadTheTitlesAndEnterGoesToTheSlide) {
  Start(FiveSlides());
  PresentAll();
  const Lines screen = Screen();
  EXPECT_EQ(List({kDown, kDown, kEnter}), (Lines{"speak Lista dos sláides", "speak Vendas", "speak Sláide",
                                                 "number dois", "speak Metas", "speak oculto"}));
  // The arrows did not move the show; Enter went to the hidden slide.
  EXPECT_EQ(SlideIndex(), 3);
  EXPECT_EQ(Utf8(Queue()), (Lines{"SLD:", "TIT:", "TXT:Metas"}));
  EXPECT_TRUE(automation::Get(View(), "AcceleratorsEnabled").AsBool()) << "the show has its keys again";
  EXPECT_EQ(Screen(), screen) << "the box is gone";
}

TEST_F(SlideListTest, EscReturnsToTheShowWhereItWas) {
  Start(FiveSlides());
  automation::Call(View(), "Next");  // slide 2 (the hidden one is passed over later)
  EXPECT_EQ(List({kUp, kEsc}), (Lines{"speak Lista dos sláides", "speak Sláide", "number dois", "speak Vendas", "click"}));
  EXPECT_EQ(SlideIndex(), 2);
  EXPECT_TRUE(Queue().empty());
}

// The edges beep and stay; Home, End and Page Down jump; Right spells the
// name, Left says the slide's number.
TEST_F(SlideListTest, EdgesBeepAndTheSideArrowsSpellAndCount) {
  Start(FiveSlides());
  const Lines heard = List({kUp, kEnd, kDown, kLeft, kHome, kPageDown, kRight, kEsc});
  Lines want = {"speak Lista dos sláides", "speak Vendas", "beep",  // Up on the first
                "speak Vendas de março",                            // End: a line break is a blank
                "beep",                                             // Down on the last
                "speak Sláide", "number cinco", "speak  de", "number cinco",  // Left
                "speak Vendas",                                      // Home
                "speak Vendas de março"};                           // Page Down stops at the last
  for (const char c : std::string("Vendas de mar\xE7o"))             // Right spells it
    want.push_back("char " + std::to_string(static_cast<std::uint8_t>(c)));
  want.push_back("click");  // Esc
  EXPECT_EQ(heard, want);
  EXPECT_EQ(SlideIndex(), 1);
}

// A letter goes to the next title starting with it, round the list, accents and
// case aside; a letter no title starts with beeps.
TEST_F(SlideListTest, LettersGoToTheNextTitleStartingWithThem) {
  Start(FiveSlides());
  EXPECT_EQ(List({Letter('v'), Letter('v'), Letter('a'), Letter('z'), Letter('s'), kEnter}),
            (Lines{"speak Lista dos sláides", "speak Vendas", "speak Vendas de março", "speak Vendas", "speak Ásia",
                   "beep", "speak Sláide", "number dois"}));
  EXPECT_EQ(SlideIndex(), 2);
}

// A deck of a thousand slides without titles: each is named by its number,
// and the list reaches its end at once.
TEST_F(SlideListTest, AThousandSlidesWithoutTitlesAreNamedByNumber) {
  FixtureDeck deck;
  for (int i = 1; i <= 1000; ++i)
    deck.slides.push_back({"slide" + std::to_string(i) + ".xml", SlideXml(Body(3, {"Linha"})), ""});
  Start(deck);
  EXPECT_EQ(List({kEnd, kUp, kEnter}),
            (Lines{"speak Lista dos sláides", "speak Sláide", "number um", "speak Sláide", "number mil", "speak Sláide",
                   "number novecentos e noventa e nove"}));
  EXPECT_EQ(SlideIndex(), 999);
}

}  // namespace
}  // namespace reader_test
