// Office Open XML reading, on small decks the tests write: order, shapes, text,
// titles, tables, alternative text, timings, builds and notes.
#include <gtest/gtest.h>

#include <array>

#include "presentation/deck_fixture.h"
#include "presentation/presentation.h"

namespace {

using namespace presentation_test;
using presentation::OpenPresentation;
using presentation::Presentation;

// The deck is taken by value, so a caller can reuse one deck with its own layout for several cases
// without slides piling up. The folder is local to this function, so what is returned must not
// need the file again.
Presentation OneSlide(const std::string& xml, FixtureDeck deck = {}) {
  TempDir dir;
  deck.slides.push_back({"slide1.xml", xml, ""});
  return OpenPresentation(Write(dir, "deck.pptx", deck));
}

// Names stand for the shapes in these tests, and the list keeps the order in which the reader put
// them.
std::vector<std::string> Names(const presentation::Slide& slide) {
  std::vector<std::string> names;
  for (const auto& s : slide.shapes) names.push_back(s.name);
  return names;
}

TEST(OoxmlReader, SlideOrderFollowsSldIdLstNotFileNames) {
  TempDir dir;
  FixtureDeck deck;
  // The file names run against the list order on purpose: slide2.xml comes first, so slide1.xml
  // must end up with index 2 and number 2.
  deck.slides = {{"slide2.xml", SlideXml(Sp(2, "second file")), ""},
                 {"slide1.xml", SlideXml(Sp(2, "first file")), ""}};
  const Presentation p = OpenPresentation(Write(dir, "order.pptx", deck));
  ASSERT_EQ(p.slides.size(), 2u);
  EXPECT_EQ(p.slides[0].shapes[0].name, "second file");
  EXPECT_EQ(p.slides[1].shapes[0].name, "first file");
  EXPECT_EQ(p.slides[1].index, 2);
  EXPECT_EQ(p.slides[1].number, 2);
}

TEST(OoxmlReader, AlternateContentTakesOneBranch) {
  struct Case {
    // The trailing underscore is needed because requires is a keyword from C++20 on.
    const char* requires_;
    std::vector<std::string> names;
  } cases[] = {
      {"p14", {"choice"}},        // an understood namespace: the choice
      {"p159", {"fallback"}},     // not understood: the fallback, never both
  };
  for (const Case& c : cases) {
    const std::string shapes = std::string("<mc:AlternateContent><mc:Choice Requires=\"") + c.requires_ +
                               "\">" + Sp(2, "choice") + "</mc:Choice><mc:Fallback>" + Sp(3, "fallback") +
                               "</mc:Fallback></mc:AlternateContent>";
    // The whole list is compared, so taking both branches or neither fails as surely as taking the
    // wrong one.
    EXPECT_EQ(Names(OneSlide(SlideXml(shapes)).slides[0]), c.names) << c.requires_;
  }
}

TEST(OoxmlReader, GroupsWalkedDepthFirstAndTitleMovedFirst) {
  const std::string group_inner =
      "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"20\" name=\"Inner\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
      Sp(5, "G2") + "</p:grpSp>";
  const std::string group =
      "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"10\" name=\"Outer\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" +
      Sp(4, "G1") + group_inner + Sp(6, "G3") + "</p:grpSp>";
  const std::string shapes = Sp(2, "Before") + group + Sp(7, "Title", "<p:ph type=\"title\"/>") + Sp(8, "After");
  // A copy, not a reference: the Presentation that OneSlide returns is gone at the end of this
  // statement.
  const presentation::Slide slide = OneSlide(SlideXml(shapes)).slides[0];
  // In the file the title comes after the group. It moves to the front and the other shapes keep
  // their order, with G2 read between G1 and G3 where its group stands. The groups Outer and Inner
  // give no entries of their own.
  EXPECT_EQ(Names(slide), (std::vector<std::string>{"Title", "Before", "G1", "G2", "G3", "After"}));
  EXPECT_TRUE(slide.HasTitle());
  // These indexes count after the title has moved: 3 is G2, inside two groups, and 4 is G3, back
  // in the outer one.
  EXPECT_EQ(slide.shapes[3].group_depth, 2);
  EXPECT_EQ(slide.shapes[4].group_depth, 1);
}

TEST(OoxmlReader, TitlePlaceholderTypeInheritedFromLayoutByIdx) {
  FixtureDeck deck;
  // The layout's title has no idx, which counts as 0, so a bare p:ph on the slide finds it.
  deck.layout_shapes = Sp(2, "Layout title", "<p:ph type=\"title\"/>") +
                       Sp(3, "Layout subtitle", "<p:ph type=\"subTitle\" idx=\"1\"/>");
  struct Case {
    const char* ph;
    bool title;
  } cases[] = {
      {"<p:ph/>", true},                     // idx 0 matches the layout's title
      {"<p:ph idx=\"1\"/>", false},          // the layout's subtitle
      {"<p:ph idx=\"4294967295\"/>", false}, // no partner: obj
      {"<p:ph type=\"ctrTitle\"/>", true},
      {"<p:ph type=\"body\"/>", false},
  };
  for (const Case& c : cases) {
    // "Other" is written first, so the placeholder can reach position 0 only by being moved there
    // as the title.
    const presentation::Slide slide = OneSlide(SlideXml(Sp(9, "Other") + Sp(5, "Ph", c.ph)), deck).slides[0];
    EXPECT_EQ(slide.HasTitle(), c.title) << c.ph;
    EXPECT_EQ(slide.shapes[0].name, c.title ? "Ph" : "Other") << c.ph;
  }
}

// The placeholder type as p:ph names it, or as the layout's partner (same idx)
// names it when the slide's p:ph has no type.
TEST(OoxmlReader, PlaceholderTypeFromPhOrTheLayout) {
  using presentation::PlaceholderType;
  FixtureDeck deck;
  // The layout's only placeholder has idx 12. A slide's p:ph without a type takes its type from
  // there if the idx is the same, and otherwise counts as an object.
  deck.layout_shapes = Sp(2, "Layout number", "<p:ph type=\"sldNum\" idx=\"12\"/>");
  struct Case {
    const char* ph;
    PlaceholderType type;
  } cases[] = {
      {"", PlaceholderType::kNone},
      {"<p:ph type=\"ftr\" sz=\"quarter\" idx=\"11\"/>", PlaceholderType::kFooter},
      {"<p:ph type=\"dt\" idx=\"10\"/>", PlaceholderType::kDate},
      {"<p:ph type=\"sldNum\"/>", PlaceholderType::kSlideNumber},
      {"<p:ph idx=\"12\"/>", PlaceholderType::kSlideNumber},  // from the layout
      {"<p:ph type=\"hdr\"/>", PlaceholderType::kHeader},
      {"<p:ph type=\"ctrTitle\"/>", PlaceholderType::kCenterTitle},
      {"<p:ph idx=\"1\"/>", PlaceholderType::kObject},  // no partner
      {"<p:ph type=\"futuro\"/>", PlaceholderType::kOther},
  };
  for (const Case& c : cases) {
    const presentation::Slide slide = OneSlide(SlideXml(Sp(5, "Ph", c.ph)), deck).slides[0];
    ASSERT_EQ(slide.shapes.size(), 1u);
    EXPECT_EQ(slide.shapes[0].placeholder_type, c.type) << c.ph;
    // A type the reader does not know, such as futuro, gives kOther and still marks the shape as a
    // placeholder. Only a shape with no p:ph at all gives kNone.
    EXPECT_EQ(slide.shapes[0].is_placeholder, c.type != PlaceholderType::kNone) << c.ph;
  }
}

TEST(OoxmlReader, TextAsTextRangeGivesIt) {
  // A line break becomes \v and paragraphs are joined by \r, so the empty paragraph in the first
  // case shows as two \r in a row. A field adds its stored text, here the 7. A tab stop defined in
  // a:pPr is formatting and adds no character.
  struct Case {
    std::string paragraphs;
    std::string text;
  } cases[] = {
      {"<a:p>" + TextRun("A\tB") + "<a:br><a:rPr lang=\"en-US\"/></a:br>" + TextRun("C") +
           "<a:fld id=\"{1}\" type=\"slidenum\"><a:rPr/><a:t>7</a:t></a:fld></a:p><a:p/><a:p>" + TextRun("X") +
           "<a:endParaRPr/></a:p>",
       "A\tB\vC7\r\rX"},
      {"<a:p>" + TextRun(" ") + "</a:p>", " "},  // a blank run is kept
      {"<a:p><a:pPr><a:tabLst><a:tab pos=\"1\"/></a:tabLst></a:pPr>" + TextRun("no tab") + "</a:p>", "no tab"},
      // Curly quotes, dashes, ellipsis and bullets never become bytes 80-9F.
      {"<a:p>" + TextRun("\u201Cx\u201D \u2018y\u2019 a\u2013b\u2014c\u2026 \u2022 a\u00E7\u00E3o") + "</a:p>",
       "\"x\" 'y' a-b-c...   a\xE7\xE3o"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OneSlide(SlideXml(Sp(2, "T", "", c.paragraphs))).slides[0].shapes[0].text, c.text);
  }
}

TEST(OoxmlReader, TableIsOneTextFrameOneParagraphPerNonEmptyCell) {
  // attrs is pasted straight after the tag name, so it must be empty or begin with a space.
  auto cell = [](const std::string& attrs, const std::string& paragraphs) {
    return "<a:tc" + attrs + "><a:txBody><a:bodyPr/>" + paragraphs + "</a:txBody></a:tc>";
  };
  const std::string p = "<a:p>";
  // gridSpan and rowSpan mark the cell that shows a merged area, hMerge and vMerge the cells it
  // covers. The covered cells here hold text, so a reader that failed to skip them would let
  // "hidden" or "covered" through.
  const std::string rows =
      "<a:tr h=\"1\">" + cell(" gridSpan=\"2\"", p + TextRun("Merged") + "</a:p>") + cell(" hMerge=\"1\"", p + TextRun("hidden") + "</a:p>") +
      cell("", p + TextRun("H") + "<a:br/>" + TextRun("e") + "</a:p>") + "</a:tr>" +
      "<a:tr h=\"1\">" + cell(" rowSpan=\"2\"", p + TextRun("Tall") + "</a:p>") + cell("", "<a:p/>") +
      cell("", p + TextRun("one") + "</a:p><a:p>" + TextRun("two") + "</a:p>") + "</a:tr>" +
      "<a:tr h=\"1\">" + cell(" vMerge=\"1\"", p + TextRun("covered") + "</a:p>") + cell("", p + TextRun("last") + "</a:p>") + "</a:tr>";
  const std::string frame =
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"Table 3\"/><p:cNvGraphicFramePr/><p:nvPr/>"
      "</p:nvGraphicFramePr><p:xfrm/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">"
      "<a:tbl><a:tblGrid/>" + rows + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
  const presentation::Shape table = OneSlide(SlideXml(frame)).slides[0].shapes[0];
  EXPECT_EQ(table.kind, presentation::ShapeKind::kTable);
  EXPECT_TRUE(table.has_text_frame);
  // Row by row: Merged, the covered cell skipped, H and e with \v for the break; Tall, the empty
  // cell adding nothing, then a cell of two paragraphs giving one\rtwo; the covered cell skipped,
  // last.
  EXPECT_EQ(table.text, "Merged\rH\ve\rTall\rone\rtwo\rlast");
}

TEST(OoxmlReader, AlternativeTextDescrElseTitleWithLineBreaksAsCr) {
  // The breaks are written as character references because an XML parser turns a literal line
  // break inside an attribute into a space. Two LF stay two breaks, but CR followed by LF counts
  // as one. An empty descr gives way to the title just as a missing one does.
  struct Case {
    const char* attrs;
    const char* alt;
  } cases[] = {
      {" descr=\"A logo&#10;&#10;Generated\" title=\"T\"", "A logo\r\rGenerated"},
      {" descr=\"a&#13;&#10;b\"", "a\rb"},
      {" descr=\"\" title=\"Only title\"", "Only title"},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string pic =
        std::string("<p:pic><p:nvPicPr><p:cNvPr id=\"8\" name=\"Picture 3\"") + c.attrs +
        "/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill/><p:spPr/></p:pic>";
    const presentation::Shape shape = OneSlide(SlideXml(pic)).slides[0].shapes[0];
    EXPECT_EQ(shape.kind, presentation::ShapeKind::kPicture);
    EXPECT_FALSE(shape.has_text_frame);
    EXPECT_EQ(shape.alternative_text, c.alt) << c.attrs;
  }
}

TEST(OoxmlReader, HiddenSlideAndAutomaticAdvance) {
  FixtureDeck deck;
  // useTimings="0" sets a flag on the whole deck and leaves the slides' own values alone: slide 2
  // still reports its 3000 ms below.
  deck.pres_props = "<p:showPr useTimings=\"0\" loop=\"1\"/>";
  deck.slides = {
      {"slide1.xml", SlideXml(Sp(2, "a"), "show=\"0\""), ""},
      {"slide2.xml", SlideXml(Sp(2, "b"), "", "<p:transition advClick=\"0\" advTm=\"3000\"/>"), ""},
      {"slide3.xml",
       SlideXml(Sp(2, "c"), "show=\"1\"",
                "<mc:AlternateContent><mc:Choice Requires=\"p159\"><p:transition advTm=\"9\"><p159:morph/></p:transition>"
                "</mc:Choice><mc:Fallback><p:transition advTm=\"1500\"><p:fade/></p:transition></mc:Fallback></mc:AlternateContent>"),
       ""},
  };
  TempDir dir;
  const Presentation p = OpenPresentation(Write(dir, "timing.pptx", deck));
  EXPECT_FALSE(p.use_timings);
  EXPECT_TRUE(p.loop);
  EXPECT_TRUE(p.slides[0].hidden);
  EXPECT_FALSE(p.slides[0].advance_on_time);
  EXPECT_TRUE(p.slides[1].advance_on_time);
  EXPECT_EQ(p.slides[1].advance_ms, 3000);
  EXPECT_FALSE(p.slides[1].advance_on_click);
  EXPECT_FALSE(p.slides[2].hidden);
  EXPECT_EQ(p.slides[2].advance_ms, 1500);
  // This slide's transition has no advClick, and a missing advClick means that a click does
  // advance.
  EXPECT_TRUE(p.slides[2].advance_on_click);
}

TEST(OoxmlReader, ParagraphBuildsFromBldPAndTheTimingTree) {
  const std::string body = "<a:p>" + TextRun("zero") + "</a:p><a:p>" + TextRun("one") + "</a:p><a:p>" + TextRun("two") + "</a:p>";
  const std::string shapes = Sp(3, "Body", "", body) + Sp(4, "Still");
  // Each triple is a shape id with the first and last paragraph of a range, both included, and
  // each takes one click. The last paragraph is built first, so an order taken from the text
  // rather than from the timing tree would show.
  const presentation::Slide slide =
      OneSlide(SlideXml(shapes, "", Timing("<p:bldP spid=\"3\" grpId=\"0\" build=\"p\"/>", {{3, 2, 2}, {3, 0, 1}})))
          .slides[0];
  EXPECT_EQ(slide.click_steps, 2);
  const presentation::Shape& s = slide.shapes[0];
  EXPECT_TRUE(s.animate);
  EXPECT_EQ(s.animation_order, 1);
  // The builds are listed in the order they play: paragraph 2 on click 1, then paragraphs 0 and 1
  // together on click 2.
  ASSERT_EQ(s.paragraph_builds.size(), 3u);
  EXPECT_EQ(s.paragraph_builds[0].paragraph, 2);
  EXPECT_EQ(s.paragraph_builds[0].click, 1);
  EXPECT_EQ(s.paragraph_builds[1].paragraph, 0);
  EXPECT_EQ(s.paragraph_builds[2].click, 2);
  EXPECT_FALSE(slide.shapes[1].animate);
  EXPECT_EQ(presentation::TextLevelEffect(slide.shapes[1]), 0);
}

// Each paragraph's step as the show counts its clicks: an effect that runs by
// itself before the first click reveals at step 0 (it once said step 1 on a
// slide without clicks, so its text waited for a build that never came); a text
// built all at once appears with its shape's entrance, and so does a shape built
// whole (its text once counted as there from the start, and was heard before it
// appeared); a paragraph no entrance names is there from the start.
TEST(OoxmlReader, ParagraphStepsFollowTheShowsClicks) {
  // One entrance effect in its three nested time nodes. The outermost decides when it runs: a
  // delay of "indefinite" waits for a click, "0" starts by itself. An empty target animates the
  // whole shape, while a txEl names paragraphs. The node ids are the number followed by 1 to 4, so
  // effect 1 has 11 to 14 and stays clear of the root's ids 1 and 2.
  auto effect = [](int id, const char* node_type, bool click, int spid, const std::string& target) {
    const std::string n = std::to_string(id);
    return std::string("<p:par><p:cTn id=\"") + n + "1\" fill=\"hold\"><p:stCondLst><p:cond delay=\"" +
           (click ? "indefinite" : "0") + "\"/></p:stCondLst><p:childTnLst><p:par><p:cTn id=\"" + n +
           "2\"><p:childTnLst><p:par><p:cTn id=\"" + n + "3\" presetID=\"1\" presetClass=\"entr\" nodeType=\"" +
           node_type + "\"><p:childTnLst><p:set><p:cBhvr><p:cTn id=\"" + n + "4\"/><p:tgtEl><p:spTgt spid=\"" +
           std::to_string(spid) + "\">" + target +
           "</p:spTgt></p:tgtEl></p:cBhvr></p:set></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>"
           "</p:childTnLst></p:cTn></p:par>";
  };
  // st and end are both included, so equal values name a single paragraph.
  auto range = [](int p) {
    return "<p:txEl><p:pRg st=\"" + std::to_string(p) + "\" end=\"" + std::to_string(p) + "\"/></p:txEl>";
  };
  const std::string three = "<a:p>" + TextRun("a") + "</a:p><a:p>" + TextRun("b") + "</a:p><a:p>" + TextRun("c") + "</a:p>";
  const std::string two = "<a:p>" + TextRun("x") + "</a:p><a:p>" + TextRun("y") + "</a:p>";
  // Shape 5 has an effect but no bldP entry, which makes it the shape built whole. Shape 3 is
  // built by paragraph and shape 4 all at once.
  const std::string timing =
      "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" nodeType=\"tmRoot\"><p:childTnLst><p:seq><p:cTn id=\"2\" "
      "nodeType=\"mainSeq\"><p:childTnLst>" +
      effect(1, "afterEffect", false, 3, range(0)) + effect(2, "clickEffect", true, 3, range(1)) +
      effect(3, "clickEffect", true, 4, "") + effect(4, "clickEffect", true, 5, "") +
      "</p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst><p:bldLst>"
      "<p:bldP spid=\"3\" build=\"p\"/><p:bldP spid=\"4\" build=\"allAtOnce\"/></p:bldLst></p:timing>";
  const presentation::Slide slide =
      OneSlide(SlideXml(Sp(3, "Corpo", "", three) + Sp(4, "Junto", "", two) + Sp(5, "Inteiro", "", two), "", timing))
          .slides[0];
  // Three of the four effects wait for a click; the afterEffect adds no step.
  EXPECT_EQ(slide.click_steps, 3);
  // Shape 3: paragraph a appears by itself at step 0, b on the first click, and c has no entrance,
  // so 0 again. Shape 4 comes with the second click and shape 5 with the third, each bringing both
  // of its paragraphs.
  const struct {
    int shape;
    std::vector<int> steps;
  } cases[] = {{0, {0, 1, 0}}, {1, {2, 2}}, {2, {3, 3}}};
  for (const auto& c : cases) {
    std::vector<int> steps;
    for (int p = 0; p < static_cast<int>(c.steps.size()); ++p)
      steps.push_back(presentation::ParagraphStep(slide.shapes[c.shape], p));
    EXPECT_EQ(steps, c.steps) << slide.shapes[c.shape].name;
  }
  EXPECT_EQ(slide.shapes[0].animation_order, 1) << "the order stays counted from 1";
}

// A build range counts only the paragraphs the shape has: a range reaching the
// largest int once looped for ever, and many wide ranges took quadratic time.
TEST(OoxmlReader, BuildRangesClampedToTheShapesParagraphs) {
  const std::string body = "<a:p>" + TextRun("zero") + "</a:p><a:p>" + TextRun("one") + "</a:p><a:p>" +
                           TextRun("two") + "</a:p>";
  std::vector<std::array<int, 3>> wide;
  // The ranges run 0 to 10000, 10000 to 20000 and so on. Only the first touches the three
  // paragraphs, so the other 49 must add nothing and take no time.
  for (int n = 0; n < 50; ++n) wide.push_back({3, n * 10000, n * 10000 + 10000});
  struct Case {
    const char* what;
    std::vector<std::array<int, 3>> ranges;
    // The paragraphs left after clamping to 0..2. A range of -5 to 1 keeps 0 and 1, and one from 1
    // to the largest int keeps 1 and 2. An end before its start is an empty range and is not
    // turned round. In the first case the end is the largest int, which a counter compared with <=
    // could never pass.
    std::vector<int> built;
  } cases[] = {
      {"to the largest int", {{3, 2147473647, 2147483647}}, {}},
      {"from below zero", {{3, -5, 1}}, {0, 1}},
      {"past the end", {{3, 1, 2147483647}}, {1, 2}},
      {"fifty wide ranges", wide, {0, 1, 2}},
      {"end before start", {{3, 2, 0}}, {}},
  };
  for (const Case& c : cases) {
    const presentation::Shape s =
        OneSlide(SlideXml(Sp(3, "Body", "", body), "", Timing("<p:bldP spid=\"3\" build=\"p\"/>", c.ranges)))
            .slides[0]
            .shapes[0];
    std::vector<int> built;
    for (const auto& b : s.paragraph_builds) built.push_back(b.paragraph);
    EXPECT_EQ(built, c.built) << c.what;
  }
}

// Alternate content nested past the limit is left out, the shapes around it are
// read and the deck says that part was omitted (it once overflowed the stack).
TEST(OoxmlReader, AlternateContentNestedTooDeepIsLeftOut) {
  // Each level has a fallback and no choice, so the inner part can be reached only by going down
  // through every level.
  auto nested = [](int depth, const std::string& inner) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<mc:AlternateContent><mc:Fallback>";
    xml += inner;
    for (int i = 0; i < depth; ++i) xml += "</mc:Fallback></mc:AlternateContent>";
    return xml;
  };
  presentation::ReadLimits limits;
  // Taken from the default limits rather than written as a number, so the cases stay on either
  // side of the limit if it changes.
  const int deep = limits.max_nesting + 1;
  struct Case {
    int depth;
    std::vector<std::string> names;
    std::string text;
    bool truncated;
  } cases[] = {
      {limits.max_nesting, {"top", "inner", "body"}, "ab", false},
      {deep, {"top", "body"}, "a", true},
      {7000, {"top", "body"}, "a", true},  // the part stays under 1 MB: no ratio limit
  };
  for (const Case& c : cases) {
    // The same nesting is tried in both places it may occur, around a shape and around a run
    // inside a paragraph. At the limit "inner" and the "b" are both read; one level more loses
    // both, while "top", "body" and the "a" remain.
    const std::string run = nested(c.depth, TextRun("b"));
    const std::string shapes = Sp(2, "top") + nested(c.depth, Sp(3, "inner")) +
                               Sp(4, "body", "", "<a:p>" + TextRun("a") + run + "</a:p>");
    const Presentation p = OneSlide(SlideXml(shapes));
    EXPECT_EQ(Names(p.slides[0]), c.names) << c.depth;
    EXPECT_EQ(p.slides[0].shapes.back().text, c.text) << c.depth;
    EXPECT_EQ(p.truncated, c.truncated) << c.depth;
  }
}

