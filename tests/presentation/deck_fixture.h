// Small presentation files written by the tests: a few XML parts zipped with
// libzip into a temporary directory.
#pragma once

#include <zip.h>

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "presentation/deck_master.h"

namespace presentation_test {

// Builds a presentation as strings and packs it into a zip. A test composes slides from Sp,
// TextRun, SlideXml and Timing, puts them into a FixtureDeck and hands that to Write, which turns
// it into a list of named parts, links them by relationship ids and passes the list to WriteZip.
// The strings go into the XML unescaped, so a caller must write &amp; or &lt; itself. The
// namespaces here are declared on the root of the parts that use their prefixes.
inline constexpr const char* kNs =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" "
    "xmlns:p159=\"http://schemas.microsoft.com/office/powerpoint/2015/09/main\"";

// Start of a relationship type; the kind, such as "slide" or "image", is appended directly, hence
// the final slash.
inline const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A temporary directory removed with the object.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so it needs a writable array and not a literal.
    char pattern[] = "/tmp/kelbris-pres-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  // The object owns the directory: pass it by reference, as a copy would remove the files when it
  // goes.
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Writes the parts into a zip file.
inline void WriteZip(const std::string& file, const std::vector<std::pair<std::string, std::string>>& parts) {
  int error = 0;
  // ZIP_TRUNCATE drops what an existing file of that name held, so no old parts remain.
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, bytes] : parts) {
    // libzip reads the buffer when the archive is closed, not here, so it needs memory that lasts
    // until then. The final 1 below hands it over to be released with free, which calls for
    // malloc. The extra byte keeps the size above zero for an empty part.
    void* copy = malloc(bytes.size() + 1);
    memcpy(copy, bytes.data(), bytes.size());
    zip_source_t* source = zip_source_buffer(z, copy, bytes.size(), 1);
    // Overwriting lets a name occur twice, as when two slides use the same image file; the later
    // bytes win.
    zip_file_add(z, name.c_str(), source, ZIP_FL_OVERWRITE);
  }
  // The archive is written here; until then nothing has reached the file.
  zip_close(z);
}

// A shape: <p:sp> with a name, an id, an optional placeholder element, body
// paragraphs and shape properties (a position, a geometry).
inline std::string Sp(int id, const std::string& name, const std::string& ph = "",
                      const std::string& paragraphs = "<a:p><a:r><a:t>x</a:t></a:r></a:p>",
                      const std::string& cnv_extra = "", const std::string& sp_pr = "") {
  // `cnv_extra` follows the closing quote of the name directly, so it has to start with a space,
  // as in " descr=\"x\"".
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name + "\"" + cnv_extra +
         "/><p:cNvSpPr/><p:nvPr>" + ph + "</p:nvPr></p:nvSpPr>" +
         (sp_pr.empty() ? std::string("<p:spPr/>") : "<p:spPr>" + sp_pr + "</p:spPr>") + "<p:txBody><a:bodyPr/>" +
         paragraphs + "</p:txBody></p:sp>";
}

inline std::string TextRun(const std::string& text) { return "<a:r><a:t>" + text + "</a:t></a:r>"; }

// A slide part: shapes inside spTree, attributes of p:sld, elements after cSld.
inline std::string SlideXml(const std::string& shapes, const std::string& root_attrs = "",
                            const std::string& after = "") {
  // The shape tree is itself a group and starts with its own properties. They take id 1, so the
  // shapes of a slide count from 2.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:sld ") + kNs + " " + root_attrs +
         "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
         "<p:grpSpPr/>" + shapes + "</p:spTree></p:cSld>" + after + "</p:sld>";
}

struct FixtureSlide {
  std::string file;  // under ppt/slides/
  std::string xml;
  std::string notes;  // a notes part's body text, when not empty
};

// An image of a slide, related to it as `rel_id` (a picture's r:embed; rId1 is the
// layout and rId2 the notes).
struct FixtureMedia {
  int slide;  // 1-based, in sldIdLst order
  std::string rel_id;
  std::string file;  // under ppt/media/
  std::string bytes;
};

struct FixtureDeck {
  std::vector<FixtureSlide> slides;  // in sldIdLst order
  std::vector<FixtureMedia> media;
  // Replace this to write another kind of presentation; Write puts it into the content types with
  // or without a master.
  std::string content_type = "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
  std::string pres_props;  // the showPr element, when not empty
  std::string layout_shapes;  // shapes of the one slide layout
  // Adds a theme, a slide master, the layout's placeholders, the slide size and
  // every part's content type, so that an office suite can show the deck (the
  // demonstration deck); the other fixtures stay as small as they are.
  bool with_master = false;
};

