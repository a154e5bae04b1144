// The check before presenting: fixture decks with known faults, opened by our
// presentation application and walked through its object model.
#include "reader/check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/late_bound.h"
#include "platform/cp1252.h"
#include "presentation/application.h"
#include "presentation/deck_fixture.h"
#include "support/deck_parts.h"

namespace {

using namespace deck_parts;
using automation::Call;
using automation::Get;
using automation::Variant;
using kelbris::check::Code;
using presentation_test::FixtureDeck;
using presentation_test::SlideXml;
using presentation_test::Sp;

// A text box as PowerPoint writes one (txBox="1").
std::string RealTextBox(int id, const std::vector<std::string>& paragraphs) {
  // The id also goes into the name, so a finding about box 3 quotes it as "CaixaDeTexto 3". A
  // paragraph given as "" keeps the box but leaves it nothing to read, which is how the empty-box
  // cases are made.
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"CaixaDeTexto " + std::to_string(id) +
         "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/>" + Paragraphs(paragraphs) +
         "</p:txBody></p:sp>";
}
// A rectangle with no text: decoration, not a text box.
std::string Rectangle(int id) { return Sp(id, "Retângulo " + std::to_string(id), "", "<a:p/>"); }

// A graphic frame that is a chart only by the uri of its graphicData; it refers to no chart part,
// so the check has to tell a chart from a table or picture without any chart data. The description
// is escaped because it lands inside an XML attribute, and an empty one still writes descr="".
std::string Chart(int id, const std::string& description) {
  return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Gráfico " +
         std::to_string(id) + "\" descr=\"" + Escape(description) +
         "\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm/><a:graphic><a:graphicData "
         "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"/></a:graphic></p:graphicFrame>";
}

// A picture put into the layout's picture placeholder.
std::string PicturePlaceholder(int id, const std::string& description) {
  // The p:ph element is what sets this apart from a plain picture: the shape is a placeholder and
  // a picture at once. The check must still treat it as a picture and ask for a description, as
  // the "Imagem 3" case expects.
  return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Imagem " + std::to_string(id) +
         "\" descr=\"" + Escape(description) +
         "\"/><p:cNvPicPr/><p:nvPr><p:ph type=\"pic\" idx=\"1\"/></p:nvPr></p:nvPicPr><p:blipFill/><p:spPr/></p:pic>";
}

// Runs the check from end to end: a fixture deck is written to disk, opened through the automation
// interface and walked, with a callback standing where the voice would measure each line. Check
// returns the report and leaves the measured lines in heard_; Found turns one slide's findings
// into short strings that can be compared whole.
class CheckTest : public ::testing::Test {
 protected:
  // Opens the deck and checks it; every spoken item takes `item_seconds`.
  kelbris::check::Report Check(const FixtureDeck& deck, double item_seconds = 1.0) {
    // The name is the same for every call, so a test that checks several decks replaces the file
    // each time and only the latest one is on disk.
    const std::string file = presentation_test::Write(dir_, "deck.pptx", deck);
    const auto app = presentation::CreatePresentationApplication();
    const Variant pres = Call(Get(Variant(app), "Presentations"), "Open", {Variant(file)});
    heard_.clear();
    // The callback gets each line in CP1252, as the reader would speak it, and answers with its
    // length in seconds. Because every item takes the same time, the reading time of a slide is
    // simply its number of spoken items times item_seconds.
    const auto report = kelbris::check::CheckPresentation(pres, [&](std::string_view line) {
      heard_.push_back(platform::Cp1252ToUtf8(line));
      return item_seconds;
    });
    // The application is closed before the report is returned, so tests read findings after the
    // deck is gone; a report must not depend on the open presentation.
    Call(Variant(app), "Quit");
    return report;
  }
  // "code: message" of every finding of slide `n` (1-based), messages in UTF-8.
  static std::vector<std::string> Found(const kelbris::check::Report& report, std::size_t n) {
    // Findings keep the order in which the report holds them, so comparing the result also fixes
    // that order. A slide number outside the report, 0 included, makes at() throw instead of
    // reading out of range.
    std::vector<std::string> out;
    for (const auto& f : report.slides.at(n - 1).findings)
      out.push_back(std::string(kelbris::check::CodeName(f.code)) + ": " + platform::Cp1252ToUtf8(f.message));
    return out;
  }
  presentation_test::TempDir dir_;
  // Lines passed to the measuring callback during the latest Check, in UTF-8; each Check starts it
  // afresh.
  std::vector<std::string> heard_;
};

using Findings = std::vector<std::string>;

// One slide per kind of fault, and what the check says of it.
TEST_F(CheckTest, EachKindOfFaultIsFoundOnItsSlide) {
  // Each row becomes a deck of one slide. An empty expected list matters as much as a full one: it
  // shows that a described picture or chart, or a titled slide with text, raises nothing.
  const struct {
    std::string shapes;
    // Attributes for the slide's root element; show="0" hides the slide.
    std::string root_attrs;
    // XML that follows the shapes, here the animation builds. In the first build row shape 3 has
    // two paragraphs and shape 4 has one, hence 3 paragraphs in 3 steps; in the second, the blank
    // paragraph after "Alfa" adds nothing, hence 1 in 1.
    std::string after;
    // The complete list, in order. In the row with three shapes, a box holding "" and a body
    // holding one blank are both reported while the rectangle is not. The last row fixes the order
    // of mixed findings: hidden slide, then title, then text box.
    Findings expected;
  } cases[] = {
      {Title(2, "Vendas") + Body(3, {"Norte", "Sul"}), "", "", {}},
      {Body(3, {"Norte"}), "", "", {"no-title: sem título"}},
      {Title(2, "") + Body(3, {"Norte"}), "", "", {"no-title: título vazio"}},
      {Title(2, "Fotos") + Picture(3, ""),
       "",
       "",
       {"picture-without-description: figura sem texto alternativo (Picture 3)"}},
      {Title(2, "Fotos") + Picture(3, "C:\\fotos\\praia.jpg"),
       "",
       "",
       {"picture-without-description: figura descrita só pelo nome do arquivo (Picture 3)"}},
      {Title(2, "Fotos") + Picture(3, "A praia ao pôr do sol"), "", "", {}},
      {Title(2, "Fotos") + PicturePlaceholder(3, ""),
       "",
       "",
       {"picture-without-description: figura sem texto alternativo (Imagem 3)"}},
      {Title(2, "Números") + Chart(3, ""),
       "",
       "",
       {"chart-without-description: gráfico sem texto alternativo (Gráfico 3)"}},
      {Title(2, "Números") + Chart(3, "Vendas subiram 10% no ano"), "", "", {}},
      {Title(2, "Tabela") + Table(3, {{"Região", "2026"}, {"Norte", "12"}}),
       "",
       "",
       {"table: tabela (Table 3), lida célula por célula"}},
      {Title(2, "Etapas") + RealTextBox(3, {"Alfa", "Beta"}) + Body(4, {"Gama"}),
       "",
       ParagraphBuilds({{3, 2}, {4, 1}}),
       {"text-only-in-builds: texto que só aparece nas etapas de animação: 3 parágrafos, em 3 etapas"}},
      {Title(2, "Etapa") + RealTextBox(3, {"Alfa", ""}),
       "",
       ParagraphBuilds({{3, 1}}),
       {"text-only-in-builds: texto que só aparece nas etapas de animação: 1 parágrafo, em 1 etapa"}},
      {Title(2, "Oculto") + Body(3, {"x"}), "show=\"0\"", "", {"hidden-slide: slide oculto: a apresentação o pula"}},
      {Title(2, "Caixas") + RealTextBox(3, {""}) + Body(4, {" "}) + Rectangle(5),
       "",
       "",
       {"empty-text-box: caixa de texto vazia (CaixaDeTexto 3)", "empty-text-box: caixa de texto vazia (Content 4)"}},
      {Body(3, {""}),
       "show=\"0\"",
       "",
       {"hidden-slide: slide oculto: a apresentação o pula", "no-title: sem título",
        "empty-text-box: caixa de texto vazia (Content 3)"}},
  };
  // The size is asserted before slides[0] is read, since a failed ASSERT leaves the test while an
  // EXPECT would go on to index an empty vector.
  for (const auto& c : cases) {
    FixtureDeck deck;
    deck.slides = {{"slide1.xml", SlideXml(c.shapes, c.root_attrs, c.after), ""}};
    const auto report = Check(deck);
    ASSERT_EQ(report.slides.size(), 1u);
    EXPECT_EQ(report.slides[0].number, 1);
    EXPECT_EQ(Found(report, 1), c.expected) << c.shapes;
  }
}

// An automatic advance is compared with the time the voice takes for what the
// reader says of the slide: "Novo sláide", then each line and description.
TEST_F(CheckTest, AnAutomaticAdvanceShorterThanTheReadingIsFound) {
  // Advance takes milliseconds and each spoken item counts one second. Slide 1 speaks "Novo
  // sláide", "Vendas", "Norte" and "Sul", 4 seconds against 3.5, so it is found; its blank
  // paragraph is not spoken and costs no time. Slide 3 speaks three items, 3 seconds against 2.5.
  FixtureDeck deck;
  deck.slides = {
      {"slide1.xml", SlideXml(Title(2, "Vendas") + Body(3, {"Norte", "", "Sul"}), "", Advance(3500)), ""},
      {"slide2.xml", SlideXml(Title(2, "Vendas") + Body(3, {"Norte", "Sul"}), "", Advance(4000)), ""},
      {"slide3.xml", SlideXml(Title(2, "Foto") + Picture(3, "A praia"), "", Advance(2500)), ""},
      {"slide4.xml", SlideXml(Title(2, "Oculto") + Body(3, {"a", "b", "c"}), "show=\"0\"", Advance(1000)), ""},
      {"slide5.xml", SlideXml(Title(2, "Sem tempo") + Body(3, {"a", "b", "c"})), ""},
  };
  const auto report = Check(deck);
  ASSERT_EQ(report.slides.size(), 5u);
  EXPECT_EQ(Found(report, 1),
            Findings{"timing-too-short: avanço automático em 3,5 segundos, mas a voz leva cerca de 4 segundos para ler "
                     "o slide"});
  // Exact comparison of doubles is sound here because 3.5 and 4.0 have exact binary forms.
  EXPECT_EQ(report.slides[0].findings[0].advance_seconds, 3.5);
  EXPECT_EQ(report.slides[0].findings[0].reading_seconds, 4.0);
  EXPECT_EQ(Found(report, 2), Findings{});  // exactly long enough
  EXPECT_EQ(Found(report, 3),
            Findings{"timing-too-short: avanço automático em 2,5 segundos, mas a voz leva cerca de 3 segundos para ler "
                     "o slide"});
  EXPECT_EQ(Found(report, 4), Findings{"hidden-slide: slide oculto: a apresentação o pula"});  // never shown
  // No automatic advance, so there is nothing to compare, however long the text is.
  EXPECT_EQ(Found(report, 5), Findings{});
  // What was measured, in the reader's order (slides with a timing only).
  EXPECT_EQ(heard_, (std::vector<std::string>{"Novo sláide", "Vendas", "Norte", "Sul", "Novo sláide", "Vendas", "Norte",
                                              "Sul", "Novo sláide", "Foto", "Figura A praia"}));
}

TEST_F(CheckTest, TimingsAreNotCheckedWhenTheShowIgnoresThemOrNoVoiceMeasures) {
  FixtureDeck deck;
  // An advance of 0.1 second against four spoken items, 4 seconds: surely too short, so only the
  // settings below can silence the finding.
  deck.slides = {{"slide1.xml", SlideXml(Title(2, "Vendas") + Body(3, {"Norte", "Sul"}), "", Advance(100)), ""}};
  // The show is set to ignore slide timings, so a short advance can never cut the voice off.
  deck.pres_props = "<p:showPr useTimings=\"0\"/>";
  EXPECT_EQ(Found(Check(deck), 1), Findings{});
  // The same deck without that setting gives the finding again, which proves that useTimings alone
  // had suppressed it.
  deck.pres_props.clear();
  EXPECT_EQ(Found(Check(deck), 1).size(), 1u);
  // Without a voice to measure with, the timings are left alone and the report says so.
  const std::string file = presentation_test::Write(dir_, "deck.pptx", deck);
  const auto app = presentation::CreatePresentationApplication();
  const Variant pres = Call(Get(Variant(app), "Presentations"), "Open", {Variant(file)});
  // An empty callback means that no voice can measure. The report must tell this apart from
  // timings that were checked and found long enough, so the flag is tested together with the empty
  // findings.
  const auto report = kelbris::check::CheckPresentation(pres, {});
  EXPECT_FALSE(report.timings_checked);
  EXPECT_TRUE(report.slides.at(0).findings.empty());
  Call(Variant(app), "Quit");
}

TEST_F(CheckTest, SlidesAreNumberedByTheirPlaceInTheDeck) {
  FixtureDeck deck;
  // Only the second slide lacks a title, so its finding shows that numbers, counts and findings
  // all refer to the same slide.
  for (int i = 1; i <= 3; ++i)
    deck.slides.push_back(
        {"slide" + std::to_string(i) + ".xml", SlideXml(i == 2 ? Body(3, {"x"}) : Title(2, "T")), ""});
  const auto report = Check(deck);
  ASSERT_EQ(report.slides.size(), 3u);
  // Numbers start at 1 while the vector starts at 0, hence i + 1.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(report.slides[static_cast<std::size_t>(i)].number, i + 1);
  EXPECT_EQ(report.FindingCount(), 1);
  EXPECT_EQ(report.SlidesWithFindings(), 1);
  EXPECT_EQ(Found(report, 2), Findings{"no-title: sem título"});
}

}  // namespace