// A reference to NUL in a run is dropped alone; the rest of the run stays.
TEST(OoxmlReader, NulCharacterReferenceDropsOnlyItself) {
  // The same character written in decimal, in hexadecimal with either case of x, and with leading
  // zeros. Matching one spelling would not be enough.
  for (const char* nul : {"&#0;", "&#x0;", "&#X00;", "&#000;"}) {
    const std::string run = std::string("<a:r><a:t>ab") + nul + "cd</a:t></a:r>";
    EXPECT_EQ(OneSlide(SlideXml(Sp(2, "S", "", "<a:p>" + run + "</a:p>"))).slides[0].shapes[0].text, "abcd") << nul;
  }
  // Other references are untouched.
  const std::string run = "<a:r><a:t>&#48;&#x41;&amp;</a:t></a:r>";
  // &#48; is the digit 0, code 48, not NUL. It must stay although its result looks like a zero.
  EXPECT_EQ(OneSlide(SlideXml(Sp(2, "S", "", "<a:p>" + run + "</a:p>"))).slides[0].shapes[0].text, "0A&");
}

// The timing is the same in every case, an entrance for the first paragraph, so the result depends
// only on the build attributes and on whether there is text. build="p" without bldLvl counts as
// level 1, and the same build on an empty paragraph gives 0.
TEST(OoxmlReader, TextLevelEffectValues) {
  struct Case {
    const char* bld;
    const char* paragraphs;
    int effect;
  } cases[] = {
      {"<p:bldP spid=\"3\" grpId=\"0\" build=\"p\"/>", "<a:p><a:r><a:t>t</a:t></a:r></a:p>", 1},
      {"<p:bldP spid=\"3\" grpId=\"0\" build=\"p\" bldLvl=\"2\"/>", "<a:p><a:r><a:t>t</a:t></a:r></a:p>", 2},
      {"<p:bldP spid=\"3\" grpId=\"0\" build=\"allAtOnce\"/>", "<a:p><a:r><a:t>t</a:t></a:r></a:p>", 16},
      {"<p:bldP spid=\"3\" grpId=\"0\" build=\"cust\"/>", "<a:p><a:r><a:t>t</a:t></a:r></a:p>", -2},
      {"<p:bldP spid=\"3\" grpId=\"0\"/>", "<a:p><a:r><a:t>t</a:t></a:r></a:p>", 0},   // whole shape
      {"<p:bldP spid=\"3\" grpId=\"0\" build=\"p\"/>", "<a:p/>", 0},                      // no text
  };
  for (const Case& c : cases) {
    const presentation::Shape s =
        OneSlide(SlideXml(Sp(3, "S", "", c.paragraphs), "", Timing(c.bld, {{3, 0, 0}}))).slides[0].shapes[0];
    EXPECT_EQ(presentation::TextLevelEffect(s), c.effect) << c.bld << c.paragraphs;
  }
}

