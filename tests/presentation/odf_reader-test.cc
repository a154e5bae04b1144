// OpenDocument reading, on a flat .fodp the test writes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "presentation/deck_fixture.h"
#include "presentation/presentation.h"

namespace {

// The title is deliberately the last shape of the first page and the picture sits inside a draw:g,
// so the test can tell the reader's shape order and group depth from the file's own order. The
// line break inside svg:desc is part of the data too: the test expects it back as a carriage
// return, so don't reflow this literal.
constexpr const char* kFlat = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles>
  <style:style style:name="dp2" style:family="drawing-page"><style:drawing-page-properties presentation:visibility="hidden"/></style:style>
  <style:style style:name="dp3" style:family="drawing-page"><style:drawing-page-properties presentation:transition-type="automatic" presentation:duration="PT00H00M05S"/></style:style>
 </office:automatic-styles>
 <office:body><office:presentation>
  <draw:page draw:name="p1" draw:style-name="dp2">
   <draw:custom-shape draw:name="Shape"><text:p>A<text:tab/>B<text:line-break/>C<text:s text:c="2"/>D</text:p><text:p/></draw:custom-shape>
   <draw:g><draw:frame draw:name="Pic"><draw:image/><svg:title>T</svg:title><svg:desc>line1
line2</svg:desc></draw:frame></draw:g>
   <draw:frame draw:name="Title" presentation:class="title"><draw:text-box><text:p>“Título”</text:p></draw:text-box></draw:frame>
   <presentation:notes><draw:frame presentation:class="notes"><draw:text-box><text:p>n1</text:p><text:list><text:list-item><text:p>n2</text:p></text:list-item></text:list></draw:text-box></draw:frame></presentation:notes>
  </draw:page>
  <draw:page draw:name="p2" draw:style-name="dp3"/>
 </office:presentation></office:body></office:document>
)";

// Reads both pages through the public entry point. The shapes are checked in the reader's order:
// the title first although the file has it last, then the custom shape, then the grouped picture.
TEST(OdfReader, FlatDocument) {
  presentation_test::TempDir dir;
  const std::string file = dir.File("deck.fodp");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before OpenPresentation reads it. A named stream would still hold the text in its buffer.
  std::ofstream(file, std::ios::binary) << kFlat;
  const presentation::Presentation p = presentation::OpenPresentation(file);
  // Fatal on purpose, as the lines below index both slides; the same holds for the shape count.
  ASSERT_EQ(p.slides.size(), 2u);
  const presentation::Slide& s = p.slides[0];
  EXPECT_TRUE(s.hidden);
  ASSERT_EQ(s.shapes.size(), 3u);
  EXPECT_TRUE(s.HasTitle());
  // Text is held in CP1252, so the accented letter is the single byte ED, and the curly quotes are
  // expected as straight ones. The hex escape ends before the t, which is no hex digit.
  EXPECT_EQ(s.shapes[0].text, "\"T\xEDtulo\"");
  // A text:tab gives a tab, a text:line-break a vertical tab and text:s with a count of 2 two
  // spaces. The empty second paragraph adds nothing but the carriage return that separates it from
  // the first.
  EXPECT_EQ(s.shapes[1].text, "A\tB\vC  D\r");
  EXPECT_EQ(s.shapes[2].kind, presentation::ShapeKind::kPicture);
  EXPECT_EQ(s.shapes[2].group_depth, 1);
  // The description wins over the svg:title beside it, whose T must not appear here.
  EXPECT_EQ(s.shapes[2].alternative_text, "line1\rline2");
  // A paragraph inside a list counts like a plain one: same separator, no bullet or indent.
  EXPECT_EQ(s.notes, "n1\rn2");
  // The file's own text is kept only where CP1252 lost something of it.
  EXPECT_EQ(s.shapes[0].unicode_text, "“Título”");
  // All of this text fits CP1252, so no second copy is kept. Empty means that text is already
  // complete, not that the shape has none.
  EXPECT_EQ(s.shapes[1].unicode_text, "");
  EXPECT_EQ(s.shapes[2].unicode_alternative_text, "");
  EXPECT_FALSE(p.slides[1].hidden);
  EXPECT_TRUE(p.slides[1].advance_on_time);
  // The style's duration PT00H00M05S is 5 seconds, so 5 * 1000 = 5000 ms.
  EXPECT_EQ(p.slides[1].advance_ms, 5000);
}

