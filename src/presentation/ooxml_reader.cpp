// Office Open XML presentations: package relationships, slide order, shapes in our
// order, their text, alternative text, builds, timings (ooxml_timing.cpp) and notes.
#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/cp1252.h"
#include "presentation/budget.h"
#include "presentation/readers.h"

namespace presentation::detail {
namespace {

// One entry of a part's .rels file, keyed by its Id in Relationships. For an external one `target`
// is the address as written, not a part name, so `external` has to be tested before the target is
// handed to Package::Read.
struct Relationship {
  std::string type;
  std::string target;  // resolved part name
  bool external = false;
};
using Relationships = std::map<std::string, Relationship>;

// Relationship types, content types and graphic URIs are compared by their tails, so differing
// namespace prefixes in front do not matter. The size test comes first because the subtraction is
// unsigned.
bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Relationships sit in a _rels folder beside their part: "ppt/slides/slide1.xml" gives
// "ppt/slides/_rels/slide1.xml.rels", and a name without a slash, "a.xml", gives
// "_rels/a.xml.rels".
std::string RelsPartOf(std::string_view part) {
  const std::size_t slash = part.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
  return std::string(part.substr(0, slash)) + "/_rels/" + std::string(part.substr(slash + 1)) +
         ".rels";
}

Relationships ReadRelationships(const Package& package, std::string_view part,
                                const std::string& path) {
  Relationships rels;
  const auto bytes = package.Read(RelsPartOf(part));
  // A part need not have relationships, so a .rels part that cannot be read yields an empty map
  // rather than an error.
  if (!bytes) return rels;
  pugi::xml_document doc;
  ParseXml(doc, *bytes, path);
  for (pugi::xml_node r : doc.document_element().children()) {
    if (LocalName(r) != "Relationship") continue;
    Relationship rel;
    rel.type = r.attribute("Type").value();
    rel.external = std::string_view(r.attribute("TargetMode").value()) == "External";
    // Internal targets are written relative to the part that owns them, hence `part` as the base.
    rel.target = rel.external ? r.attribute("Target").value()
                              : ResolveTarget(part, r.attribute("Target").value());
    // emplace keeps the first entry when an Id is repeated.
    rels.emplace(r.attribute("Id").value(), rel);
  }
  return rels;
}

// Searches in the map's order, which is the text order of the Ids ("rId10" before "rId2"), not the
// order in the file. The result points into `rels` and is valid only as long as that map lives.
const Relationship* FirstOfType(const Relationships& rels, std::string_view type_tail) {
  for (const auto& [id, rel] : rels) {
    if (!rel.external && EndsWith(rel.type, type_tail)) return &rel;
  }
  return nullptr;
}

std::string Cp(std::string_view utf8) { return platform::Utf8ToCp1252(utf8); }

// The fallback applies only to an absent attribute; one that is present with a value other than
// "1" or "true" is false, even where the fallback is true.
bool XmlTrue(const pugi::xml_attribute& a, bool fallback) {
  if (!a) return fallback;
  const std::string_view v = a.value();
  return v == "1" || v == "true";
}

// The markup-compatibility namespaces whose elements this reader understands.
bool Understood(std::string_view uri) {
  static constexpr std::array<std::string_view, 4> kKnown = {
      "http://schemas.microsoft.com/office/powerpoint/2010/main",
      "http://schemas.microsoft.com/office/drawing/2010/main",
      "http://schemas.microsoft.com/office/powerpoint/2012/main",
      "http://schemas.openxmlformats.org/markup-compatibility/2006",
  };
  return std::find(kKnown.begin(), kKnown.end(), uri) != kKnown.end();
}

// The one branch of mc:AlternateContent to read: the first Choice whose required
// namespaces are all understood, else the Fallback (possibly none).
pugi::xml_node ChooseBranch(const pugi::xml_node& alternate) {
  for (pugi::xml_node c = alternate.first_child(); c; c = c.next_sibling()) {
    if (LocalName(c) == "Choice") {
      // Requires lists namespace prefixes separated by blanks. A prefix means nothing by itself,
      // so each is looked up in the scope of this Choice and judged by its URI. An empty list
      // leaves `all` true and the Choice is taken.
      std::istringstream prefixes(c.attribute("Requires").value());
      std::string prefix;
      bool all = true;
      while (prefixes >> prefix) all = all && Understood(NamespaceOf(c, prefix));
      if (all) return c;
    } else if (LocalName(c) == "Fallback") {
      return c;
    }
  }
  return {};
}

// The text of one a:p: runs, line breaks as VT, fields by their cached text.
// Alternate content nested deeper than the limit is left out.
void AppendParagraph(const pugi::xml_node& p, std::string& out, Budget& budget, int nesting = 0) {
  for (pugi::xml_node c = p.first_child(); c; c = c.next_sibling()) {
    const std::string_view name = LocalName(c);
    if (name == "r" || name == "fld") {
      // Only the t children hold text; run properties and other children are passed over.
      for (pugi::xml_node t = c.first_child(); t; t = t.next_sibling()) {
        if (LocalName(t) == "t") budget.AppendText(out, t.text().get());
      }
    } else if (name == "br") {
      budget.AppendText(out, "\v");
    } else if (name == "AlternateContent") {
      // The limit bounds the recursion, since a file can nest alternate content as deep as it
      // likes. Omit records the loss, which ends up in the deck's `truncated`.
      if (nesting + 1 > budget.limits().max_nesting) {
        budget.Omit();
      } else if (pugi::xml_node branch = ChooseBranch(c)) {
        AppendParagraph(branch, out, budget, nesting + 1);
      }
    }
  }
}

// Paragraphs of a txBody joined by CR (UTF-8).
std::string BodyText(const pugi::xml_node& body, Budget& budget) {
  std::string out;
  bool first = true;
  for (pugi::xml_node p = body.first_child(); p; p = p.next_sibling()) {
    if (LocalName(p) != "p") continue;
    // The separator goes before every paragraph but the first, empty ones included: "A", an empty
    // paragraph and "B" give "A\r\rB", so paragraph positions are kept.
    if (!first) budget.AppendText(out, "\r");
    first = false;
    AppendParagraph(p, out, budget);
  }
  return out;
}

// True for an empty text as well. TableText and DiagramText use it to drop entries that would only
// add blank paragraphs.
bool Blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == '\r' || c == '\v' || c == ' ' || c == '\t'; });
}

