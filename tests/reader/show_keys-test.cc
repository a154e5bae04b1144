// The reader's own keys during the show (A notes, S where, R again, F1 keys)
// and the cue of a slide with notes: what each queues and what is heard,
// driven by keys as the console delivers them.
#include <algorithm>
#include <string>
#include <vector>

#include "support/headless_console.h"
#include "automation/late_bound.h"
#include "console/console_backend.h"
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

using KeysTest = ShowReaderTest;

FixtureDeck ThreeSlides() {
  FixtureDeck deck;
  deck.slides = {
      {"slide1.xml", SlideXml(Title(2, "Vendas") + Body(3, {"Norte", "Sul"})), Paragraphs({"Lembrar o prazo", "", "Citar a fonte"})},
      {"slide2.xml", SlideXml(Body(3, {"Só texto"})), ""},
      {"slide3.xml", SlideXml(Title(2, "Reserva"), "show=\"0\""), Paragraphs({"Guardar"})},
  };
  return deck;
}

// A key pressed while a slide is being read: the line is cut, the notes come
// instead, and the slide's remaining lines are not read afterwards.
TEST_F(KeysTest, NotesAreReadAndTheSlidesReadingDoesNotResume) {
  Start(ThreeSlides());
  EXPECT_EQ(Queue(), (Lines{"SLD:", "COM:", "TIT:", "TXT:Vendas", "TXT:Norte", "TXT:Sul"}));
  for (int i = 0; i < 4; ++i) kelbris::ProcessNextItem();
  TypeLetter('a');
  PresentAll();
  const Lines trace = Trace();
  EXPECT_EQ(ItemsOf(trace), (Lines{"SLD:", "COM:", "TIT:", "TXT:Vendas", "ANO:Lembrar o prazo", "ANO:Citar a fonte"}));
  EXPECT_EQ(trace.back(), "speak Citar a fonte");
  EXPECT_EQ(Row(TxCrt::CursorRow() - 2), "Lembrar o prazo");
  // Idle on a slide without notes; capital A as well.
  automation::Call(View(), "Next");
  PresentAll();
  EXPECT_EQ(Idle('A'), (Lines{"INF:Sem anotações"}));
  // The next key moves on as usual.
  automation::Call(View(), "Previous");
  PresentAll();
  EXPECT_EQ(ItemsOf(Trace()), (Lines{"SLD:", "COM:", "TIT:", "TXT:Vendas", "TXT:Norte", "TXT:Sul"}));
}

// A key of the reader's pressed as the show ends: the end is heard all the same.
TEST_F(KeysTest, AKeyAtTheEndOfTheShowDoesNotLoseTheEnd) {
  Start(ThreeSlides());
  PresentAll();
  Trace();
  automation::Call(View(), "Exit");
  EXPECT_EQ(Queue(), (Lines{"FIM:"}));
  for (const std::uint8_t key : {'a', 's', 'r', 't'}) TxCrt::PushKey(key);
  PresentAll();
  EXPECT_EQ(ItemsOf(Trace()), (Lines{"FIM:"}));
  TxCrt::PushKey('s');
  EXPECT_FALSE(kelbris::AnswerIdleKeys());
}

TEST_F(KeysTest, WhereSaysTheNumberTheTitleAndTheNotes) {
  Start(ThreeSlides());
  PresentAll();
  const struct {
    int slide;
    Lines items;
  } cases[] = {
      {1, {"INF:Sláide 1 de 3", "INF:Vendas", "INF:com anotações"}},
      {2, {"INF:Sláide 2 de 3", "INF:sem título"}},
      {3, {"INF:Sláide 3 de 3", "INF:Reserva", "INF:oculto", "INF:com anotações"}},  // reached by its number
  };
  for (const auto& c : cases) {
    automation::Call(View(), "GotoSlide", {automation::Variant(c.slide)});
    PresentAll();
    EXPECT_EQ(Idle('s'), c.items) << c.slide;
  }
  EXPECT_EQ(Trace(), Lines{});
  TypeLetter('S');
  TxCrt::PumpMessages();
  kelbris::AnswerIdleKeys();
  PresentAll();
  const Lines trace = Trace();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "speak Sláide"), trace.end()) << ::testing::PrintToString(trace);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "speak Reserva"), trace.end()) << ::testing::PrintToString(trace);
}