// A flat document of one page holding `shapes`.
std::string FlatPage(const std::string& shapes) {
  // The shapes go in as they are, with no escaping, so callers must pass well-formed XML and write
  // a literal angle bracket as an entity.
  return std::string(R"(<?xml version="1.0"?><office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"><office:body><office:presentation>)") +
         "<draw:page>" + shapes + "</draw:page></office:presentation></office:body></office:document>";
}

// Writes the XML to a file, because the reader takes a path. The folder object lives only for this
// call, so callers work from the returned presentation alone. Without limits given, the reader's
// defaults apply.
presentation::Presentation OpenFlat(const std::string& xml, const presentation::ReadLimits& limits = {}) {
  presentation_test::TempDir dir;
  const std::string file = dir.File("deck.fodp");
  std::ofstream(file, std::ios::binary) << xml;
  return presentation::OpenPresentation(file, limits);
}

// The depth counts repeats of the opening string, not elements: a string that opens two elements
// nests twice as deep. Depth 2 around x gives open open x close close, and depth 0 gives x alone.
std::string Nested(const std::string& open, const std::string& close, int depth, const std::string& inner) {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += open;
  xml += inner;
  for (int i = 0; i < depth; ++i) xml += close;
  return xml;
}

// Spans and lists nested past the limit are left out (they once overflowed the
// stack); the text around them is read and the deck says part was omitted.
TEST(OdfReader, NestingTooDeepIsLeftOut) {
  // Taken from the defaults that OpenFlat also uses, so the cases stay on their side of the limit
  // if it changes.
  const int limit = presentation::ReadLimits().max_nesting;
  const std::string span = "<text:span>", span_end = "</text:span>";
  // One repeat opens two elements, the list and its item, hence limit / 2 - 1 repeats in the case
  // that must fit: a limit of 100 would give 49 repeats, 98 elements.
  const std::string list = "<text:list><text:list-item>", list_end = "</text:list-item></text:list>";
  struct Case {
    const char* what;
    std::string shape_text;
    std::string text;
    bool truncated;
  } cases[] = {
      {"spans within the limit", "<text:p>a" + Nested(span, span_end, limit - 1, "b") + "</text:p>", "ab", false},
      {"spans too deep", "<text:p>a" + Nested(span, span_end, limit + 1, "b") + "</text:p>", "a", true},
      {"many spans", "<text:p>a" + Nested(span, span_end, 70000, "b") + "</text:p>", "a", true},
      {"lists within the limit", "<text:p>a</text:p>" + Nested(list, list_end, limit / 2 - 1, "<text:p>b</text:p>"),
       "a\rb", false},
      {"lists too deep", "<text:p>a</text:p>" + Nested(list, list_end, 40000, "<text:p>b</text:p>"), "a", true},
  };
  for (const Case& c : cases) {
    const presentation::Presentation p =
        OpenFlat(FlatPage("<draw:custom-shape draw:name=\"S\">" + c.shape_text + "</draw:custom-shape>"));
    ASSERT_EQ(p.slides.size(), 1u) << c.what;
    ASSERT_EQ(p.slides[0].shapes.size(), 1u) << c.what;
    // In the case of lists too deep the text is a alone, without a trailing carriage return: a
    // paragraph that is left out leaves no separator behind.
    EXPECT_EQ(p.slides[0].shapes[0].text, c.text) << c.what;
    // Checked in both directions, so a deck that was read whole must not claim an omission.
    EXPECT_EQ(p.truncated, c.truncated) << c.what;
  }
}

