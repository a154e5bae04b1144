// What the reader says about the file and the show besides the slides, with
// AVISOS=SIM, and that it says none of it with AVISOS=NAO: a damaged file read
// in part, a conversion under way, a slide number that names no slide, a show
// with no visible slide.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "automation/class_registry.h"
#include "automation/late_bound.h"
#include "console/input_event.h"
#include "console/txcrt_internal.h"
#include "platform/cp1252.h"
#include "presentation/application.h"
#include "presentation/legacy.h"
#include "reader/reader_fixture.h"
#include "support/deck_parts.h"

namespace reader_test {
namespace {

using namespace deck_parts;
using presentation_test::FixtureDeck;
using presentation_test::SlideXml;

class NoticeTest : public ApplicationReaderTest {
 protected:
  // Starts the show of `file` with AVISOS as given; what was heard meanwhile
  // (pauses left out) is returned as one text, a line each.
  std::string Start(const std::string& file, bool notices) {
    kelbris::ResetReaderForTests();
    while (TxCrt::KeyWaiting()) TxCrt::TakeKey();
    Heard();
    kelbris::State().Options.notices = notices;
    kelbris::State().PresentationFile = file;
    kelbris::StartPowerPoint();
    std::string heard;
    for (const std::string& line : Heard())
      if (line.rfind("pause", 0) != 0) heard += line + "\n";  // the trace is UTF-8
    return heard;
  }
  static bool Written(const std::string& utf8) {
    const Lines screen = Screen();
    return std::find(screen.begin(), screen.end(), platform::Utf8ToCp1252(utf8)) != screen.end();
  }
  // The queued items in UTF-8.
  static Lines QueuedUtf8() {
    Lines lines;
    for (const std::string& item : Queue()) lines.push_back(platform::Cp1252ToUtf8(item));
    return lines;
  }
  // The slides shown through LibreOffice, here the stand-in bridge (its mode in
  // FAKE_BRIDGE_MODE); DISPLAY is kept to be put back.
  void UseStandInBridge() {
    presentation::OfficeShowOptions options;
    options.bridge = std::string(KELBRIS_SOURCE_DIR) + "/tests/presentation/fake_office_bridge.py";
    options.answer_timeout_ms = 2000;
    presentation::RegisterOfficeApplication(options);
    const char* display = std::getenv("DISPLAY");
    saved_display_ = display != nullptr ? display : "";
    ::setenv("FAKE_BRIDGE_LOG", decks_.File("bridge.log").c_str(), 1);
  }
  void LeaveStandInBridge() {
    ::unsetenv("FAKE_BRIDGE_MODE");
    if (saved_display_.empty()) ::unsetenv("DISPLAY");
    else ::setenv("DISPLAY", saved_display_.c_str(), 1);
    presentation::RegisterPresentationApplication();
  }
  std::string saved_display_;
  static FixtureDeck TwoSlides() {
    FixtureDeck deck;
    deck.slides = {{"slide1.xml", SlideXml(Title(2, "Um")), ""}, {"slide2.xml", SlideXml(Title(2, "Dois")), ""}};
    return deck;
  }
  void Key(int code) {
    const auto vk = static_cast<std::uint16_t>(code);
    console::PostInputEvent(TxCrt::ConsoleWindow(), console::InputEvent::Key(console::InputKind::KeyDown, vk, 0));
    console::PostInputEvent(TxCrt::ConsoleWindow(), console::InputEvent::Key(console::InputKind::KeyUp, vk, 0));
  }
  presentation_test::TempDir decks_;
};

// A zip cut before its central directory is read as far as it goes: announced
// before the first slide, whose items are those of the whole file.
TEST_F(NoticeTest, ADamagedFileIsAnnouncedBeforeItsFirstSlide) {
  const std::string whole = presentation_test::Write(decks_, "inteiro.pptx", TwoSlides());
  std::string bytes;
  {
    std::ifstream in(whole, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bytes.resize(bytes.find("PK\x01\x02"));
  const std::string cut = decks_.File("cortado.pptx");
  std::ofstream(cut, std::ios::binary) << bytes;
  const std::string said = "speak O arquivo está danificado\n";
  const struct {
    std::string file;
    bool notices;
    bool announced;
  } cases[] = {{whole, true, false}, {cut, false, false}, {cut, true, true}};
  for (const auto& c : cases) {
    const std::string heard = Start(c.file, c.notices);
    EXPECT_EQ(heard.find(said) != std::string::npos, c.announced) << c.file << c.notices << "\n" << heard;
    EXPECT_EQ(Written("O arquivo está danificado; lendo o que foi possível"), c.announced) << c.file << c.notices;
    EXPECT_EQ(Queue(), (Lines{"SLD:", "TIT:", "TXT:Um"}));
    kelbris::QuitPowerPoint();
  }
}

// Every slide hidden: the show ends as it starts; only the end item is queued,
// and with AVISOS=SIM the reader says why before it.
TEST_F(NoticeTest, AShowWithoutVisibleSlidesIsAnnounced) {
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Title(2, "Oculto"), "show=\"0\""), ""}};
  const std::string file = presentation_test::Write(decks_, "oculto.pptx", deck);
  for (bool notices : {false, true}) {
    const std::string heard = Start(file, notices);
    EXPECT_EQ(heard.find("speak A apresentação não tem sláides visíveis\n") != std::string::npos, notices) << heard;
    EXPECT_EQ(Written("A apresentação não tem sláides visíveis"), notices);
    EXPECT_EQ(Queue(), (Lines{"FIM:"}));
    EXPECT_TRUE(kelbris::State().EndOfShow);
    kelbris::QuitPowerPoint();
  }
  // A show with a visible slide says nothing of the kind.
  const std::string heard = Start(presentation_test::Write(decks_, "dois.pptx", TwoSlides()), true);
  EXPECT_EQ(heard.find("visíveis"), std::string::npos) << heard;
}

// Digits and Enter naming no slide: with AVISOS=SIM a notice goes first in the
// queue and the line being read is cut (a key is pushed); the show stays. A
// number that names a slide goes there as before.
TEST_F(NoticeTest, ASlideNumberThatNamesNoSlideIsSaid) {
  const std::string file = presentation_test::Write(decks_, "dois.pptx", TwoSlides());
  for (bool notices : {false, true}) {
    Start(file, notices);
    while (TxCrt::KeyWaiting()) TxCrt::TakeKey();
    for (int vk : {int{'9'}, int{'9'}, int{console::VK_RETURN}}) Key(vk);
    TxCrt::PumpMessages();
    const Lines expected = notices ? Lines{"MSG:Não existe o sláide 99", "SLD:", "TIT:", "TXT:Um"}
                                   : Lines{"SLD:", "TIT:", "TXT:Um"};
    Lines queued;
    for (const std::string& item : Queue()) queued.push_back(platform::Cp1252ToUtf8(item));
    EXPECT_EQ(queued, expected) << notices;
    EXPECT_EQ(TxCrt::KeyWaiting(), notices);
    while (TxCrt::KeyWaiting()) TxCrt::TakeKey();
    for (int vk : {int{'2'}, int{console::VK_RETURN}}) Key(vk);
    TxCrt::PumpMessages();
    EXPECT_EQ(Queue(), (Lines{"SLD:", "TIT:", "TXT:Dois"})) << notices;
    kelbris::QuitPowerPoint();
  }
}

// A legacy file: "Convertendo a apresentação..." when LibreOffice (here a fake
// one that takes over two seconds) starts, then a click a second until it ends.
TEST_F(NoticeTest, AConversionIsAnnouncedAndTicks) {
  FixtureDeck deck;
  deck.slides = {{"slide1.xml", SlideXml(Title(2, "Convertida")), ""}};
  const std::string pptx = presentation_test::Write(decks_, "feita.pptx", deck);
  const std::string script = decks_.File("soffice");
  std::ofstream(script) << "#!/bin/sh\nwhile [ \"$1\" != --outdir ]; do shift; done\nmkdir -p \"$2\"\nsleep 2.2\ncp '"
                        << pptx << "' \"$2/velha.pptx\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  const presentation::OfficeConverter saved = presentation::CurrentOfficeConverter();
  presentation::SetOfficeConverter({script, 60000});
  const std::string legacy = decks_.File("velha.ppt");
  std::ofstream(legacy, std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(600, '\0');
  for (bool notices : {false, true}) {
    const std::string heard = Start(legacy, notices);
    const std::size_t said = heard.find("speak Convertendo a apresentação\n");
    EXPECT_EQ(said != std::string::npos, notices) << heard;
    if (notices) {
      EXPECT_NE(heard.find("click\n", said), std::string::npos) << heard;
    } else {
      EXPECT_EQ(heard.find("click"), std::string::npos) << heard;
    }
    EXPECT_EQ(Written("Convertendo a apresentação..."), notices);
    EXPECT_EQ(Queue(), (Lines{"SLD:", "TIT:", "TXT:Convertida"}));
    kelbris::QuitPowerPoint();
  }
  presentation::SetOfficeConverter(saved);
}

// The slides shown by LibreOffice (here a stand-in bridge) and lost: said
// whatever AVISOS says, spoken at once before the first slide, and at the head
// of the queue during the show, whose slide goes on being read.
TEST_F(NoticeTest, AScreenLostIsSaidWhateverTheNotices) {
  const std::string file = presentation_test::Write(decks_, "dois.pptx", TwoSlides());
  UseStandInBridge();
  for (bool notices : {false, true}) {
    ::unsetenv("DISPLAY");
    const std::string heard = Start(file, notices);
    EXPECT_NE(heard.find("speak Não há tela para mostrar os sláides\n"), std::string::npos) << heard;
    EXPECT_TRUE(Written("Não há tela para mostrar os sláides; a leitura continua sem mostrá-los"));
    kelbris::QuitPowerPoint();

    ::setenv("DISPLAY", ":kelbris-test", 1);
    ::setenv("FAKE_BRIDGE_MODE", "die-goto", 1);
    Start(file, notices);
    EXPECT_EQ(Queue(), (Lines{"SLD:", "TIT:", "TXT:Um"}));
    while (TxCrt::KeyWaiting()) TxCrt::TakeKey();
    Key(console::VK_RIGHT);
    TxCrt::PumpMessages();
    EXPECT_EQ(QueuedUtf8(), (Lines{"MSG:O LibreOffice parou; a leitura continua sem mostrar os sláides", "SLD:",
                             "TIT:", "TXT:Dois"}))
        << notices;
    EXPECT_TRUE(TxCrt::KeyWaiting());  // what was being said stops
    kelbris::QuitPowerPoint();
  }
  LeaveStandInBridge();
}

// LibreOffice dies while a slide is read, and the next slide comes before the
// notice is heard (its handling empties the queue): the notice is kept, heard
// first and once.
TEST_F(NoticeTest, AScreenLostIsHeardOnceThoughTheNextSlideComesFirst) {
  const std::string file = presentation_test::Write(decks_, "dois.pptx", TwoSlides());
  UseStandInBridge();
  ::setenv("DISPLAY", ":kelbris-test", 1);
  ::setenv("FAKE_BRIDGE_MODE", "died", 1);
  const std::string message = "MSG:O LibreOffice parou; a leitura continua sem mostrar os sláides";
  Start(file, false);
  // The bridge's events are looked at between commands: the death is told.
  for (int i = 0; i < 50 && (QueuedUtf8().empty() || QueuedUtf8().front() != message); ++i) TxCrt::SleepAndPump(100);
  EXPECT_EQ(QueuedUtf8(), (Lines{message, "SLD:", "TIT:", "TXT:Um"}));
  while (TxCrt::KeyWaiting()) TxCrt::TakeKey();
  Key(console::VK_RIGHT);
  TxCrt::PumpMessages();
  EXPECT_EQ(QueuedUtf8(), (Lines{message, "SLD:", "TIT:", "TXT:Dois"}));
  while (TxCrt::KeyWaiting()) TxCrt::TakeKey();
  Heard();
  while (!Queue().empty()) kelbris::ProcessNextItem();
  std::string heard;
  for (const std::string& line : Heard()) heard += line + "\n";
  const std::string said = "speak O LibreOffice parou";
  const std::size_t first = heard.find(said);
  EXPECT_NE(first, std::string::npos) << heard;
  EXPECT_EQ(heard.find(said, first + 1), std::string::npos) << heard;
  EXPECT_LT(first, heard.find("Dois")) << heard;
  kelbris::QuitPowerPoint();
  LeaveStandInBridge();
}

}  // namespace
}  // namespace reader_test
