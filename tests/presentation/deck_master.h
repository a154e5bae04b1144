// The parts that make a fixture deck a whole presentation for an office suite
// to show: a theme, one slide master and one "title and content" layout whose
// placeholders carry the positions and text styles, the slide and notes sizes,
// and the content types of every part. Without them LibreOffice draws each
// slide black. Our reader needs none of it; it takes only the layout's
// placeholder types, and the layout's placeholders agree with Title() and
// Body() of deck_parts.h (a title, and idx 1 with no type, an object).
#pragma once

#include <string>
#include <utility>

namespace presentation_test::master {

inline constexpr const char* kDrawingNs = "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
inline constexpr const char* kCt = "application/vnd.openxmlformats-officedocument.";

// 16:9 slides, in EMU.
inline constexpr long kSlideWidth = 12192000, kSlideHeight = 6858000;
// Where the layout puts the title and the content; slides place other shapes
// inside the content area.
inline constexpr long kLeft = 838200, kWidth = 10515600;
inline constexpr long kTitleTop = 365125, kTitleHeight = 1325563;
inline constexpr long kContentTop = 1825625, kContentHeight = 4351338;

inline std::string Xfrm(long x, long y, long cx, long cy) {
  return "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
         std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>";
}

// A placeholder of a master or layout: its position and no text of its own.
inline std::string PlaceholderShape(int id, const std::string& name, const std::string& ph, long y, long cy,
                                    const std::string& body_pr = "<a:bodyPr/>") {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
         "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + ph + "</p:nvPr></p:nvSpPr><p:spPr>" +
         Xfrm(kLeft, y, kWidth, cy) + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody>" +
         body_pr + "<a:lstStyle/><a:p><a:endParaRPr lang=\"pt-BR\"/></a:p></p:txBody></p:sp>";
}

// A master's or layout's shape tree, after an optional background.
inline std::string Tree(const std::string& csld_attrs, const std::string& background, const std::string& shapes) {
  return "<p:cSld" + csld_attrs + ">" + background +
         "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
         "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
         "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>" + shapes + "</p:spTree></p:cSld>";
}

inline std::string Level(int level, long margin, int size, const std::string& bullet) {
  return "<a:lvl" + std::to_string(level) + "pPr marL=\"" + std::to_string(margin) +
         "\" indent=\"-228600\" algn=\"l\">" + bullet + "<a:defRPr sz=\"" + std::to_string(size) +
         "\" kern=\"1200\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mn-lt\"/>"
         "<a:ea typeface=\"+mn-ea\"/><a:cs typeface=\"+mn-cs\"/></a:defRPr></a:lvl" + std::to_string(level) + "pPr>";
}

inline std::string SlideMaster(const std::string& ns) {
  const std::string bullet = "<a:buFont typeface=\"Arial\"/><a:buChar char=\"&#8226;\"/>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:sldMaster " + ns + ">" +
         Tree("", "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>",
              PlaceholderShape(2, "Title Placeholder 1", "<p:ph type=\"title\"/>", kTitleTop, kTitleHeight,
                               "<a:bodyPr vert=\"horz\" anchor=\"ctr\"><a:normAutofit/></a:bodyPr>") +
                  PlaceholderShape(3, "Text Placeholder 2", "<p:ph type=\"body\" idx=\"1\"/>", kContentTop,
                                   kContentHeight, "<a:bodyPr vert=\"horz\"><a:normAutofit/></a:bodyPr>")) +
         "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
         "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
         "folHlink=\"folHlink\"/>"
         "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
         "<p:txStyles><p:titleStyle><a:lvl1pPr algn=\"l\"><a:defRPr sz=\"4400\" kern=\"1200\"><a:solidFill>"
         "<a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mj-lt\"/><a:ea typeface=\"+mj-ea\"/>"
         "<a:cs typeface=\"+mj-cs\"/></a:defRPr></a:lvl1pPr></p:titleStyle><p:bodyStyle>" +
         Level(1, 228600, 2800, bullet) + Level(2, 685800, 2400, bullet) + Level(3, 1143000, 2000, bullet) +
         "</p:bodyStyle><p:otherStyle>" + Level(1, 0, 1800, "") +
         "</p:otherStyle></p:txStyles></p:sldMaster>";
}

// The one layout: a title and a content placeholder (idx 1, no type), followed by
// any shapes the deck adds.
inline std::string SlideLayout(const std::string& ns, const std::string& extra_shapes) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:sldLayout " + ns + " type=\"obj\" preserve=\"1\">" +
         Tree(" name=\"Title and Content\"", "",
              PlaceholderShape(2, "Title 1", "<p:ph type=\"title\"/>", kTitleTop, kTitleHeight) +
                  PlaceholderShape(3, "Content Placeholder 2", "<p:ph idx=\"1\"/>", kContentTop, kContentHeight) +
                  extra_shapes) +
         "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
}

inline std::string Fill(const std::string& colour) {
  return "<a:solidFill><a:schemeClr val=\"" + colour + "\"/></a:solidFill>";
}

inline std::string Line(int width) {
  return "<a:ln w=\"" + std::to_string(width) + "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">" + Fill("phClr") +
         "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>";
}

inline std::string Fonts(const char* kind, const char* latin) {
  return std::string("<a:") + kind + "><a:latin typeface=\"" + latin + "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:" +
         kind + ">";
}

// A plain theme: black text on white, blue accents, Liberation Sans.
inline std::string Theme() {
  const std::pair<const char*, const char*> colours[] = {
      {"dk1", "000000"},     {"lt1", "FFFFFF"},     {"dk2", "1F3864"},    {"lt2", "E7E6E6"},
      {"accent1", "2F5597"}, {"accent2", "C55A11"}, {"accent3", "548235"}, {"accent4", "BF9000"},
      {"accent5", "4472C4"}, {"accent6", "70AD47"}, {"hlink", "0563C1"},   {"folHlink", "954F72"}};
  std::string scheme;
  for (const auto& [name, rgb] : colours)
    scheme += std::string("<a:") + name + "><a:srgbClr val=\"" + rgb + "\"/></a:" + name + ">";
  const std::string fills = Fill("phClr") + Fill("phClr") + Fill("phClr");
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a:theme ") + kDrawingNs + " name=\"KELBRIS\">" +
         "<a:themeElements><a:clrScheme name=\"KELBRIS\">" + scheme + "</a:clrScheme>"
         "<a:fontScheme name=\"KELBRIS\">" + Fonts("majorFont", "Liberation Sans") +
         Fonts("minorFont", "Liberation Sans") + "</a:fontScheme>"
         "<a:fmtScheme name=\"KELBRIS\"><a:fillStyleLst>" + fills + "</a:fillStyleLst><a:lnStyleLst>" +
         Line(6350) + Line(12700) + Line(19050) +
         "</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/>"
         "</a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>" +
         fills + "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/>"
         "</a:theme>";
}

inline std::string Override(const std::string& part, const std::string& type) {
  return "<Override PartName=\"" + part + "\" ContentType=\"" + kCt + type + "\"/>";
}

}  // namespace presentation_test::master