// R reads the slide again as it arrived, with what its build steps revealed so
// far, and the show does not move: the next key reveals the next step.
TEST_F(KeysTest, RereadReadsTheSlideAndItsRevealedStepsWithoutMoving) {
  const std::string timing = presentation_test::Timing(
      "<p:bldP spid=\"3\" grpId=\"0\" build=\"p\"/>", {{3, 1, 1}, {3, 2, 2}});
  FixtureDeck deck;
  deck.slides = {
      {"slide1.xml", SlideXml(Title(2, "Etapas") + TextBox(3, {"Sempre", "Um", "Dois"}), "", timing), Paragraphs({"Notas"})},
  };
  for (const bool cue : {true, false}) {
    kelbris::State().Options.notes_cue = cue;
    Start(deck);
    PresentAll();
    const Lines cue_item = cue ? Lines{"COM:"} : Lines{};
    Lines arrival = cue_item;
    for (const char* item : {"TIT:", "TXT:Etapas", "TXT:Sempre"}) arrival.push_back(item);
    EXPECT_EQ(Idle('r'), arrival) << cue;
    automation::Call(View(), "Next");
    PresentAll();
    Lines again = arrival;
    again.push_back("BLD:Um");
    EXPECT_EQ(Idle('R'), again) << cue;
    automation::Call(View(), "Next");
    PresentAll();
    EXPECT_EQ(ItemsOf(Trace()), (Lines{"BLD:Dois"})) << cue;
    EXPECT_EQ(automation::Call(View(), "GetClickIndex").AsInteger(), 2);
    kelbris::QuitPowerPoint();
    kelbris::ResetReaderForTests();
  }
}

TEST_F(KeysTest, F1SpeaksAndShowsTheKeys) {
  Start(ThreeSlides());
  PresentAll();
  Trace();
  Type(console::VK_F1);
  TxCrt::PumpMessages();
  ASSERT_TRUE(kelbris::AnswerIdleKeys());
  Lines tec;
  for (int i = 0; i < kelbris::KeyHelpLineCount(); ++i) tec.push_back("TEC:" + std::to_string(i));
  EXPECT_EQ(Queue(), tec);
  PresentAll();
  const Lines trace = Trace();
  EXPECT_NE(std::find(trace.begin(), trace.end(), "speak á lê as anotações do sláide"), trace.end())
      << ::testing::PrintToString(trace);
  const Lines screen = Screen();
  for (const char* shown : {"A: anotações do slide", "T: lista dos títulos (setas, letras, Enter vai ao slide, Esc volta)",
                            "F1: esta lista de teclas"})
    EXPECT_NE(std::find(screen.begin(), screen.end(), platform::Utf8ToCp1252(shown)), screen.end()) << shown;
}

// A console whose keyboard reports key releases where the test says so (as
// the kitty keyboard protocol does), so that Braille input can be on.
class ReleasingConsole : public console::Backend {
 public:
  const char* Name() const override { return "releasing"; }
  bool SetKeyReleases(bool on) override { return on && releases; }
  bool releases = true;
};

class BrailleKeysTest : public ShowReaderTest {
 protected:
  void StartConsole() override {
    test_support::StartConsoleOn(&console_, dir_.c_str());
  }
  ReleasingConsole console_;
};

