// OpenDocument reading, on a flat .fodp the test writes.
#include <gtest/gtest.h>

#include <fstream>

#include "presentation/deck_fixture.h"
#include "presentation/presentation.h"

namespace {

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

TEST(OdfReader, FlatDocument) {
  presentation_test::TempDir dir;
  const std::string file = dir.File("deck.fodp");
  std::ofstream(file, std::ios::binary) << kFlat;
  const presentation::Presentation p = presentation::OpenPresentation(file);
  ASSERT_EQ(p.slides.size(), 2u);
  const presentation::Slide& s = p.slides[0];
  EXPECT_TRUE(s.hidden);
  ASSERT_EQ(s.shapes.size(), 3u);
  EXPECT_TRUE(s.HasTitle());
  EXPECT_EQ(s.shapes[0].text, "\"T\xEDtulo\"");
  EXPECT_EQ(s.shapes[1].text, "A\tB\vC  D\r");
  EXPECT_EQ(s.shapes[2].kind, presentation::ShapeKind::kPicture);
  EXPECT_EQ(s.shapes[2].group_depth, 1);
  EXPECT_EQ(s.shapes[2].alternative_text, "line1\rline2");
  EXPECT_EQ(s.notes, "n1\rn2");
  EXPECT_FALSE(p.slides[1].hidden);
  EXPECT_TRUE(p.slides[1].advance_on_time);
  EXPECT_EQ(p.slides[1].advance_ms, 5000);
}

}  // namespace