// ODF's white-space rules: the blanks that only indent the file collapse (no tab,
// no line of blanks is read), text:s, text:tab and text:line-break are kept, and
// a page number field is the page's number, not the stand-in the file holds.
TEST(OdfReader, WhiteSpaceOfTheFileCollapsesAndFieldsGiveTheirValue) {
  // Collapsing looks across element borders: a space before a span and one at its start make a
  // single space. Blanks at a paragraph's start or end, or right after a tab or line break
  // element, vanish.
  struct Case {
    const char* what;
    std::string paragraphs;
    // Spaces from text:s never collapse: one typed space plus a count of 2 makes three. A
    // paragraph of blanks becomes empty but still counts, so its separator stays before the x.
    std::string text;
  } cases[] = {
      {"indented spans",
       "<text:p>\n\t\t<text:span>Teste de </text:span>\n\t\t<text:span>\n\t\t\t<text:line-break/>\n\t\t</text:span>"
       "\n\t\t<text:span>ODF</text:span>\n\t</text:p>",
       "Teste de \vODF"},
      {"runs of blanks", "<text:p>  um \t\r\n dois  </text:p>", "um dois"},
      {"blanks across spans", "<text:p>um <text:span> dois</text:span></text:p>", "um dois"},
      {"text:s kept after a space", "<text:p>a <text:s text:c=\"2\"/>b</text:p>", "a   b"},
      {"text:s at the start", "<text:p><text:s/>a</text:p>", " a"},
      {"tab element kept, tab character collapsed", "<text:p>a<text:tab/>b\tc</text:p>", "a\tb c"},
      {"blank after a tab element", "<text:p>a<text:tab/> b</text:p>", "a\tb"},
      {"only blanks", "<text:p> \n\t </text:p><text:p>x</text:p>", "\rx"},
      {"page number", "<text:p>Slide <text:page-number>&lt;number&gt;</text:page-number></text:p>", "Slide 1"},
      {"other fields by their text",
       "<text:p><text:date>15/12/2026</text:date> <text:time>14:30</text:time> <text:title>Plano</text:title></text:p>",
       "15/12/2026 14:30 Plano"},
  };
  for (const Case& c : cases) {
    const presentation::Presentation p =
        OpenFlat(FlatPage("<draw:custom-shape draw:name=\"S\">" + c.paragraphs + "</draw:custom-shape>"));
    ASSERT_EQ(p.slides[0].shapes.size(), 1u) << c.what;
    EXPECT_EQ(p.slides[0].shapes[0].text, c.text) << c.what;
  }
}

// The second page's number field reads 2; so do its notes.
TEST(OdfReader, PageNumberFieldIsThePagesNumber) {
  // The field's stored text is no number, so a right answer can only come from the reader's own
  // page count.
  const std::string page = "<draw:frame presentation:class=\"page-number\"><draw:text-box><text:p><text:page-number>"
                           "&lt;number&gt;</text:page-number></text:p></draw:text-box></draw:frame>";
  std::string xml = FlatPage(page);
  const std::string second = "<draw:page>" + page + "<presentation:notes><draw:frame presentation:class=\"notes\">"
                             "<draw:text-box><text:p>p. <text:page-number>?</text:page-number></text:p></draw:text-box>"
                             "</draw:frame></presentation:notes></draw:page>";
  // The new page must land inside office:presentation, after the first page. FlatPage writes that
  // closing tag once; were it not found, insert would throw on npos.
  xml.insert(xml.find("</office:presentation>"), second);
  const presentation::Presentation p = OpenFlat(xml);
  ASSERT_EQ(p.slides.size(), 2u);
  EXPECT_EQ(p.slides[0].shapes[0].text, "1");
  EXPECT_EQ(p.slides[1].shapes[0].text, "2");
  // The notes hold a different stored text, a question mark, and still take the number of the page
  // they belong to.
  EXPECT_EQ(p.slides[1].notes, "p. 2");
}

