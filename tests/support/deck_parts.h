// Slide parts for fixture decks and the demonstration deck: titles, bodies,
// text boxes revealed paragraph by paragraph, tables, pictures with a
// description, automatic advance. Texts are UTF-8 and escaped here.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "presentation/deck_fixture.h"

namespace deck_parts {

using presentation_test::Sp;

inline std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Paragraphs of plain runs; "\t" becomes a tab element and "\v" a line break.
inline std::string Paragraphs(const std::vector<std::string>& paragraphs) {
  std::string xml;
  for (const std::string& p : paragraphs) {
    xml += "<a:p>";
    std::string run;
    auto flush = [&] {
      if (!run.empty()) xml += "<a:r><a:t>" + Escape(run) + "</a:t></a:r>";
      run.clear();
    };
    for (char c : p) {
      if (c == '\t') {
        flush();
        xml += "<a:r><a:t>\t</a:t></a:r>";
      } else if (c == '\v') {
        flush();
        xml += "<a:br/>";
      } else {
        run += c;
      }
    }
    flush();
    xml += "</a:p>";
  }
  return xml;
}

inline std::string Title(int id, const std::string& text) {
  return Sp(id, "Title " + std::to_string(id), "<p:ph type=\"title\"/>", Paragraphs({text}));
}
inline std::string Body(int id, const std::vector<std::string>& paragraphs) {
  return Sp(id, "Content " + std::to_string(id), "<p:ph idx=\"1\"/>", Paragraphs(paragraphs));
}
// Where a shape stands on the slide, in EMU; an empty box leaves the position out
// (our reader needs none; an office suite showing the deck does).
struct Box {
  long x = 0, y = 0, cx = 0, cy = 0;
  bool Empty() const { return cx == 0 && cy == 0; }
};

inline std::string Rectangle(const Box& at) {
  return presentation_test::master::Xfrm(at.x, at.y, at.cx, at.cy) + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";
}

inline std::string TextBox(int id, const std::vector<std::string>& paragraphs, const Box& at = {}) {
  return Sp(id, "TextBox " + std::to_string(id), "", Paragraphs(paragraphs), "", at.Empty() ? "" : Rectangle(at));
}

// A table: one row per entry, one cell per text; with a box, its columns share
// the box's width.
inline std::string Table(int id, const std::vector<std::vector<std::string>>& rows, const Box& at = {}) {
  constexpr int kRowHeight = 370840;
  std::string xml;
  for (const auto& row : rows) {
    xml += "<a:tr h=\"" + std::to_string(kRowHeight) + "\">";
    for (const std::string& cell : row)
      xml += "<a:tc><a:txBody><a:bodyPr/>" + Paragraphs({cell}) + "</a:txBody></a:tc>";
    xml += "</a:tr>";
  }
  std::string frame = "<p:xfrm/>", grid = "<a:tblGrid/>";
  if (!at.Empty() && !rows.empty() && !rows[0].empty()) {
    frame = "<p:xfrm><a:off x=\"" + std::to_string(at.x) + "\" y=\"" + std::to_string(at.y) + "\"/><a:ext cx=\"" +
            std::to_string(at.cx) + "\" cy=\"" + std::to_string(at.cy) + "\"/></p:xfrm>";
    grid = "<a:tblGrid>";
    for (size_t c = 0; c < rows[0].size(); ++c)
      grid += "<a:gridCol w=\"" + std::to_string(at.cx / static_cast<long>(rows[0].size())) + "\"/>";
    grid += "</a:tblGrid>";
  }
  return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Table " +
         std::to_string(id) + "\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>" + frame +
         "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl>" + grid +
         xml + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

// A picture with its description; the image, when one is named by its
// relationship id, is the slide's media (the reader never needs it).
inline std::string Picture(int id, const std::string& description, const Box& at = {},
                           const std::string& image_rel = "") {
  const std::string fill = image_rel.empty() ? std::string("<p:blipFill/>")
                                             : "<p:blipFill><a:blip r:embed=\"" + image_rel +
                                                   "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>";
  return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Picture " + std::to_string(id) +
         "\" descr=\"" + Escape(description) + "\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>" + fill +
         (at.Empty() ? std::string("<p:spPr/>") : "<p:spPr>" + Rectangle(at) + "</p:spPr>") + "</p:pic>";
}

// Automatic advance after `ms` milliseconds.
inline std::string Advance(int ms) { return "<p:transition advTm=\"" + std::to_string(ms) + "\"/>"; }

// Shapes revealed by paragraph, one click per paragraph: (shape id, paragraphs),
// in click order.
inline std::string ParagraphBuilds(const std::vector<std::pair<int, int>>& shapes) {
  std::string pars, bld;
  int id = 2;
  for (const auto& [spid, count] : shapes) {
    bld += "<p:bldP spid=\"" + std::to_string(spid) + "\" grpId=\"0\" build=\"p\"/>";
    for (int p = 0; p < count; ++p) {
      const std::string a = std::to_string(++id), b = std::to_string(++id), c = std::to_string(++id),
                        d = std::to_string(++id);
      pars += "<p:par><p:cTn id=\"" + a + "\" fill=\"hold\"><p:stCondLst><p:cond delay=\"indefinite\"/></p:stCondLst>"
              "<p:childTnLst><p:par><p:cTn id=\"" + b + "\"><p:childTnLst><p:par><p:cTn id=\"" + c +
              "\" presetID=\"1\" presetClass=\"entr\" grpId=\"0\" nodeType=\"clickEffect\"><p:childTnLst>"
              "<p:set><p:cBhvr><p:cTn id=\"" + d + "\"/><p:tgtEl><p:spTgt spid=\"" + std::to_string(spid) +
              "\"><p:txEl><p:pRg st=\"" + std::to_string(p) + "\" end=\"" + std::to_string(p) +
              "\"/></p:txEl></p:spTgt></p:tgtEl></p:cBhvr></p:set></p:childTnLst></p:cTn></p:par>"
              "</p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>";
    }
  }
  return "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" nodeType=\"tmRoot\"><p:childTnLst><p:seq><p:cTn id=\"2\" "
         "nodeType=\"mainSeq\"><p:childTnLst>" + pars +
         "</p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst><p:bldLst>" + bld +
         "</p:bldLst></p:timing>";
}

}  // namespace deck_parts