// A table's text: cells row by row, one paragraph per non-empty cell, covered
// cells of a merge skipped.
std::string TableText(const pugi::xml_node& tbl, Budget& budget) {
  std::string out;
  for (pugi::xml_node tr = tbl.first_child(); tr; tr = tr.next_sibling()) {
    if (LocalName(tr) != "tr") continue;
    for (pugi::xml_node tc = tr.first_child(); tc; tc = tc.next_sibling()) {
      if (LocalName(tc) != "tc") continue;
      // A merged area keeps its text in its first cell; the cells it covers are still present in
      // the row and carry these marks.
      if (XmlTrue(tc.attribute("hMerge"), false) || XmlTrue(tc.attribute("vMerge"), false)) {
        continue;
      }
      const std::string cell = BodyText(Child(tc, "txBody"), budget);
      if (Blank(cell)) continue;
      // Tested on `out` rather than on the cell's position, so skipped cells leave no separator:
      // "A", a blank cell and "B" give "A\rB".
      if (!out.empty()) out += '\r';
      out += cell;
    }
  }
  return out;
}

// What SlideReader::Placeholder found out about one shape. `type` is still the file's own word, to
// be mapped by PlaceholderTypeOf; it stays empty when `present` is false.
struct PlaceholderInfo {
  bool present = false;
  std::string type;  // after inheritance; "obj" when none
};

using LayoutTypes = std::map<unsigned long, std::string>;  // idx -> type

