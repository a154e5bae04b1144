// The application's object model through late-bound calls: registration, the
// type library's events, opening (and its Portuguese failures), the members a
// reader walks on every kind of shape, notes and the show's settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/message_queue.h"
#include "presentation/application.h"
#include "presentation/deck_fixture.h"
#include "presentation/fake_sink.h"

namespace {

using namespace presentation_test;

// Drives the presentation application through its automation object by member name. The fixture
// registers and creates it; a test then writes a small deck into a temporary directory, opens it
// and follows the objects down from Presentations through Slides and Shapes to TextRange,
// comparing what comes back. Collections count from 1, and a refused request arrives as
// AutomationError. Text and AlternativeText are compared as CP1252 bytes, the Unicode members as
// UTF-8. One test walks the real decks of this directory instead of a fixture. Registration and
// message queue belong to the process, so the fixture undoes them after a test.
const std::string kDecks = std::string(KELBRIS_TEST_DATA_DIR) + "/decks/";

// A title, a picture with alternative text, a connector, a table and a body
// whose second paragraph is built, in z-order with the title last.
FixtureDeck ShapeKinds() {
  // The line break has to be the reference &#10;: an XML parser turns a literal newline inside an
  // attribute into a space, and the walk expects two lines here.
  const std::string pic =
      "<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"Foto\" descr=\"Um gato&#10;dormindo\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
      "<p:blipFill/><p:spPr/></p:pic>";
  const std::string cxn =
      "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"5\" name=\"Linha\"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr/></p:cxnSp>";
  const std::string cell = "<a:tc><a:txBody><a:bodyPr/><a:p>";
  // One row with two cells. `cell` opens a cell down to its paragraph and the literals after the
  // runs close it again, so the two must change together.
  const std::string table =
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"6\" name=\"Tabela\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>"
      "<p:xfrm/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblGrid/>"
      "<a:tr h=\"1\">" + cell + TextRun("A") + "</a:p></a:txBody></a:tc>" + cell + TextRun("B") +
      "</a:p></a:txBody></a:tc></a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
  const std::string body = "<a:p>" + TextRun("Norte") + "</a:p><a:p>" + TextRun("Sul") + "</a:p>";
  FixtureDeck deck;
  // The title is written last but the walk expects it as item 1, with the others in file order
  // behind it. Paragraph numbers in the timing count from 0, so {3, 1, 1} is the second paragraph,
  // "Sul", of shape 3. Slide 2 has no notes and no timing.
  deck.slides = {{"slide1.xml",
                  SlideXml(pic + cxn + table + Sp(3, "Corpo", "", body) +
                               Sp(2, "Titulo", "<p:ph type=\"title\"/>", "<a:p>" + TextRun("Vendas") + "</a:p>"),
                           "", Timing("<p:bldP spid=\"3\" grpId=\"0\" build=\"p\"/>", {{3, 1, 1}})),
                  "<a:p>" + TextRun("nota") + "</a:p>"},
                 {"slide2.xml", SlideXml(Sp(2, "a")), ""}};
  return deck;
}

class Application : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::msgq::ResetForTests();
    presentation::RegisterPresentationApplication();
    app_ = CreateOleObject("powerpoint.application");  // letter case ignored
  }
  void TearDown() override {
    // The order matters: the application quits while still registered, then the reference goes,
    // then the registration. The check covers a SetUp that got no object.
    if (app_) Call(app_, "Quit");
    app_.Reset();
    presentation::UnregisterPresentationApplication();
    platform::msgq::ResetForTests();
  }
  Variant Open(std::string file) {
    // The name goes by reference to the parameter, which lives until the call returns. In
    // PowerPoint's Open the three flags are ReadOnly, Untitled and WithWindow.
    return Call(Get(app_, "Presentations"), "Open", {Variant::TextRef(&file), false, false, true});
  }

  // Declared before app_ and so destroyed after it: the deck files outlast the application that
  // opened them.
  TempDir dir_;
  ComPtr<IDispatch> app_;
};

