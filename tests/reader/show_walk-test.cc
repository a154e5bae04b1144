// The reader against our presentation application: the items each show event
// queues, read through automation calls as the real program makes them.
#include <algorithm>
#include <filesystem>
#include <fstream>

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

class WalkTest : public ApplicationReaderTest {
 protected:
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

// With FORMASVAZIAS=SIM and RODAPE=ORDEM every shape with a text frame is read
// where it stands, an empty one as a bare text item.
TEST_F(WalkTest, ASlideIsItsTitleThenEveryLineOfItsShapesInOrder) {
  kelbris::State().Options = {true, kelbris::FooterReading::kInPlace};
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

using kelbris::FooterReading;

// A date, a footer and a slide number placed on a slide, among its texts.
std::string FooterShapes() {
  return Sp(4, "Data", "<p:ph type=\"dt\" idx=\"10\"/>", Paragraphs({"15/12/2026"})) +
         Sp(5, "Rodape", "<p:ph type=\"ftr\" idx=\"11\"/>", Paragraphs({"Empresa"})) +
         Sp(6, "Numero", "<p:ph type=\"sldNum\" idx=\"12\"/>", Paragraphs({"8"}));
}

// A shape with nothing to read (a rectangle, an empty box, a box of blanks) and
// a paragraph of blanks are skipped unless FORMASVAZIAS=SIM, which queues their
// bare text items as before.
TEST_F(WalkTest, ShapesWithoutTextAreSkippedUnlessAsked) {
  const std::string shapes = Title(2, "Vendas") + Sp(3, "Retangulo", "", "") + TextBox(4, {""}) +
                             TextBox(5, {" ", ""}) + Body(6, {"Norte", " ", "\t  ", "Sul"}) + TextBox(7, {"", ""}) +
                             Picture(8, "Foto");
  struct Case {
    bool empty_shapes;
    Lines items;
  } cases[] = {
      {false, {"SLD:", "TIT:", "TXT:Vendas", "TXT:Norte", "TXT:Sul", "ALT:Foto"}},
      {true, {"SLD:", "TIT:", "TXT:Vendas", "TXT:", "TXT:", "TXT: ", "TXT:Norte", "TXT: ", "TAB:", "TXT:  ",
              "TXT:Sul", "ALT:Foto"}},
  };
  for (const Case& c : cases) {
    FixtureDeck deck;
    deck.slides = {{"slide1.xml", SlideXml(shapes), ""}};
    kelbris::State().Options.empty_shapes = c.empty_shapes;
    Start(deck);
    EXPECT_EQ(Queue(), c.items) << c.empty_shapes;
    kelbris::QuitPowerPoint();
    kelbris::ResetReaderForTests();
  }
}

// A shape with a description but an empty text frame: one filled with a picture,
// a box left empty (a picture the editor could not fetch).
std::string DescribedSp(int id, const std::string& description, const std::string& fill) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Forma " + std::to_string(id) +
         "\" descr=\"" + Escape(description) + "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" + fill +
         "</p:spPr><p:txBody><a:bodyPr/><a:p><a:endParaRPr lang=\"fr-FR\"/></a:p></p:txBody></p:sp>";
}

// DESCRICOES=FIGURA reads the description of a shape whose text frame is empty,
// and queues a description that is only a file name as the bare item; SIMPLES
// (with either FORMASVAZIAS) queues what was queued before.
TEST_F(WalkTest, DescriptionsOfShapesWithAnEmptyTextFrameAreRead) {
  const std::string shapes = Title(2, "Vendas") + DescribedSp(3, "Mapa do Brasil", "<a:blipFill/>") +
                             DescribedSp(4, "Seta para a direita", "") + TextBox(5, {""}) +
                             Picture(6, "C:\\fotos\\praia.jpg") + Picture(7, "Foto") +
                             DescribedSp(8, "Caixa", "");
  struct Case {
    bool figure;
    bool empty_shapes;
    Lines items;
  } cases[] = {
      {true, false, {"SLD:", "TIT:", "TXT:Vendas", "ALT:Mapa do Brasil", "ALT:Seta para a direita", "ALT:", "ALT:Foto",
                     "ALT:Caixa"}},
      {true, true, {"SLD:", "TIT:", "TXT:Vendas", "ALT:Mapa do Brasil", "ALT:Seta para a direita", "TXT:", "ALT:",
                    "ALT:Foto", "ALT:Caixa"}},
      {false, false, {"SLD:", "TIT:", "TXT:Vendas", "ALT:C:\\fotos\\praia.jpg", "ALT:Foto"}},
      {false, true, {"SLD:", "TIT:", "TXT:Vendas", "TXT:", "TXT:", "TXT:", "ALT:C:\\fotos\\praia.jpg", "ALT:Foto",
                     "TXT:"}},
  };
  for (const Case& c : cases) {
    FixtureDeck deck;
    deck.slides = {{"slide1.xml", SlideXml(shapes), ""}};
    kelbris::State().Options.figure_descriptions = c.figure;
    kelbris::State().Options.empty_shapes = c.empty_shapes;
    Start(deck);
    EXPECT_EQ(Queue(), c.items) << c.figure << c.empty_shapes;
    kelbris::QuitPowerPoint();
    kelbris::ResetReaderForTests();
  }
}

// Footer, date and slide-number placeholders: last (RODAPE=FIM), not at all
// (NAO) or where they stand (ORDEM).
TEST_F(WalkTest, FootersAreReadLastSkippedOrInPlace) {
  const std::string shapes = Body(3, {"Norte", "Sul"}) + FooterShapes() + TextBox(7, {"Fim"}) + Title(2, "Vendas");
  struct Case {
    FooterReading footers;
    Lines items;
  } cases[] = {
      {FooterReading::kLast,
       {"SLD:", "TIT:", "TXT:Vendas", "TXT:Norte", "TXT:Sul", "TXT:Fim", "TXT:15/12/2026", "TXT:Empresa", "TXT:8"}},
      {FooterReading::kSkip, {"SLD:", "TIT:", "TXT:Vendas", "TXT:Norte", "TXT:Sul", "TXT:Fim"}},
      {FooterReading::kInPlace,
       {"SLD:", "TIT:", "TXT:Vendas", "TXT:Norte", "TXT:Sul", "TXT:15/12/2026", "TXT:Empresa", "TXT:8", "TXT:Fim"}},
  };
  for (const Case& c : cases) {
    FixtureDeck deck;
    deck.slides = {{"slide1.xml", SlideXml(shapes), ""}};
    kelbris::State().Options.footers = c.footers;
    Start(deck);
    EXPECT_EQ(Queue(), c.items) << static_cast<int>(c.footers);
    kelbris::QuitPowerPoint();
    kelbris::ResetReaderForTests();
  }
}

// With FORMASVAZIAS=SIM, RODAPE=ORDEM, ETAPAS=FORMA and OUTROSALFABETOS=NAO the
// items are those of a walk that knows none of these settings: every shape with
// a text frame in place, empty ones as bare items, titles, tables, groups,
// descriptions, builds, hidden slides and other alphabets (their CP1252 form)
// as ever.
TEST_F(WalkTest, TheOldSettingsQueueTheOldItems) {
  const std::string group = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"20\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                            "<p:grpSpPr/>" + TextBox(21, {"No grupo"}) + Sp(22, "Vazio", "", "") + "</p:grpSp>";
  FixtureDeck deck;
  deck.slides = {
      {"slide1.xml",
       SlideXml(Sp(3, "Retangulo", "", "", " descr=\"Caixa vazia\"") + FooterShapes() + Body(7, {"Norte"}) + group + Title(2, "Vendas") +
                Picture(8, "Foto") + Table(9, {{"A", ""}, {"", "B"}}) + TextBox(10, {"Alfa", "Beta"}) +
                TextBox(11, {"Москва é"}),
                "", ParagraphBuilds({{10, 2}})),
       ""},
      {"slide2.xml", SlideXml(Title(2, "Oculto"), "show=\"0\""), ""},
      {"slide3.xml", SlideXml(TextBox(3, {""}) + Title(2, "Fim")), ""},
  };
  kelbris::State().Options = {true, FooterReading::kInPlace, kelbris::BuildReading::kShape, false, false, false, false};
  Start(deck);
  EXPECT_EQ(Queue(), (Lines{"SLD:", "TIT:", "TXT:Vendas", "TXT:", "TXT:15/12/2026", "TXT:Empresa", "TXT:8",
                            "TXT:Norte", "TXT:No grupo", "TXT:", "ALT:Foto", "TXT:A", "TXT:B",
                            "TXT:" + platform::Utf8ToCp1252("Москва é")}));
  EXPECT_EQ(After("Next"), (Lines{"BLD:Alfa", "BLD:Beta"}));
  EXPECT_EQ(After("Next"), Lines{});
  EXPECT_EQ(After("Next"), (Lines{"SLD:", "TIT:", "TXT:Fim", "TXT:"}));
}

// OUTROSALFABETOS=SIM: a line, a build or a description in another script
// carries its original (a shape or a build step in another script alone is no
// longer taken for an empty one); NAO: their CP1252 form, as before, by
// paragraph or by shape.
TEST_F(WalkTest, LinesInAnotherScriptCarryTheirOriginal) {
  const auto cp = [](const std::string& utf8) { return platform::Utf8ToCp1252(utf8); };
  const auto carried = [&](const std::string& utf8) { return cp(utf8) + '\0' + utf8; };
  FixtureDeck deck;
  deck.slides = {{"slide1.xml",
                  SlideXml(Body(3, {"Москва é a capital", "Norte", "Київ"}) + TextBox(4, {"Ελλάδα", "Brasil"}) +
                               TextBox(5, {"Москва"}) + Picture(6, "صورة القاهرة") + Title(2, "Cidades"),
                           "", ParagraphBuilds({{4, 2}})),
                  ""}};
  using kelbris::BuildReading;
  struct Case {
    bool other_alphabets;
    BuildReading builds;
    std::vector<Lines> items;  // at arrival, then after each key
  } cases[] = {
      {true,
       BuildReading::kParagraph,
       {{"SLD:", "TIT:", "TXT:Cidades", "TXT:" + carried("Москва é a capital"), "TXT:Norte", "TXT:" + carried("Київ"),
         "TXT:" + carried("Москва"), "ALT:" + carried("صورة القاهرة")},
        {"BLD:" + carried("Ελλάδα")},
        {"BLD:Brasil"}}},
      {true,
       BuildReading::kShape,
       {{"SLD:", "TIT:", "TXT:Cidades", "TXT:" + carried("Москва é a capital"), "TXT:Norte", "TXT:" + carried("Київ"),
         "TXT:" + carried("Москва"), "ALT:" + carried("صورة القاهرة")},
        {"BLD:" + carried("Ελλάδα"), "BLD:Brasil"}}},
      // Lines of blanks alone (what CP1252 keeps of them) are left out, as
      // FORMASVAZIAS=NAO leaves out every paragraph of blanks.
      {false,
       BuildReading::kParagraph,
       {{"SLD:", "TIT:", "TXT:Cidades", "TXT:" + cp("Москва é a capital"), "TXT:Norte"},
        {"ETP:"},  // blanks alone: a build that reveals nothing to read
        {"BLD:Brasil"}}},
      {false,
       BuildReading::kShape,
       {{"SLD:", "TIT:", "TXT:Cidades", "TXT:" + cp("Москва é a capital"), "TXT:Norte"},
        {"BLD:Brasil"}}},
  };
  for (const Case& c : cases) {
    kelbris::State().Options.other_alphabets = c.other_alphabets;
    kelbris::State().Options.builds = c.builds;
    Start(deck);
    EXPECT_EQ(Queue(), c.items[0]) << c.other_alphabets << static_cast<int>(c.builds);
    for (std::size_t k = 1; k < c.items.size(); ++k)
      EXPECT_EQ(After("Next"), c.items[k]) << c.other_alphabets << static_cast<int>(c.builds) << " key " << k;
    kelbris::QuitPowerPoint();
    kelbris::ResetReaderForTests();
  }
}

// An OpenDocument deck as LibreOffice writes it: the indentation of the file is
// not heard (it once gave a click per tab before the title) and the slide
// number placeholder reads the slide's number, after the slide's texts.
TEST_F(WalkTest, AnOpenDocumentSlideIsReadWithoutItsIndentation) {
  const std::string xml = R"(<?xml version="1.0"?><office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"><office:body><office:presentation>
	<draw:page draw:name="page1">
		<draw:frame presentation:class="page-number">
			<draw:text-box>
				<text:p><text:page-number>&lt;number&gt;</text:page-number></text:p>
			</draw:text-box>
		</draw:frame>
		<draw:frame presentation:class="title">
			<draw:text-box>
				<text:p>
					<text:span>This is the test documents </text:span>
					<text:span>
						<text:line-break/>
					</text:span>
					<text:span>for ODF toolkit</text:span>
				</text:p>
			</draw:text-box>
		</draw:frame>
		<draw:custom-shape draw:name="Seta">
			<text:p/>
		</draw:custom-shape>
	</draw:page>
</office:presentation></office:body></office:document>)";
  kelbris::State().PresentationFile = decks_.File("deck.fodp");
  std::ofstream(kelbris::State().PresentationFile, std::ios::binary) << xml;
  kelbris::StartPowerPoint();
  EXPECT_EQ(Queue(), (Lines{"SLD:", "TIT:", "TXT:This is the test documents  for ODF toolkit", "TXT:1"}));
}