// The model's placeholder type for a p:ph type ("obj" when the file names none).
PlaceholderType PlaceholderTypeOf(std::string_view type) {
  static constexpr std::array<std::pair<std::string_view, PlaceholderType>, 15> kTypes = {{
      {"title", PlaceholderType::kTitle},       {"ctrTitle", PlaceholderType::kCenterTitle},
      {"subTitle", PlaceholderType::kSubtitle}, {"body", PlaceholderType::kBody},
      {"obj", PlaceholderType::kObject},        {"chart", PlaceholderType::kChart},
      {"tbl", PlaceholderType::kTable},         {"pic", PlaceholderType::kPicture},
      {"clipArt", PlaceholderType::kPicture},   {"media", PlaceholderType::kMedia},
      {"dgm", PlaceholderType::kDiagram},       {"hdr", PlaceholderType::kHeader},
      {"ftr", PlaceholderType::kFooter},        {"dt", PlaceholderType::kDate},
      {"sldNum", PlaceholderType::kSlideNumber},
  }};
  // A type outside the table becomes kOther. "obj" is in the table, so a placeholder for which no
  // type was found anywhere becomes kObject.
  for (const auto& [name, value] : kTypes) {
    if (name == type) return value;
  }
  return PlaceholderType::kOther;
}

// Gathers the types a layout gives its placeholders, at whatever depth they lie, for slide
// placeholders that name only an idx. A missing idx counts as 0. Placeholders without a type are
// left out, so a lookup for them ends in "obj", and the first of two with the same idx wins.
void CollectLayoutTypes(const pugi::xml_node& tree, LayoutTypes& types) {
  for (const pugi::xpath_node& found : tree.select_nodes(".//*[local-name()='ph']")) {
    const pugi::xml_node ph = found.node();
    const std::string_view type = ph.attribute("type").value();
    const unsigned long idx = ph.attribute("idx").as_ullong(0);
    if (!type.empty()) types.emplace(idx, std::string(type));
  }
}

// SmartArt text from the diagram's data model: one paragraph per non-empty node
// (connection points and presentation points carry no text of their own).
std::string DiagramText(const Package& package, const std::string& part, const std::string& path,
                        Budget& budget) {
  const auto bytes = package.Read(part);
  if (!bytes) return {};
  pugi::xml_document doc;
  ParseXml(doc, *bytes, path);
  std::string out;
  for (const pugi::xpath_node& pt :
       doc.select_nodes("/*[local-name()='dataModel']/*[local-name()='ptLst']/*[local-name()='pt']")) {
    const std::string_view type = pt.node().attribute("type").value();
    // A point without a type is an ordinary node, so the empty type passes; "asst" is an assistant
    // in an organisation chart and has text too.
    if (!type.empty() && type != "node" && type != "asst") continue;
    const std::string text = BodyText(Child(pt.node(), "t"), budget);
    if (Blank(text)) continue;
    if (!out.empty()) budget.AppendText(out, "\r");
    out += text;
  }
  return out;
}

// Turns one slide's shape tree into a flat list: Walk descends through groups and alternate
// content, Add builds a shape from each leaf. The reader keeps references to what it was given, so
// those objects must outlive it, and Read moves the list out, so one reader serves one slide.
class SlideReader {
 public:
  SlideReader(Budget& budget, const std::string& path, const LayoutTypes& layout, const Package& package,
              const Relationships& rels)
      : budget_(budget), limits_(budget.limits()), path_(path), layout_(layout), package_(package), rels_(rels) {}

  std::vector<Shape> Read(const pugi::xml_node& tree) {
    Walk(tree, 0, 0);
    // Our order: the first title placeholder first, the rest as they stand.
    auto title = std::find_if(shapes_.begin(), shapes_.end(), [](const Shape& s) { return s.is_title; });
    // Rotating moves the title to the front and leaves the order of the others alone: A, B, Title,
    // C becomes Title, A, B, C.
    if (title != shapes_.end()) std::rotate(shapes_.begin(), title, title + 1);
    return std::move(shapes_);
  }