// The parts that only a deck `with_master` has, and its content types.
inline void AddMasterParts(const FixtureDeck& deck, std::vector<std::pair<std::string, std::string>>& parts) {
  // Write calls this last, with its own parts already in the list.
  const std::string rels_head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  parts.emplace_back("ppt/slideMasters/slideMaster1.xml", master::SlideMaster(kNs));
  parts.emplace_back("ppt/slideMasters/_rels/slideMaster1.xml.rels",
                     rels_head + "<Relationship Id=\"rId1\" Type=\"" + kRel +
                         "slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                         kRel + "theme\" Target=\"../theme/theme1.xml\"/></Relationships>");
  parts.emplace_back("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                     rels_head + "<Relationship Id=\"rId1\" Type=\"" + kRel +
                         "slideMaster\" Target=\"../slideMasters/slideMaster1.xml\"/></Relationships>");
  parts.emplace_back("ppt/theme/theme1.xml", master::Theme());
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"png\" ContentType=\"image/png\"/>"
      "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"" + deck.content_type + "\"/>";
  // Goes over the finished list, so a part added after this loop would be left with the general
  // XML type.
  for (const auto& [name, bytes] : parts) {
    const std::pair<const char*, const char*> kinds[] = {
        {"ppt/slides/", "presentationml.slide+xml"},
        {"ppt/notesSlides/", "presentationml.notesSlide+xml"},
        {"ppt/slideLayouts/", "presentationml.slideLayout+xml"},
        {"ppt/slideMasters/", "presentationml.slideMaster+xml"},
        {"ppt/theme/", "theme+xml"},
        {"ppt/presProps.xml", "presentationml.presProps+xml"}};
    // Relationship parts share these prefixes, as in ppt/slides/_rels/slide1.xml.rels, but must
    // keep the type of their "rels" extension.
    if (name.find("/_rels/") != std::string::npos) continue;
    for (const auto& [prefix, type] : kinds) {
      // rfind from position 0 matches at the start of the name alone. Zip names have no leading
      // slash, while part names in the content types need one.
      if (name.rfind(prefix, 0) == 0) types += master::Override("/" + name, type);
    }
  }
  // Relies on [Content_Types].xml being the first part Write adds; its short list is replaced by
  // the full one.
  parts[0].second = types + "</Types>";
}