TEST(OdfReader, PlaceholderTypeFromThePresentationClass) {
  using presentation::PlaceholderType;
  struct Case {
    const char* cls;
    PlaceholderType type;
  } cases[] = {
      {"", PlaceholderType::kNone},
      {"footer", PlaceholderType::kFooter},
      {"date-time", PlaceholderType::kDate},
      {"page-number", PlaceholderType::kSlideNumber},
      {"header", PlaceholderType::kHeader},
      {"title", PlaceholderType::kTitle},
      {"subtitle", PlaceholderType::kSubtitle},
      {"outline", PlaceholderType::kBody},
      {"handout", PlaceholderType::kOther},
  };
  for (const Case& c : cases) {
    // The empty class stands for a frame without the attribute, which is left out altogether
    // rather than written empty.
    const std::string cls = *c.cls ? std::string(" presentation:class=\"") + c.cls + "\"" : std::string();
    const presentation::Presentation p =
        OpenFlat(FlatPage("<draw:frame" + cls + "><draw:text-box><text:p>x</text:p></draw:text-box></draw:frame>"));
    ASSERT_EQ(p.slides[0].shapes.size(), 1u) << c.cls;
    EXPECT_EQ(p.slides[0].shapes[0].placeholder_type, c.type) << c.cls;
    // A class without a type of its own, such as handout, still makes a placeholder, of type
    // kOther. Only a frame without a class is none.
    EXPECT_EQ(p.slides[0].shapes[0].is_placeholder, c.type != PlaceholderType::kNone) << c.cls;
  }
}

// Runs of spaces count against the deck's text: a page of <text:s text:c="1000"/>
// once grew memory a hundredfold.
TEST(OdfReader, RunsOfSpacesStopAtTheTextBudget) {
  presentation::ReadLimits limits;
  limits.max_text_bytes = 5000;
  std::string spaces;
  // This asks for 100 * 1000 = 100000 spaces from a few kilobytes of XML, twenty times the budget.
  for (int i = 0; i < 100; ++i) spaces += "<text:s text:c=\"1000\"/>";
  const std::string shapes = "<draw:custom-shape draw:name=\"A\"><text:p>" + spaces + "</text:p></draw:custom-shape>"
                             "<draw:custom-shape draw:name=\"B\"><text:p>b</text:p></draw:custom-shape>";
  const presentation::Presentation p = OpenFlat(FlatPage(shapes), limits);
  ASSERT_EQ(p.slides[0].shapes.size(), 2u);
  // The budget is 5000 and the name A is charged first, leaving 4999. Four runs fit whole and the
  // fifth is cut after 999 spaces, so a run can stop part way.
  EXPECT_EQ(p.slides[0].shapes[0].text.size(), 4999u);  // the name took one byte
  // The shape after the cut is still listed, but its text finds the budget spent.
  EXPECT_EQ(p.slides[0].shapes[1].text, "");
  EXPECT_TRUE(p.truncated);
}

// One effect of a main sequence: `node_type` (on-click, with-previous,
// after-previous), its class, and the element it names.
std::string Effect(const std::string& node_type, const std::string& preset_class, const std::string& target) {
  // The anim:set is the same for every class, so the preset class alone tells an entrance from an
  // emphasis.
  return "<anim:par smil:begin=\"0s\" presentation:node-type=\"" + node_type + "\" presentation:preset-class=\"" +
         preset_class + "\"><anim:set smil:targetElement=\"" + target +
         "\" smil:attributeName=\"visibility\" smil:to=\"visible\"/></anim:par>";
}