 private:
  // `depth` counts groups, `nesting` every element walked into; what lies deeper
  // than their limits is left out.
  void Walk(const pugi::xml_node& tree, int depth, int nesting) {
    for (pugi::xml_node c = tree.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view name = LocalName(c);
      // This test comes before both recursive cases, so neither groups nor alternate content, nor
      // a mixture of the two, can drive the recursion past the limit.
      if ((name == "AlternateContent" || name == "grpSp") && nesting + 1 > limits_.max_nesting) {
        budget_.Omit();
      } else if (name == "AlternateContent") {
        // The chosen branch is walked at the same group depth, because alternate content is only a
        // wrapper and not a group in the deck.
        if (pugi::xml_node branch = ChooseBranch(c)) Walk(branch, depth, nesting + 1);
      } else if (name == "grpSp") {
        if (depth + 1 > limits_.max_group_depth) {
          budget_.Omit();
        } else {
          // A group gets no shape of its own; its members join the same list and tell their level
          // by `group_depth`.
          Walk(c, depth + 1, nesting + 1);
        }
      } else if (name == "sp" || name == "pic" || name == "graphicFrame" || name == "cxnSp" ||
                 name == "contentPart") {
        Add(c, name, depth);
      }
    }
  }

  // Settles the type in three steps: the slide's own, else the layout's for the same idx, else
  // "obj". A slide placeholder with idx 1 and no type is thus a "body" if the layout says so for
  // idx 1.
  PlaceholderInfo Placeholder(const pugi::xml_node& nv) const {
    PlaceholderInfo info;
    const pugi::xml_node ph = Child(Child(nv, "nvPr"), "ph");
    if (!ph) return info;
    info.present = true;
    info.type = ph.attribute("type").value();
    if (info.type.empty()) {
      const auto it = layout_.find(ph.attribute("idx").as_ullong(0));
      info.type = it != layout_.end() ? it->second : "obj";
    }
    return info;
  }

  void Add(const pugi::xml_node& node, std::string_view element, int depth) {
    // Tested before TakeShape, so a shape refused for the slide's own limit takes nothing from the
    // budget that all slides share.
    if (static_cast<int>(shapes_.size()) >= limits_.max_shapes_per_slide) {
      budget_.Omit();
      return;
    }
    if (!budget_.TakeShape()) return;
    pugi::xml_node nv;
    // The non-visual properties are named after the element (nvSpPr, nvPicPr, nvCxnSpPr and so
    // on); matching the "nv" start lets the same code serve all of them.
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
      if (LocalName(c).substr(0, 2) == "nv") {
        nv = c;
        break;
      }
    }
    const pugi::xml_node cnv = Child(nv, "cNvPr");
    Shape shape;
    shape.id = cnv.attribute("id").as_int(0);
    shape.name = Cp(budget_.Text(cnv.attribute("name").value()));
    std::string_view alt = cnv.attribute("descr").value();
    // The description is preferred, and the title is used only when there is none.
    if (alt.empty()) alt = cnv.attribute("title").value();
    const std::string alt_text = LineBreaksAsCr(budget_.Text(alt));
    shape.alternative_text = Cp(alt_text);
    shape.unicode_alternative_text = UnicodeIfLost(alt_text, shape.alternative_text);
    shape.group_depth = depth;
    const PlaceholderInfo ph = Placeholder(nv);
    std::string text;
    if (element == "sp") {
      // Set even when the shape has no txBody: an sp can hold text, and its text is then simply
      // empty.
      shape.has_text_frame = true;
      const pugi::xml_node body = Child(node, "txBody");
      text = BodyText(body, budget_);
      const bool text_box = XmlTrue(Child(nv, "cNvSpPr").attribute("txBox"), false);
      shape.kind = text_box ? ShapeKind::kText : ShapeKind::kAutoShape;
      // Uses the type after inheritance, so a title known only through the layout counts too. Read
      // relies on this flag to find the shape to put first.
      shape.is_title = ph.present && (ph.type == "title" || ph.type == "ctrTitle");
    } else if (element == "pic") {
      const pugi::xml_node nvpr = Child(nv, "nvPr");
      // Video and sound are stored as a picture with a media reference among its properties. The
      // last test searches at any depth because newer files put the reference inside an extension
      // list.
      const bool media = Child(nvpr, "videoFile") || Child(nvpr, "audioFile") ||
                         Child(nvpr, "wavAudioFile") || Child(nvpr, "quickTimeFile") ||
                         nvpr.select_node(".//*[local-name()='media']");
      shape.kind = media ? ShapeKind::kMedia : ShapeKind::kPicture;
    } else if (element == "graphicFrame") {
      const pugi::xml_node data = Child(Child(node, "graphic"), "graphicData");
      const std::string_view uri = data.attribute("uri").value();
      if (EndsWith(uri, "/table")) {
        shape.kind = ShapeKind::kTable;
        shape.has_text_frame = true;
        text = TableText(Child(data, "tbl"), budget_);
      } else if (EndsWith(uri, "/chart")) {
        shape.kind = ShapeKind::kChart;
      } else if (EndsWith(uri, "/diagram")) {
        // Our choice, as for tables: the diagram's text is its text frame.
        shape.kind = ShapeKind::kDiagram;
        // The frame holds no text itself: the `dm` attribute is the Id of the slide relationship
        // that leads to the data model part. An unknown Id or an external target leaves the shape
        // without text.
        const auto rel = rels_.find(Attr(Child(data, "relIds"), "dm").value());
        if (rel != rels_.end() && !rel->second.external) {
          text = DiagramText(package_, rel->second.target, path_, budget_);
          shape.has_text_frame = !text.empty();
        }
      } else if (EndsWith(uri, "/ole")) {
        shape.kind = ShapeKind::kOleObject;
      }
    } else if (element == "cxnSp") {
      shape.kind = ShapeKind::kConnector;
    } else if (element == "contentPart") {
      shape.kind = ShapeKind::kInk;
    }
    shape.is_placeholder = ph.present;
    if (ph.present) shape.placeholder_type = PlaceholderTypeOf(ph.type);
    // Runs after the kind has been chosen. A placeholder sp gives up kText or kAutoShape for
    // kPlaceholder, while a filled one such as a picture, table or chart keeps its more telling
    // kind and is known as a placeholder by `is_placeholder`.
    if (ph.present && (element == "sp" || shape.kind == ShapeKind::kOther)) {
      shape.kind = ShapeKind::kPlaceholder;
    }
    // The text stays UTF-8 up to this point because UnicodeIfLost needs the original beside the
    // converted form.
    shape.text = Cp(text);
    shape.unicode_text = UnicodeIfLost(text, shape.text);
    shapes_.push_back(std::move(shape));
  }

  // The budget is shared by the whole deck, so what one slide uses up is missing for the next;
  // `shapes_` is the only state that belongs to this slide.
  Budget& budget_;
  const ReadLimits& limits_;
  const std::string& path_;
  const LayoutTypes& layout_;
  const Package& package_;
  const Relationships& rels_;
  std::vector<Shape> shapes_;
};