inline std::string Write(const TempDir& dir, const std::string& name, const FixtureDeck& deck) {
  std::vector<std::pair<std::string, std::string>> parts;
  // Has to stay the first part, because AddMasterParts rewrites it by position.
  parts.emplace_back("[Content_Types].xml",
                     "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                     "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"" + deck.content_type + "\"/></Types>");
  parts.emplace_back("_rels/.rels",
                     "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                     "<Relationship Id=\"rId1\" Type=\"" + kRel + "officeDocument\" Target=\"ppt/presentation.xml\"/></Relationships>");
  std::string ids, rels;
  int n = 0;
  for (const FixtureSlide& s : deck.slides) {
    ++n;
    // Slide 1 gets id 256, the lowest the format allows, and rId11. Starting there keeps slides
    // clear of rId1 to rId3, which the presentation uses for master, properties and theme.
    ids += "<p:sldId id=\"" + std::to_string(255 + n) + "\" r:id=\"rId" + std::to_string(10 + n) + "\"/>";
    rels += "<Relationship Id=\"rId" + std::to_string(10 + n) + "\" Type=\"" + kRel + "slide\" Target=\"slides/" + s.file + "\"/>";
    parts.emplace_back("ppt/slides/" + s.file, s.xml);
    std::string slide_rels = "<Relationship Id=\"rId1\" Type=\"" + kRel + "slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>";
    for (const FixtureMedia& m : deck.media) {
      // FixtureMedia counts slides from 1, as n does after the increment above.
      if (m.slide != n) continue;
      slide_rels += "<Relationship Id=\"" + m.rel_id + "\" Type=\"" + kRel + "image\" Target=\"../media/" + m.file + "\"/>";
      parts.emplace_back("ppt/media/" + m.file, m.bytes);
    }
    if (!s.notes.empty()) {
      // Named by the slide's position, not its file: the notes of the second slide are
      // notesSlide2.xml whatever that slide is called.
      const std::string notes_part = "notesSlide" + std::to_string(n) + ".xml";
      slide_rels += "<Relationship Id=\"rId2\" Type=\"" + kRel + "notesSlide\" Target=\"../notesSlides/" + notes_part + "\"/>";
      // The slide image comes first and has no paragraphs, which makes the notes text the second
      // placeholder.
      parts.emplace_back("ppt/notesSlides/" + notes_part,
                         std::string("<?xml version=\"1.0\"?><p:notes ") + kNs + "><p:cSld><p:spTree>" +
                             Sp(2, "Slide Image", "<p:ph type=\"sldImg\"/>", "") +
                             Sp(3, "Notes", "<p:ph type=\"body\" idx=\"1\"/>", s.notes) +
                             "</p:spTree></p:cSld></p:notes>");
    }
    parts.emplace_back("ppt/slides/_rels/" + s.file + ".rels",
                       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                           slide_rels + "</Relationships>");
  }
  rels += "<Relationship Id=\"rId2\" Type=\"" + kRel + "presProps\" Target=\"presProps.xml\"/>";
  std::string masters, sizes;
  if (deck.with_master) {
    rels += "<Relationship Id=\"rId1\" Type=\"" + kRel + "slideMaster\" Target=\"slideMasters/slideMaster1.xml\"/>"
            "<Relationship Id=\"rId3\" Type=\"" + kRel + "theme\" Target=\"theme/theme1.xml\"/>";
    // Master ids start at 2147483648, the lowest the format allows, well away from the slide ids.
    masters = "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>";
    sizes = "<p:sldSz cx=\"" + std::to_string(master::kSlideWidth) + "\" cy=\"" + std::to_string(master::kSlideHeight) +
            "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>";
  }
  // The format fixes this order: masters, slides, then sizes. Without a master the first and last
  // are empty strings and leave no trace.
  parts.emplace_back("ppt/presentation.xml", std::string("<?xml version=\"1.0\"?><p:presentation ") + kNs + ">" +
                                                 masters + "<p:sldIdLst>" + ids + "</p:sldIdLst>" + sizes +
                                                 "</p:presentation>");
  parts.emplace_back("ppt/_rels/presentation.xml.rels",
                     "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                         rels + "</Relationships>");
  parts.emplace_back("ppt/presProps.xml", std::string("<?xml version=\"1.0\"?><p:presentationPr ") + kNs + ">" +
                                              deck.pres_props + "</p:presentationPr>");
  if (deck.with_master) {
    // Added before the call below, so that the layout also gets its content type there.
    parts.emplace_back("ppt/slideLayouts/slideLayout1.xml", master::SlideLayout(kNs, deck.layout_shapes));
    AddMasterParts(deck, parts);
  } else {
    parts.emplace_back("ppt/slideLayouts/slideLayout1.xml",
                       std::string("<?xml version=\"1.0\"?><p:sldLayout ") + kNs + "><p:cSld><p:spTree>" +
                           deck.layout_shapes + "</p:spTree></p:cSld></p:sldLayout>");
  }
  const std::string file = dir.File(name);
  WriteZip(file, parts);
  return file;
}

// A main sequence with one click group per range: {spid, st, end}.
inline std::string Timing(const std::string& bld, const std::vector<std::array<int, 3>>& clicks) {
  std::string pars;
  // Ids 1 and 2 belong to the root and the main sequence. The first click takes 11 to 14, the
  // second 15 to 18, so none repeats.
  int id = 10;
  for (const auto& [spid, st, end] : clicks) {
    // Separate variables fix the order of the increments; inside one long + expression it would
    // not be guaranteed.
    const std::string a = std::to_string(++id), b = std::to_string(++id), c = std::to_string(++id),
                      d = std::to_string(++id);
    // The indefinite delay makes the group wait for a click. Paragraphs in pRg count from 0 and
    // the end is included, so {3, 1, 1} shows just the second paragraph of shape 3. The grpId of 0
    // has to match the one in the `bld` entry for that shape.
    pars += "<p:par><p:cTn id=\"" + a + "\" fill=\"hold\"><p:stCondLst><p:cond delay=\"indefinite\"/></p:stCondLst>"
            "<p:childTnLst><p:par><p:cTn id=\"" + b + "\"><p:childTnLst><p:par><p:cTn id=\"" +
            c + "\" presetID=\"1\" presetClass=\"entr\" grpId=\"0\" nodeType=\"clickEffect\"><p:childTnLst>"
            "<p:set><p:cBhvr><p:cTn id=\"" + d + "\"/><p:tgtEl><p:spTgt spid=\"" + std::to_string(spid) +
            "\"><p:txEl><p:pRg st=\"" + std::to_string(st) + "\" end=\"" + std::to_string(end) +
            "\"/></p:txEl></p:spTgt></p:tgtEl></p:cBhvr></p:set></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par>"
            "</p:childTnLst></p:cTn></p:par>";
  }
  return "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" nodeType=\"tmRoot\"><p:childTnLst><p:seq><p:cTn id=\"2\" nodeType=\"mainSeq\">"
         "<p:childTnLst>" + pars + "</p:childTnLst></p:cTn></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst><p:bldLst>" + bld +
         "</p:bldLst></p:timing>";
}

}  // namespace presentation_test