TEST_F(Application, EventsOfTheDefaultSourceInterface) {
  const EventInterface events = EventInterfaceOf(app_.Get());
  const std::map<DISPID, std::string> expected = {
      {presentation::kEventPresentationOpen, "PresentationOpen"},
      {presentation::kEventSlideShowBegin, "SlideShowBegin"},
      {presentation::kEventSlideShowNextBuild, "SlideShowNextBuild"},
      {presentation::kEventSlideShowNextSlide, "SlideShowNextSlide"},
      {presentation::kEventSlideShowEnd, "SlideShowEnd"},
      {presentation::kEventPresentationClose, "PresentationClose"},
      {presentation::kEventPresentationConverting, "PresentationConverting"},
      {presentation::kEventSlideShowNoSuchSlide, "SlideShowNoSuchSlide"},
      {presentation::kEventSlideShowDisplayLost, "SlideShowDisplayLost"}};
  // Comparing the whole map also catches an event too many or a changed number, not just a missing
  // name.
  EXPECT_EQ(events.names, expected);
  // The type information of the application names its own members too.
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(app_->GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, info.Put()), S_OK);
  // Lower case on purpose, as the lookup has to ignore case; the number itself is not checked,
  // just that one is found.
  const std::string_view name = "presentations";
  DISPID id = 0;
  EXPECT_EQ(info->GetIDsOfNames(&name, 1, &id), S_OK);
}

TEST_F(Application, OpenFiresPresentationOpenWithThePresentation) {
  const EventInterface events = EventInterfaceOf(app_.Get());
  auto sink = MakeObject<RecordingSink>(events.iid);
  std::vector<std::string> seen;
  // Reading Name inside the handler also proves that the presentation still answers while its
  // close event is being fired.
  sink->on_event = [&](DISPID id, const Variant& arg) { seen.push_back(events.names.at(id) + " " + Get(arg, "Name").AsText()); };
  ASSERT_NE(Advise(app_.Get(), events.iid, sink.Get()), 0u);
  const std::string file = Write(dir_, "kinds.pptx", ShapeKinds());
  Open(file);
  // Quit has to close the open presentation and so fire PresentationClose. The application object
  // still answers afterwards, with a count of 0.
  Call(app_, "Quit");
  EXPECT_EQ(seen, (std::vector<std::string>{"PresentationOpen kinds.pptx", "PresentationClose kinds.pptx"}));
  EXPECT_EQ(Get(Get(app_, "Presentations"), "Count").AsInteger(), 0);
  // The connection is not undone here, so the sink can outlive this function, while its handler
  // refers to the locals `seen` and `events`. Clearing it keeps TearDown's Quit from reaching
  // them.
  sink->on_event = nullptr;
}

TEST_F(Application, PresentationsAndTheirNames) {
  const std::string file = Write(dir_, "kinds.pptx", ShapeKinds());
  const std::filesystem::path previous = std::filesystem::current_path();
  // The working directory belongs to the whole process, so it is changed for the one Open and put
  // back before the checks. FullName is read after that, which shows that the relative name was
  // resolved while opening.
  std::filesystem::current_path(std::filesystem::path(file).parent_path());
  const Variant pres = Open("kinds.pptx");  // a relative name
  std::filesystem::current_path(previous);
  EXPECT_EQ(Get(pres, "FullName").AsText(), file);
  EXPECT_EQ(Get(pres, "Name").AsText(), "kinds.pptx");
  const Variant all = Get(app_, "PRESENTATIONS");
  EXPECT_EQ(Get(all, "count").AsInteger(), 1);
  // Item takes a file name as well as a number, and ignores its case.
  EXPECT_EQ(Get(Call(all, "Item", {"KINDS.PPTX"}), "FullName").AsText(), file);
  EXPECT_EQ(Get(Get(app_, "ActivePresentation"), "FullName").AsText(), file);
  // With one presentation open, number 2 is an error and not an empty value.
  EXPECT_THROW(Call(all, "Item", {2}), AutomationError);
  EXPECT_EQ(Get(Get(pres, "Slides"), "Count").AsInteger(), 2);
  EXPECT_THROW(Get(pres, "SlideShowWindow"), AutomationError) << "no show running";
  Put(app_, "visible", true);
  // True is written but -1 is read: Office's three-state values use -1 for true and 0 for false.
  EXPECT_EQ(Get(app_, "Visible").AsInteger(), -1);
}