// With Braille input on, the letters are Braille dots (or come from chords):
// they only stop speech. F1 still answers. Where the terminal cannot report
// key releases the Braille mode is kept but the letters stay letters, and act.
TEST_F(BrailleKeysTest, LettersActOnlyWhileBrailleInputIsOff) {
  const struct {
    std::int32_t mode;
    bool releases;
    bool letters_act;
  } cases[] = {{0, true, true}, {1, true, false}, {2, true, false}, {1, false, true}};
  for (const auto& c : cases) {
    console_.releases = c.releases;
    TxCrt::SetBrailleMode(c.mode);
    const kelbris::ShowKey want[] = {kelbris::kNotesKey, kelbris::kWhereKey, kelbris::kRereadKey, kelbris::kTitlesKey};
    int i = 0;
    for (const std::uint8_t letter : {'a', 's', 'r', 't'}) {
      TxCrt::PushKey(letter);
      EXPECT_EQ(kelbris::TakeWaitingKeys(), c.letters_act ? want[i] : kelbris::kNoShowKey)
          << letter << " mode " << c.mode << " releases " << c.releases;
      ++i;
    }
    TxCrt::PushKey(0);
    TxCrt::PushKey(59);
    EXPECT_EQ(kelbris::TakeWaitingKeys(), kelbris::kHelpKey) << c.mode;
  }
  TxCrt::SetBrailleMode(0);
}

// The queue's bytes: the last key decides; a 0 alone (the reader's own stop
// key, pushed on a slide change) is no extended key's lead.
TEST_F(KeysTest, TheLastKeyWaitingDecides) {
  const struct {
    std::vector<std::uint8_t> bytes;
    kelbris::ShowKey key;
  } cases[] = {
      {{'a'}, kelbris::kNotesKey},       {{'A'}, kelbris::kNotesKey},
      {{'s'}, kelbris::kWhereKey},       {{'S'}, kelbris::kWhereKey},
      {{'r'}, kelbris::kRereadKey},      {{'t'}, kelbris::kTitlesKey},
      {{0, 59}, kelbris::kHelpKey},      {{0, 0, 59}, kelbris::kHelpKey},
      {{0}, kelbris::kNoShowKey},        {{0, 0}, kelbris::kNoShowKey},
      {{'a', 0}, kelbris::kNoShowKey},   // the slide changed after the key
      {{'s', 'x'}, kelbris::kNoShowKey}, {{'x', 's'}, kelbris::kWhereKey},
      {{0, 30}, kelbris::kNoShowKey},    // Alt+A
      {{1}, kelbris::kNoShowKey},        // Ctrl+A
      {{0, 94}, kelbris::kNoShowKey},    // Ctrl+F1
      {{';'}, kelbris::kNoShowKey},      // F1's code as a character
  };
  for (const auto& c : cases) {
    for (const std::uint8_t b : c.bytes) TxCrt::PushKey(b);
    EXPECT_EQ(kelbris::TakeWaitingKeys(), c.key) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(TxCrt::KeyQueueCount(), 0);
  }
}

// AVISOANOTACOES: SIM adds the cue right after the new-slide item of a slide
// with notes (blank notes are none); NAO gives exactly the old items.
TEST_F(KeysTest, TheNotesCueComesOnlyWithTheSetting) {
  FixtureDeck deck;
  deck.slides = {
      {"slide1.xml", SlideXml(Title(2, "Um")), Paragraphs({"Falar devagar"})},
      {"slide2.xml", SlideXml(Title(2, "Dois")), Paragraphs({" "})},
      {"slide3.xml", SlideXml(Title(2, "Três")), ""},
  };
  for (const bool cue : {true, false}) {
    kelbris::State().Options.notes_cue = cue;
    Start(deck);
    Lines first = {"SLD:", "TIT:", "TXT:Um"};
    if (cue) first.insert(first.begin() + 1, "COM:");
    EXPECT_EQ(Queue(), first) << cue;
    PresentAll();
    const Lines trace = Trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "tone anotacoes"), cue ? 1 : 0) << cue;
    for (const char* title : {"Dois", "Três"}) {
      kelbris::State().ItemQueue.clear();
      automation::Call(View(), "Next");
      EXPECT_EQ(Utf8(Queue()), (Lines{"SLD:", "TIT:", std::string("TXT:") + title})) << cue;
    }
    kelbris::QuitPowerPoint();
    kelbris::ResetReaderForTests();
  }
  // Its prompt, when recorded, in place of the tones.
  AddPrompt("PPANOT");
  Start(deck);
  Trace();
  PresentAll();
  const Lines trace = Trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "prompt PPANOT"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "tone anotacoes"), 0);
}

}  // namespace
}  // namespace reader_test