// An OpenDocument deck's builds are read step by step too: its clicks were once
// not read, so its animated paragraphs came with the slide and no key built.
TEST_F(WalkTest, AnOpenDocumentDeckIsBuiltParagraphByParagraph) {
  const std::string click = "<anim:par smil:begin=\"next\"><anim:par smil:begin=\"0s\" presentation:node-type=\"on-click\" "
                            "presentation:preset-class=\"entrance\"><anim:set smil:targetElement=\"";
  const std::string xml = R"(<?xml version="1.0"?><office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" xmlns:anim="urn:oasis:names:tc:opendocument:xmlns:animation:1.0"
 xmlns:smil="urn:oasis:names:tc:opendocument:xmlns:smil-compatible:1.0"><office:body><office:presentation><draw:page>
 <draw:frame presentation:class="title"><draw:text-box><text:p>Etapas</text:p></draw:text-box></draw:frame>
 <draw:frame><draw:text-box><text:p>Sempre</text:p><text:p xml:id="a">Um</text:p></draw:text-box></draw:frame>
 <draw:frame xml:id="pic"><draw:image/></draw:frame>
 <anim:par presentation:node-type="timing-root"><anim:seq presentation:node-type="main-sequence">)" +
                          click + "a\"/></anim:par></anim:par>" + click + "pic\"/></anim:par></anim:par>" +
                          "</anim:seq></anim:par></draw:page><draw:page><draw:frame presentation:class=\"title\">"
                          "<draw:text-box><text:p>Depois</text:p></draw:text-box></draw:frame></draw:page>"
                          "</office:presentation></office:body></office:document>";
  struct Case {
    kelbris::BuildReading builds;
    std::vector<Lines> items;  // at arrival, then after each key
  } cases[] = {
      {kelbris::BuildReading::kParagraph,
       {{"SLD:", "TIT:", "TXT:Etapas", "TXT:Sempre"}, {"BLD:Um"}, {"ETP:"}, {"SLD:", "TIT:", "TXT:Depois"}}},
      {kelbris::BuildReading::kShape,
       {{"SLD:", "TIT:", "TXT:Etapas"}, {"BLD:Sempre", "BLD:Um"}, {}, {"SLD:", "TIT:", "TXT:Depois"}}},
  };
  for (const Case& c : cases) {
    kelbris::State().PresentationFile = decks_.File("deck.fodp");
    std::ofstream(kelbris::State().PresentationFile, std::ios::binary) << xml;
    kelbris::State().Options.builds = c.builds;
    kelbris::StartPowerPoint();
    EXPECT_EQ(Queue(), c.items[0]) << static_cast<int>(c.builds);
    for (std::size_t k = 1; k < c.items.size(); ++k)
      EXPECT_EQ(After("Next"), c.items[k]) << static_cast<int>(c.builds) << " key " << k;
    kelbris::QuitPowerPoint();
    kelbris::ResetReaderForTests();
  }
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