DeckKind KindOfContentType(std::string_view type, const std::string& path) {
  static const std::array<std::pair<std::string_view, DeckKind>, 6> kKinds = {{
      {"presentationml.presentation.main+xml", DeckKind::kPresentation},
      {"presentationml.slideshow.main+xml", DeckKind::kSlideShow},
      {"ms-powerpoint.presentation.macroEnabled.main+xml", DeckKind::kPresentationMacro},
      {"ms-powerpoint.slideshow.macroEnabled.main+xml", DeckKind::kSlideShowMacro},
      {"presentationml.template.main+xml", DeckKind::kTemplate},
      {"ms-powerpoint.template.macroEnabled.main+xml", DeckKind::kTemplateMacro},
  }};
  for (const auto& [tail, kind] : kKinds) {
    if (EndsWith(type, tail)) return kind;
  }
  // An empty type, from a package that declares none for its main part, ends here as well and is
  // reported as unsupported.
  throw OpenError(OpenFailure::kUnsupported, path, std::string(type));
}

std::string NotesText(const Package& package, const std::string& part, const std::string& path,
                      Budget& budget) {
  const auto bytes = package.Read(part);
  if (!bytes) return {};
  pugi::xml_document doc;
  ParseXml(doc, *bytes, path);
  for (const pugi::xpath_node& ph : doc.select_nodes("//*[local-name()='sp']/*[local-name()='nvSpPr']/*[local-name()='nvPr']/*[local-name()='ph'][@type='body']")) {
    // The query stops at the ph element; three steps up, over nvPr and nvSpPr, is the shape that
    // holds the text.
    const pugi::xml_node sp = ph.node().parent().parent().parent();
    // Returns at the first body placeholder, even if it is empty, so other shapes on the notes
    // page, such as a page number, do not get into the notes.
    return Cp(BodyText(Child(sp, "txBody"), budget));
  }
  return {};
}