// Truncated: -1 when part of the file was left out for being too large (here a
// group nested past the limit), 0 for a whole deck; it cannot be written.
TEST_F(Application, TruncatedSaysPartOfTheFileWasLeftOut) {
  std::string deep = Sp(3, "fundo");
  // Each pass wraps the result of the last, so "fundo" ends up inside 40 groups while "topo" stays
  // at the top level. The deck must still open with its one slide.
  for (int i = 0; i < 40; ++i)
    deep = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"9\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
           deep + "</p:grpSp>";
  FixtureDeck part;
  part.slides = {{"slide1.xml", SlideXml(Sp(2, "topo") + deep), ""}};
  const Variant whole = Open(Write(dir_, "whole.pptx", ShapeKinds()));
  const Variant truncated = Open(Write(dir_, "part.pptx", part));
  EXPECT_EQ(Get(whole, "Truncated").AsInteger(), 0);
  EXPECT_EQ(Get(truncated, "truncated").AsInteger(), -1);
  EXPECT_EQ(Get(Get(truncated, "Slides"), "Count").AsInteger(), 1);
  EXPECT_THROW(Put(truncated, "Truncated", false), AutomationError);
}

// Damaged: -1 when the file was damaged and read only in part (here a zip cut
// before its central directory), 0 for a whole file; it cannot be written.
TEST_F(Application, DamagedSaysTheFileWasReadOnlyInPart) {
  const std::string file = Write(dir_, "cut.pptx", ShapeKinds());
  std::string bytes;
  {
    // The block closes the reading stream before the same file is written again.
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // These four bytes mark an entry of a zip's central directory. Cutting at the first one keeps
  // the local entries with their data but drops the index. If the mark were absent, resize would
  // throw, so an uncut file cannot slip through.
  bytes.resize(bytes.find("PK\x01\x02"));
  // The stream is a temporary, so the bytes are flushed and the file closed at the end of this
  // statement, before Open reads it.
  std::ofstream(dir_.File("cut.pptx"), std::ios::binary | std::ios::trunc) << bytes;
  const Variant whole = Open(Write(dir_, "whole.pptx", ShapeKinds()));
  const Variant damaged = Open(dir_.File("cut.pptx"));
  EXPECT_EQ(Get(whole, "Damaged").AsInteger(), 0);
  EXPECT_EQ(Get(damaged, "damaged").AsInteger(), -1);
  EXPECT_THROW(Put(damaged, "Damaged", false), AutomationError);
}

// The messages are CP1252, where \xE3 is the single byte for "ã"; in UTF-8 it would take two and
// the comparison would fail.
TEST_F(Application, FailedOpenSaysWhyInPortuguese) {
  std::ofstream(dir_.File("text.pptx")) << "not a presentation";
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {
      {dir_.File("absent.pptx"), "arquivo n\xE3o encontrado"},
      {dir_.File("text.pptx"), "formato n\xE3o suportado"},
  };
  for (const Case& c : cases) {
    try {
      Open(c.file);
      // Without this, an Open that succeeds would throw nothing and the case would pass unnoticed.
      ADD_FAILURE() << c.file << " opened";
    } catch (const AutomationError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // A failed open must leave no half-made presentation in the collection.
  EXPECT_EQ(Get(Get(app_, "Presentations"), "Count").AsInteger(), 0);
}

// The reader's walk of a slide, on every kind of shape: every member answers.
TEST_F(Application, EveryShapeAnswersTheWalk) {
  const Variant slide = Call(Get(Open(Write(dir_, "kinds.pptx", ShapeKinds())), "Slides"), "Item", {1});
  const Variant shapes = Get(slide, "Shapes");
  EXPECT_TRUE(Get(shapes, "HasTitle").AsBool());
  EXPECT_EQ(Get(Get(Get(Get(shapes, "Title"), "TextFrame"), "TextRange"), "Text").AsText(), "Vendas");
  // Types are PowerPoint's shape numbers: 14 placeholder, 13 picture, 9 line, 19 table, 1
  // autoshape. Animate is three-state, -1 for true. Level effect 1 means built by first-level
  // paragraphs, which is what build="p" on "Corpo" asks for.
  struct Expected {
    const char* name;
    int type;
    bool text_frame;
    const char* text;
    int animate;
    int level_effect;
    const char* alt;
  } expected[] = {
      {"Titulo", 14, true, "Vendas", 0, 0, ""},
      {"Foto", 13, false, "", 0, 0, "Um gato\rdormindo"},
      {"Linha", 9, false, "", 0, 0, ""},
      {"Tabela", 19, true, "A\rB", 0, 0, ""},
      {"Corpo", 1, true, "Norte\rSul", -1, 1, ""},
  };
  // Stops the test on a wrong count, since the loop below asks for five items by number.
  ASSERT_EQ(Get(shapes, "Count").AsInteger(), 5);
  for (int i = 1; i <= 5; ++i) {
    const Expected& e = expected[i - 1];
    const Variant shape = Call(shapes, "item", {i});
    EXPECT_EQ(Get(shape, "Name").AsText(), e.name);
    EXPECT_EQ(Get(shape, "Type").AsInteger(), e.type) << e.name;
    EXPECT_EQ(Get(shape, "HasTextFrame").AsBool(), e.text_frame) << e.name;
    EXPECT_EQ(Get(Get(shape, "AnimationSettings"), "Animate").AsInteger(), e.animate) << e.name;
    EXPECT_EQ(Get(Get(shape, "AnimationSettings"), "TextLevelEffect").AsInteger(), e.level_effect) << e.name;
    EXPECT_EQ(Get(shape, "AlternativeText").AsText(), e.alt) << e.name;
    EXPECT_EQ(Get(shape, "HasTable").AsBool(), e.type == 19) << e.name;
    if (e.text_frame) {
      EXPECT_EQ(Get(Get(Get(shape, "TextFrame"), "TextRange"), "Text").AsText(), e.text);
    } else {
      // Asking for a missing text frame is an error, which is why a walk has to check HasTextFrame
      // first.
      EXPECT_THROW(Get(shape, "TextFrame"), AutomationError) << e.name;
    }
  }
  const Variant body = Get(Get(Call(shapes, "Item", {5}), "TextFrame"), "TextRange");
  EXPECT_EQ(Get(Call(body, "Paragraphs", {2}), "Text").AsText(), "Sul");
  // Each paragraph's click step: Norte is there from the start, Sul comes with
  // the first click; a range answers for its first paragraph.
  EXPECT_EQ(Get(Call(body, "Paragraphs", {1}), "AnimationStep").AsInteger(), 0);
  EXPECT_EQ(Get(Call(body, "Paragraphs", {2}), "AnimationStep").AsInteger(), 1);
  // Five paragraphs from the second on run past the end, so the range is cut to "Sul".
  EXPECT_EQ(Get(Call(body, "Paragraphs", {2, 5}), "AnimationStep").AsInteger(), 1);
  // A start of 0 is not moved up to 1: two paragraphs from 0 cover positions 0 and 1, and just the
  // first paragraph lies there.
  EXPECT_EQ(Get(Call(body, "Paragraphs", {0, 2}), "Text").AsText(), "Norte");
  EXPECT_EQ(Get(body, "AnimationStep").AsInteger(), 0);
  // A start past the end gives an empty range that still answers, unlike the item number past the
  // end below.
  EXPECT_EQ(Get(Call(body, "Paragraphs", {3}), "AnimationStep").AsInteger(), 0) << "no such paragraph";
  EXPECT_EQ(Get(Get(Get(Call(shapes, "Item", {1}), "TextFrame"), "TextRange"), "AnimationStep").AsInteger(), 0);
  EXPECT_THROW(Call(shapes, "Item", {6}), AutomationError);
  const Variant notes = Get(Get(Get(slide, "NotesPage"), "Shapes"), "Placeholders");
  EXPECT_EQ(Get(notes, "Count").AsInteger(), 2);
  // The fixture writes the slide image as the first placeholder of a notes page, so the notes text
  // is the second.
  const Variant notes_body = Call(notes, "Item", {2});
  EXPECT_EQ(Get(Get(Get(notes_body, "TextFrame"), "TextRange"), "Text").AsText(), "nota");
  EXPECT_EQ(Get(slide, "SlideIndex").AsInteger(), 1);
  EXPECT_EQ(Get(Get(slide, "SlideShowTransition"), "Hidden").AsInteger(), 0);
}

// Text CP1252 cannot hold (another alphabet, typographic quotes) is there as the
// file has it through the Unicode members, paragraph by paragraph; a text CP1252
// holds gives its own UTF-8 form.
TEST_F(Application, TheFilesOwnTextIsThereInUnicode) {
  const std::string pic =
      "<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"Foto\" descr=\"صورة&#10;القاهرة\"/><p:cNvPicPr/><p:nvPr/>"
      "</p:nvPicPr><p:blipFill/><p:spPr/></p:pic>";
  const std::string body = "<a:p>" + TextRun("Москва é a capital") + "</a:p><a:p>" + TextRun("Norte") + "</a:p><a:p>" +
                           TextRun("“Sul”") + "<a:br/>" + TextRun("Леста") + "</a:p>";
  FixtureDeck deck;
  deck.slides = {{"slide1.xml",
                  SlideXml(pic + Sp(3, "Corpo", "", body) +
                           Sp(5, "Caixa", "", "<a:p>" + TextRun("Atenção") + "</a:p>")),
                  ""}};
  const Variant shapes = Get(Call(Get(Open(Write(dir_, "abc.pptx", deck)), "Slides"), "Item", {1}), "Shapes");
  const Variant photo = Call(shapes, "Item", {1});
  // One space stands for each letter CP1252 lacks: four for the first word, seven for the second.
  // The line break becomes \r.
  EXPECT_EQ(Get(photo, "AlternativeText").AsText(), "    \r       ");
  EXPECT_EQ(Get(photo, "UnicodeAlternativeText").AsText(), "صورة\rالقاهرة");
  const Variant range = Get(Get(Call(shapes, "Item", {2}), "TextFrame"), "TextRange");
  // Seven spaces: six for the letters of the first word and the real one after it. Curly quotes
  // become plain ones, and <a:br/> becomes \v, which keeps it apart from the \r between
  // paragraphs.
  EXPECT_EQ(Get(range, "Text").AsText(), "       \xE9 a capital\rNorte\r\"Sul\"\v     ");
  EXPECT_EQ(Get(range, "UnicodeText").AsText(), "Москва é a capital\rNorte\r“Sul”\vЛеста");
  // Both forms must be cut at the same paragraph bounds. The last case asks for five paragraphs
  // where two remain and gets those two.
  const struct {
    int start, length;
    const char* text;
    const char* unicode;
  } paragraphs[] = {
      {1, 1, "       \xE9 a capital", "Москва é a capital"},
      {2, 1, "Norte", "Norte"},
      {3, 1, "\"Sul\"\v     ", "“Sul”\vЛеста"},
      {1, 2, "       \xE9 a capital\rNorte", "Москва é a capital\rNorte"},
      {2, 5, "Norte\r\"Sul\"\v     ", "Norte\r“Sul”\vЛеста"},
  };
  for (const auto& p : paragraphs) {
    const Variant part = Call(range, "Paragraphs", {p.start, p.length});
    EXPECT_EQ(Get(part, "Text").AsText(), p.text) << p.start << "," << p.length;
    EXPECT_EQ(Get(part, "UnicodeText").AsText(), p.unicode) << p.start << "," << p.length;
  }
  const Variant box = Call(shapes, "Item", {3});
  EXPECT_EQ(Get(Get(Get(box, "TextFrame"), "TextRange"), "UnicodeText").AsText(), "Atenção");
  // A shape without a description gives empty text, not an error.
  EXPECT_EQ(Get(box, "UnicodeAlternativeText").AsText(), "");
}

// PlaceholderFormat.Type with PowerPoint's numbers; an error for a shape that is
// not a placeholder, as in PowerPoint.
TEST_F(Application, PlaceholderFormatTellsFootersApart) {
  FixtureDeck deck;
  deck.slides = {{"slide1.xml",
                  SlideXml(Sp(2, "Titulo", "<p:ph type=\"title\"/>") + Sp(3, "Corpo", "<p:ph idx=\"1\"/>") +
                           Sp(4, "Data", "<p:ph type=\"dt\" idx=\"10\"/>") +
                           Sp(5, "Rodape", "<p:ph type=\"ftr\" idx=\"11\"/>") +
                           Sp(6, "Numero", "<p:ph type=\"sldNum\" idx=\"12\"/>") + Sp(7, "Caixa")),
                  ""}};
  const Variant shapes = Get(Call(Get(Open(Write(dir_, "ph.pptx", deck)), "Slides"), "Item", {1}), "Shapes");
  // A <p:ph> without a type counts as an object placeholder, 7, although the shape is named
  // "Corpo". The others are title 1, date 16, footer 15 and slide number 13.
  const int expected[] = {1, 7, 16, 15, 13};
  for (int i = 1; i <= 5; ++i) {
    const Variant shape = Call(shapes, "Item", {i});
    EXPECT_EQ(Get(shape, "Type").AsInteger(), 14) << i;
    EXPECT_EQ(Get(Get(shape, "PlaceholderFormat"), "Type").AsInteger(), expected[i - 1]) << i;
  }
  EXPECT_THROW(Get(Call(shapes, "Item", {6}), "PlaceholderFormat"), AutomationError);
}

// Every real deck of the test data, through the object model: every shape of
// every slide answers what a reader's walk asks, without an error.
TEST_F(Application, RealDecksWalkWithoutErrors) {
  // Stops here if the directory is absent, as the iterator below would throw.
  ASSERT_TRUE(std::filesystem::is_directory(kDecks)) << kDecks;
  int walked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kDecks)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".pptx" && ext != ".odp" && ext != ".ppsx" && ext != ".fodp") continue;
    Variant pres;
    try {
      pres = Open(entry.path().string());
    } catch (const AutomationError&) {
      continue;  // damaged files fail to open (the open tests check how)
    }
    const Variant slides = Get(pres, "Slides");
    for (int s = 1; s <= Get(slides, "Count").AsInteger(); ++s) {
      const Variant shapes = Get(Call(slides, "Item", {s}), "Shapes");
      // Asked on slides with and without a title. It stands outside the no-throw check, so an
      // error here ends the whole test as a failure.
      Get(shapes, "HasTitle").AsBool();
      for (int i = 1; i <= Get(shapes, "Count").AsInteger(); ++i) {
        const Variant shape = Call(shapes, "Item", {i});
        SCOPED_TRACE(entry.path().filename().string() + " slide " + std::to_string(s) + " shape " + std::to_string(i));
        // Gathers the questions into one call for the check below. The first error ends the walk
        // of this shape, and the loop goes on with the next.
        const auto walk = [&shape] {
          Get(Get(shape, "AnimationSettings"), "Animate");
          Get(Get(shape, "AnimationSettings"), "TextLevelEffect");
          Get(shape, "AlternativeText").AsText();
          Get(shape, "Type");
          if (Get(shape, "HasTextFrame").AsBool()) Get(Get(Get(shape, "TextFrame"), "TextRange"), "Text").AsText();
        };
        EXPECT_NO_THROW(walk());
        ++walked;
      }
    }
    // Closed before the next deck, so that open presentations do not pile up over the directory.
    Call(pres, "Close");
  }
  // Fails if no deck was found or none opened, when the loop alone would have passed without
  // checking a shape.
  EXPECT_GT(walked, 0);
}

}  // namespace