// ETAPAS=FORMA: each build reads the next animated shape whole, whatever the
// step reveals.
TEST_F(WalkTest, AnimatedTextsAreReadOnePerBuild) {
  kelbris::State().Options.builds = kelbris::BuildReading::kShape;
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

// ETAPAS=PARAGRAFO: what is visible as the slide appears is read at once, then
// each build step reads the paragraphs it reveals. They once came all on the
// first key (a shape's seven paragraphs at once, then six silent keys), and
// paragraphs visible from the start waited for that key.
TEST_F(WalkTest, EachBuildStepReadsTheParagraphsItReveals) {
  struct Case {
    kelbris::BuildReading builds;
    std::vector<Lines> items;  // at arrival, then after each key
  } cases[] = {
      {kelbris::BuildReading::kParagraph,
       {{"SLD:", "TIT:", "TXT:Etapas", "TXT:Sempre", "TXT:Fixo"},
        {"BLD:Um"},
        {"BLD:Dois"},
        {"BLD:Alfa", "BLD:Beta"},
        {"SLD:", "TIT:", "TXT:Depois"}}},
      {kelbris::BuildReading::kShape,
       {{"SLD:", "TIT:", "TXT:Etapas", "TXT:Fixo"},
        {"BLD:Sempre", "BLD:Um", "BLD:Dois"},
        {"BLD:Alfa", "BLD:Beta"},
        {},
        {"SLD:", "TIT:", "TXT:Depois"}}},
  };
  // Shape 3: Sempre from the start, Um at the first click, Dois at the second;
  // shape 4: both paragraphs at the third click; shape 5 not animated.
  const std::string timing = presentation_test::Timing(
      "<p:bldP spid=\"3\" grpId=\"0\" build=\"p\"/><p:bldP spid=\"4\" grpId=\"0\" build=\"p\"/>",
      {{3, 1, 1}, {3, 2, 2}, {4, 0, 1}});
  for (const Case& c : cases) {
    FixtureDeck deck;
    deck.slides = {
        {"slide1.xml",
         SlideXml(Title(2, "Etapas") + TextBox(3, {"Sempre", "Um", "Dois"}) + TextBox(4, {"Alfa", "Beta"}) +
                      TextBox(5, {"Fixo"}),
                  "", timing),
         ""},
        {"slide2.xml", SlideXml(Title(2, "Depois")), ""},
    };
    kelbris::State().Options.builds = c.builds;
    Start(deck);
    EXPECT_EQ(Queue(), c.items[0]) << static_cast<int>(c.builds);
    for (std::size_t k = 1; k < c.items.size(); ++k)
      EXPECT_EQ(After("Next"), c.items[k]) << static_cast<int>(c.builds) << " key " << k;
    kelbris::QuitPowerPoint();
    kelbris::ResetReaderForTests();
  }
}

// A build step that reveals no text (a picture appears). ETAPAS=PARAGRAFO keeps
// what is still to be read and adds a click; it once emptied the queue, so a key
// pressed during the slide lost the rest of it. ETAPAS=FORMA empties it.
TEST_F(WalkTest, ABuildWithoutTextKeepsWhatIsPendingUnlessByShape) {
  struct Case {
    kelbris::BuildReading builds;
    Lines after_key;
  } cases[] = {
      {kelbris::BuildReading::kParagraph,
       {"SLD:", "TIT:", "TXT:Inteiro", "TXT:Inglês", "TXT:Português", "ALT:Foto", "ETP:"}},
      {kelbris::BuildReading::kShape, {}},
  };
  for (const Case& c : cases) {
    // Only the picture is animated: its click reveals no text.
    FixtureDeck deck;
    deck.slides = {{"slide1.xml",
                    SlideXml(Title(2, "Inteiro") + TextBox(3, {"Inglês", "Português"}) + Picture(8, "Foto"), "",
                             presentation_test::Timing("", {{8, 0, 0}})),
                    ""}};
    kelbris::State().Options.builds = c.builds;
    Start(deck);
    automation::Call(View(), "Next");
    EXPECT_EQ(Utf8(Queue()), c.after_key) << static_cast<int>(c.builds);
    kelbris::QuitPowerPoint();
    kelbris::ResetReaderForTests();
  }
}

// A picture fill that appears at a build step is told by its description at
// that step (it once gave a bare click); without DESCRICOES=FIGURA the click stays.
TEST_F(WalkTest, AnAnimatedPictureFillIsDescribedWhenItAppears) {
  struct Case {
    bool figure;
    bool text_first;  // a line of text appears at the first click, the map at the second
    Lines after_keys;
  } cases[] = {
      {true, false, {"ALT:Mapa do Brasil"}},
      {true, true, {"BLD:Norte", "ALT:Mapa do Brasil"}},
      {false, false, {"ETP:"}},
      {false, true, {"BLD:Norte", "ETP:"}},
  };
  for (const Case& c : cases) {
    std::vector<std::array<int, 3>> clicks = {{9, 0, 0}};
    if (c.text_first) clicks.insert(clicks.begin(), {3, 0, 0});
    const std::string builds = c.text_first ? "<p:bldP spid=\"3\" grpId=\"0\" build=\"p\"/>" : "";
    FixtureDeck deck;
    deck.slides = {{"slide1.xml",
                    SlideXml(Title(2, "Mapa") + TextBox(3, {"Norte"}) + DescribedSp(9, "Mapa do Brasil", "<a:blipFill/>"),
                             "", presentation_test::Timing(builds, clicks)),
                    ""}};
    kelbris::State().Options.figure_descriptions = c.figure;
    Start(deck);
    kelbris::State().ItemQueue.clear();
    for (std::size_t k = 0; k < clicks.size(); ++k) automation::Call(View(), "Next");
    EXPECT_EQ(Queue(), c.after_keys) << c.figure << c.text_first;
    kelbris::QuitPowerPoint();
    kelbris::ResetReaderForTests();
  }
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