// A page's animations as LibreOffice writes them: one group per click, effects
// naming shapes or single paragraphs. Each paragraph gets the click that shows
// it, effects before the first click show at step 0, and the page counts the
// clicks the show will take. They were once not read at all.
TEST(OdfReader, AnimationsGiveEachParagraphItsClick) {
  // The outer element waits for the next click and the inner one holds the effects; the end string
  // closes both. The two must be changed together.
  const std::string group = "<anim:par smil:begin=\"next\"><anim:par smil:begin=\"0s\">";
  const std::string end = "</anim:par></anim:par>";
  // The first group starts at 0s, so pic needs no click. Click 1 shows a, click 2 shows b together
  // with s2, and click 3 only emphasises f1 and names an element that doesn't exist.
  const std::string timing =
      "<anim:par presentation:node-type=\"timing-root\"><anim:seq presentation:node-type=\"main-sequence\">"
      "<anim:par smil:begin=\"0s\"><anim:par smil:begin=\"0s\">" + Effect("after-previous", "entrance", "pic") + end +
      group + Effect("on-click", "entrance", "a") + end +
      group + Effect("on-click", "entrance", "b") + Effect("with-previous", "entrance", "s2") + end +
      group + Effect("on-click", "emphasis", "f1") + Effect("with-previous", "entrance", "nowhere") + end +
      "</anim:seq></anim:par>";
  // The ids come in three spellings, xml:id, text:id and draw:id, and effects must find them all.
  // The slide is a copy; a reference would dangle once the temporary presentation is gone.
  const presentation::Slide slide = OpenFlat(FlatPage(
      "<draw:frame draw:name=\"Corpo\" xml:id=\"f1\"><draw:text-box><text:list><text:list-item><text:p>Sempre</text:p>"
      "</text:list-item><text:list-item><text:p xml:id=\"a\">Um</text:p></text:list-item></text:list>"
      "<text:p text:id=\"b\">Dois</text:p></draw:text-box></draw:frame>"
      "<draw:custom-shape draw:name=\"Junto\" draw:id=\"s2\"><text:p>x</text:p></draw:custom-shape>"
      "<draw:frame draw:name=\"Foto\" xml:id=\"pic\"><draw:image/></draw:frame>"
      "<draw:frame draw:name=\"Parado\"><draw:text-box><text:p>y</text:p></draw:text-box></draw:frame>" +
      timing)).slides[0];
  // The third click counts although it brings nothing new into view.
  EXPECT_EQ(slide.click_steps, 3);
  ASSERT_EQ(slide.shapes.size(), 4u);
  const struct {
    bool animate;
    // Not unique: two shapes share order 1, so it can't serve as a key.
    int order;
    presentation::BuildKind build;
    // One entry for each paragraph, and the list's length sets how many paragraphs are asked
    // about. The picture has none. In the first shape, the paragraph no effect names is there from
    // step 0.
    std::vector<int> steps;
  } cases[] = {
      {true, 1, presentation::BuildKind::kParagraph, {0, 1, 2}},
      {true, 2, presentation::BuildKind::kWhole, {2}},  // built whole: appears with its entrance
      {true, 1, presentation::BuildKind::kWhole, {}},
      {false, 0, presentation::BuildKind::kNone, {0}},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const presentation::Shape& shape = slide.shapes[i];
    EXPECT_EQ(shape.animate, cases[i].animate) << shape.name;
    EXPECT_EQ(shape.animation_order, cases[i].order) << shape.name;
    EXPECT_EQ(shape.build, cases[i].build) << shape.name;
    std::vector<int> steps;
    for (int p = 0; p < static_cast<int>(cases[i].steps.size()); ++p)
      steps.push_back(presentation::ParagraphStep(shape, p));
    EXPECT_EQ(steps, cases[i].steps) << shape.name;
  }
  EXPECT_EQ(slide.shapes[1].entrance_click, 2);
  EXPECT_EQ(slide.shapes[2].entrance_click, 0);
  EXPECT_EQ(presentation::TextLevelEffect(slide.shapes[0]), 1);
}

}  // namespace