// One slide of the deck at `index`; nullopt when its part is absent.
std::optional<Slide> ReadSlide(const Package& package, const std::string& part, const std::string& path,
                             int first_number, int index, std::map<std::string, LayoutTypes>& layouts,
                             Budget& budget) {
  const auto bytes = package.Read(part);
  if (!bytes) return std::nullopt;
  pugi::xml_document doc;
  ParseXml(doc, *bytes, path);
  const pugi::xml_node sld = doc.document_element();
  const Relationships slide_rels = ReadRelationships(package, part, path);

  const Relationship* layout_rel = FirstOfType(slide_rels, "/slideLayout");
  const std::string layout_part = layout_rel != nullptr ? layout_rel->target : std::string();
  // Slides often share a layout, so each layout's types are collected once and kept for the deck.
  // The entry is made before the part is read: an absent layout leaves an empty map, which later
  // slides reuse without trying again.
  if (!layouts.count(layout_part)) {
    LayoutTypes& types = layouts[layout_part];
    if (!layout_part.empty()) {
      if (const auto layout_bytes = package.Read(layout_part)) {
        pugi::xml_document layout;
        ParseXml(layout, *layout_bytes, path);
        CollectLayoutTypes(Child(Child(layout.document_element(), "cSld"), "spTree"), types);
      }
    }
  }

  Slide slide;
  slide.index = index;
  // With a first number of 5, the slide at index 3 gets 3 + 5 - 1 = 7. The sum is made in long
  // long because `first_number` comes from the file and could overflow an int.
  slide.number = static_cast<int>(std::clamp(static_cast<long long>(index) + first_number - 1,
                                              static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
  slide.hidden = !XmlTrue(sld.attribute("show"), true);
  SlideReader reader(budget, path, layouts[layout_part], package, slide_rels);
  slide.shapes = reader.Read(Child(Child(sld, "cSld"), "spTree"));

  pugi::xml_node transition = Child(sld, "transition");
  // Transitions with newer effects are wrapped in alternate content, so the direct child is tried
  // first and then the chosen branch of each wrapper until one is found.
  if (!transition) {
    for (pugi::xml_node c = sld.first_child(); c && !transition; c = c.next_sibling()) {
      if (LocalName(c) == "AlternateContent") transition = Child(ChooseBranch(c), "transition");
    }
  }
  // The mere presence of advTm turns timed advance on: "5000" means after 5000 ms, and "0" still
  // counts as timed. Without a transition the attribute is empty and the slide's own defaults
  // stay.
  if (pugi::xml_attribute adv = transition.attribute("advTm")) {
    slide.advance_on_time = true;
    slide.advance_ms = adv.as_int(0);
  }
  // Advancing by click is the default, also for a slide with no transition at all.
  slide.advance_on_click = XmlTrue(transition.attribute("advClick"), true);

  ReadSlideTiming(Child(sld, "timing"), slide);

  // Read after the shapes, so when the budget runs short the slide's own text has had the first
  // claim on it.
  if (const Relationship* notes = FirstOfType(slide_rels, "/notesSlide")) {
    slide.notes = NotesText(package, notes->target, path, budget);
  }
  return slide;
}

}  // namespace

Presentation ReadOoxml(const Package& package, const std::string& path, const ReadLimits& limits) {
  const Relationships root = ReadRelationships(package, "", path);
  // The main part is found by its relationship type, since its name in the package is not fixed.
  const Relationship* main = FirstOfType(root, "/officeDocument");
  if (main == nullptr) throw OpenError(OpenFailure::kUnsupported, path, "no main part");

  Presentation deck;
  deck.file_name = path;
  deck.recovered = package.recovered();
  {
    const auto types = package.Read("[Content_Types].xml");
    if (!types) throw OpenError(OpenFailure::kDamaged, path, "no content types");
    pugi::xml_document doc;
    ParseXml(doc, *types, path);
    std::string content_type;
    for (pugi::xml_node o : doc.document_element().children()) {
      // Part names are written with a leading slash here, so the name is resolved into the form of
      // `main->target` before the two are compared.
      if (LocalName(o) == "Override" &&
          ResolveTarget("", o.attribute("PartName").value()) == main->target) {
        content_type = o.attribute("ContentType").value();
      }
    }
    // Done before the main part is read, so a package of another sort is refused without going
    // through its contents.
    deck.kind = KindOfContentType(content_type, path);
  }

  const auto main_bytes = package.Read(main->target);
  if (!main_bytes) throw OpenError(OpenFailure::kDamaged, path, main->target);
  pugi::xml_document pres;
  ParseXml(pres, *main_bytes, path);
  const Relationships pres_rels = ReadRelationships(package, main->target, path);
  // Slide numbering starts at 1 unless the file says otherwise; ReadSlide adds this to the slide's
  // place.
  const int first_number = pres.document_element().attribute("firstSlideNum").as_int(1);

  if (const Relationship* props = FirstOfType(pres_rels, "/presProps")) {
    if (const auto bytes = package.Read(props->target)) {
      pugi::xml_document doc;
      ParseXml(doc, *bytes, path);
      const pugi::xml_node show = Child(doc.document_element(), "showPr");
      // When the part has no showPr, these fallbacks apply: timings used, no looping.
      deck.use_timings = XmlTrue(show.attribute("useTimings"), true);
      deck.loop = XmlTrue(show.attribute("loop"), false);
    }
  }

  // The layouts and the budget live outside the loop because both are shared by all slides of the
  // deck.
  std::map<std::string, LayoutTypes> layouts;
  Budget budget(limits);
  // The order of this list is the order of the deck; the names of the slide parts say nothing
  // about it.
  const pugi::xml_node list = Child(pres.document_element(), "sldIdLst");
  for (pugi::xml_node id = list.first_child(); id; id = id.next_sibling()) {
    if (LocalName(id) != "sldId") continue;
    // r:id, whatever the prefix: the namespaced "id" beside the plain one.
    pugi::xml_attribute rid;
    for (pugi::xml_attribute a = id.first_attribute(); a; a = a.next_attribute()) {
      // An entry looks like id="256" r:id="rId2": the first is the slide's own number, the second
      // leads to its part. Taking the plain one would find no relationship.
      if (LocalName(a) == "id" && std::string_view(a.name()) != "id") rid = a;
    }
    const auto found = pres_rels.find(rid.value());
    if (found == pres_rels.end() || found->second.external) {
      deck.recovered = true;  // a slide listed without a part of the file
      continue;
    }
    // Counts slides actually kept, so listed slides that could not be read do not use up the
    // limit.
    if (static_cast<int>(deck.slides.size()) >= limits.max_slides) {
      budget.Omit();
      break;
    }
    // The first slide is tried whatever the budget says, so this check alone cannot leave a deck
    // empty.
    if (!deck.slides.empty() && !budget.MayReadAnotherSlide()) break;
    // A slide that breaks a size limit ends the reading: the slides before it are
    // the deck.
    try {
      // The index comes from the slides kept so far, so a missing slide leaves no gap: if the
      // second of three is absent, the third gets index 2.
      std::optional<Slide> slide = ReadSlide(package, found->second.target, path, first_number,
                                             static_cast<int>(deck.slides.size()) + 1, layouts, budget);
      if (slide) {
        deck.slides.push_back(std::move(*slide));
      } else {
        deck.recovered = true;  // its part is missing or cannot be inflated
      }
    } catch (const OpenError& e) {
      // Any other failure, such as damaged XML reported by an OpenError, fails the whole opening.
      // For a size limit the unfinished slide is dropped and the earlier ones are kept.
      if (e.reason() != OpenFailure::kTooLarge) throw;
      budget.Omit();
      break;
    }
  }
  // An empty deck is an error only when something was left out for size; a file that lists no
  // slides is returned as a deck without any.
  if (deck.slides.empty() && budget.omitted()) throw OpenError(OpenFailure::kTooLarge, path, "nothing fits");
  deck.truncated = budget.omitted();
  return deck;
}

}  // namespace presentation::detail