TEST(OoxmlReader, NotesFromTheBodyPlaceholder) {
  TempDir dir;
  FixtureDeck deck;
  // The third field holds the notes as paragraphs. They are joined with \r like the text of a
  // shape, and a slide without notes gives an empty string rather than an error.
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "a")), "<a:p>" + TextRun("first") + "</a:p><a:p>" + TextRun("second") + "</a:p>"},
                 {"slide2.xml", SlideXml(Sp(2, "b")), ""}};
  const Presentation p = OpenPresentation(Write(dir, "notes.pptx", deck));
  EXPECT_EQ(p.slides[0].notes, "first\rsecond");
  EXPECT_EQ(p.slides[1].notes, "");
}

TEST(OoxmlReader, KindFromTheContentTypeNotTheExtension) {
  TempDir dir;
  FixtureDeck deck;
  // Both decks are saved as .pptx, so only the content type can tell them apart.
  deck.content_type = "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml";
  deck.slides = {{"slide1.xml", SlideXml(Sp(2, "a")), ""}};
  EXPECT_EQ(OpenPresentation(Write(dir, "show.pptx", deck)).kind, presentation::DeckKind::kSlideShow);
  deck.content_type = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
  // Caught by hand because the reason has to be checked as well as the type. Without ADD_FAILURE
  // the test would pass if the file simply opened.
  try {
    OpenPresentation(Write(dir, "word.pptx", deck));
    ADD_FAILURE() << "a word processing document opened";
  } catch (const presentation::OpenError& e) {
    EXPECT_EQ(e.reason(), presentation::OpenFailure::kUnsupported);
  }
}

}  // namespace
