// OpenDocument presentations (content.xml of a package or a flat .fodp): pages,
// shapes in our order, text, alternative text, hidden pages, automatic advance,
// animations (odf_timing.cpp) and notes.
#include <algorithm>
#include <array>
#include <climits>
#include <map>

#include "platform/cp1252.h"
#include "presentation/budget.h"
#include "presentation/readers.h"

namespace presentation::detail {
namespace {

// Text is collected in UTF-8 and converted once it is complete, so that the finished UTF-8 text
// can be compared with its CP1252 form to see whether anything was lost.
std::string Cp(std::string_view utf8) { return platform::Utf8ToCp1252(utf8); }

// The text of one paragraph under ODF's white-space rules: blanks of the XML
// (space, tab, CR, LF) collapse to one space, and none is kept at the start or
// the end of the paragraph, so the indentation of the file is never read; what
// text:s, text:tab and text:line-break stand for is kept as written.
class ParagraphText {
 public:
  // `out` may already hold earlier paragraphs. Its length at this moment marks where the new one
  // begins, which is how Blank() recognises the start of a paragraph.
  ParagraphText(std::string& out, Budget& budget, int page_number)
      : out_(out), budget_(budget), start_(out.size()), page_number_(page_number) {}

  Budget& budget() { return budget_; }
  int page_number() const { return page_number_; }

  // Characters of the file: blanks collapse.
  void Characters(std::string_view text) {
    std::size_t run = 0;  // start of the run of non-blank characters
    // The loop runs one step past the end so that the last run is written too. " ab  c" gives "ab
    // c": the first blank is dropped, "ab" is written, the next two leave one pending blank, and
    // "c" writes it before itself.
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && !IsBlank(text[i])) continue;
      if (i > run) Literal(text.substr(run, i - run));
      if (i < text.size()) Blank();
      run = i + 1;
    }
  }
  // Text kept as it is (a space, a tab, a line break, a field's value); a blank
  // collapsed before it is kept.
  void Literal(std::string_view text) {
    if (text.empty()) return;
    // A collapsed blank is written only when more text follows, so one at the end of the paragraph
    // never reaches the output.
    if (blank_pending_) budget_.AppendText(out_, " ");
    blank_pending_ = false;
    budget_.AppendText(out_, text);
  }
  // A literal run of spaces (text:s).
  void Spaces(std::size_t count) {
    // The first space goes through Literal so that a pending blank is written before it; the
    // others are added in one go. A count of 5 gives 1 + 4. The count must be at least 1.
    Literal(" ");
    if (count > 1) budget_.AppendRepeated(out_, count - 1, ' ');
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  // A collapsible blank: one space before the next text, none after a blank or
  // at the start of the paragraph; one still pending at its end is dropped.
  void Blank() {
    if (out_.size() == start_) return;
    const char last = out_.back();
    // A blank after a space, tab or line break already written adds nothing. While a blank is
    // pending the last character is still the one before it, so further blanks merely set the flag
    // again.
    if (last == ' ' || last == '\t' || last == '\v') return;
    blank_pending_ = true;
  }

  std::string& out_;
  Budget& budget_;
  const std::size_t start_;
  const int page_number_;
  bool blank_pending_ = false;
};

// Text inside a paragraph: spans, links and fields by their text (the page
// number field by the page's number: the file holds only a stand-in for it);
// line breaks as VT, tabs, runs of spaces. Elements nested deeper than the limit
// are left out.
void AppendInline(const pugi::xml_node& node, ParagraphText& text, int nesting) {
  Budget& budget = text.budget();
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      text.Characters(c.value());
      continue;
    }
    if (c.type() != pugi::node_element) continue;
    const std::string_view name = LocalName(c);
    if (name == "line-break") {
      text.Literal("\v");
    } else if (name == "tab") {
      text.Literal("\t");
    } else if (name == "s") {
      // A missing count means one space. The clamp comes before the cast, so that "-3" becomes 1
      // and not a huge unsigned number, and a count of 5000 is cut to 1000.
      text.Spaces(static_cast<std::size_t>(std::clamp(c.attribute("text:c").as_int(1), 1, 1000)));
    } else if (name == "page-number" && text.page_number() > 0) {
      text.Literal(std::to_string(text.page_number()));
    } else if (name == "note" || name == "annotation" || name == "bookmark" ||
               name == "soft-page-break") {
      // These are skipped with all they contain, because their text does not belong to the
      // paragraph. Nothing is reported to the budget, so they do not mark the presentation as
      // truncated.
      continue;
    } else if (nesting + 1 > budget.limits().max_nesting) {
      budget.Omit();
    } else {
      // Spans, links and unknown elements end up here, so their text is kept even when the element
      // means nothing to this reader. A page number field also does when no page number was given.
      AppendInline(c, text, nesting + 1);
    }
  }
}

// Paragraphs (text:p, text:h, inside lists too) joined by CR.
void AppendParagraphs(const pugi::xml_node& node, std::string& out, bool& first, Budget& budget, int page_number,
                      int nesting) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view name = LocalName(c);
    if (name == "p" || name == "h") {
      // The separator depends on `first`, not on whether `out` is empty, so an empty first
      // paragraph still counts: "" and "b" give "\rb". The flag is passed by reference and stays
      // correct across nested lists.
      if (!first) budget.AppendText(out, "\r");
      first = false;
      // A new object for each paragraph starts the white-space rules afresh, and a blank still
      // pending in the previous paragraph is dropped with its object.
      ParagraphText text(out, budget, page_number);
      AppendInline(c, text, nesting + 1);
    } else if (name == "list" || name == "list-item" || name == "list-header" || name == "section") {
      // The limit covers lists and inline elements together, since AppendInline goes on counting
      // from the depth reached here.
      if (nesting + 1 > budget.limits().max_nesting) {
        budget.Omit();
      } else {
        AppendParagraphs(c, out, first, budget, page_number, nesting + 1);
      }
    }
  }
}

// `page_number`: the value of page number fields (0: their text as written).
std::string ParagraphsOf(const pugi::xml_node& node, Budget& budget, int page_number) {
  std::string out;
  bool first = true;
  AppendParagraphs(node, out, first, budget, page_number, 0);
  return out;
}

bool Blank(std::string_view text) {
  // An empty text counts as blank too, because the test holds for an empty range.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c == '\r' || c == '\v' || c == ' ' || c == '\t'; });
}

std::string TableText(const pugi::xml_node& table, Budget& budget, int page_number) {
  std::string out;
  // Cells come in document order, row by row. The search also enters nested tables, whose text is
  // not read twice because ParagraphsOf does not descend into tables. Cells hidden by a merge have
  // another element name and are not found.
  for (const pugi::xpath_node& cell : table.select_nodes(".//*[local-name()='table-cell']")) {
    const std::string text = ParagraphsOf(cell.node(), budget, page_number);
    if (Blank(text)) continue;
    if (!out.empty()) budget.AppendText(out, "\r");
    // ParagraphsOf has already charged this text to the budget, so it is added directly and only
    // the separator is charged.
    out += text;
  }
  return out;
}

// The defaults also serve pages whose style is missing: shown, and without automatic advance. The
// duration is used only when `automatic` is set.
struct PageStyle {
  bool hidden = false;
  bool automatic = false;
  int duration_ms = 0;
};

// "PT00H00M05S", "PT5S", "PT1.5S" -> milliseconds.
int DurationMs(std::string_view iso) {
  double total = 0;
  double value = 0;
  double scale = 0;
  for (char c : iso) {
    if (c >= '0' && c <= '9') {
      // A scale of 0 means the integer part; after the point it is 0.1, then 0.01 and so on. In
      // "PT1.5S", P and T only reset the value, 1 and 0.1 * 5 make 1.5, and S adds it as seconds,
      // giving 1500.
      if (scale > 0) {
        value += (c - '0') * scale;
        scale /= 10;
      } else {
        value = value * 10 + (c - '0');
      }
    } else if (c == '.') {
      scale = 0.1;
    } else {
      if (c == 'H') total += value * 3600;
      if (c == 'M') total += value * 60;
      if (c == 'S') total += value;
      value = 0;
      scale = 0;
    }
  }
  // Adding 0.5 rounds to the nearest millisecond. The limit is applied before the cast, since
  // converting a double too large for an int is undefined. An empty attribute gives 0.
  return static_cast<int>(std::min(total * 1000 + 0.5, static_cast<double>(INT_MAX)));
}

// The model's placeholder type for a presentation:class.
PlaceholderType PlaceholderTypeOf(std::string_view cls) {
  static constexpr std::array<std::pair<std::string_view, PlaceholderType>, 13> kClasses = {{
      {"title", PlaceholderType::kTitle},      {"subtitle", PlaceholderType::kSubtitle},
      {"outline", PlaceholderType::kBody},     {"text", PlaceholderType::kBody},
      {"object", PlaceholderType::kObject},    {"chart", PlaceholderType::kChart},
      {"table", PlaceholderType::kTable},      {"graphic", PlaceholderType::kPicture},
      {"orgchart", PlaceholderType::kDiagram}, {"header", PlaceholderType::kHeader},
      {"footer", PlaceholderType::kFooter},    {"date-time", PlaceholderType::kDate},
      {"page-number", PlaceholderType::kSlideNumber},
  }};
  for (const auto& [name, value] : kClasses) {
    if (name == cls) return value;
  }
  return PlaceholderType::kOther;
}

// Serves one page only: Walk fills two lists in parallel and Read moves the shapes out. Entry i of
// `nodes_` is the XML of shape i, so whatever adds to one list must add to the other.
class PageReader {
 public:
  PageReader(Budget& budget, int page_number)
      : budget_(budget), limits_(budget.limits()), page_number_(page_number) {}

  // The page's shapes into the slide, with their animations.
  void Read(const pugi::xml_node& page, Slide& slide) {
    Walk(page, 0);
    slide.shapes = std::move(shapes_);
    // The animations are read before the title is moved, while the shapes still stand in the same
    // order as `nodes_`, which is not rotated with them.
    ReadOdfTiming(page, nodes_, limits_.max_nesting, slide);
    auto& shapes = slide.shapes;
    auto title = std::find_if(shapes.begin(), shapes.end(), [](const Shape& s) { return s.is_title; });
    // The title goes to the front and the others keep their order: a, b, title, c becomes title,
    // a, b, c. The automation objects look for the title only in first place.
    if (title != shapes.end()) std::rotate(shapes.begin(), title, title + 1);
  }

 private:
  void Walk(const pugi::xml_node& parent, int depth) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view name = LocalName(c);
      const std::string_view ns(c.name());
      // Compares the prefix as the file writes it. This passes over the page's notes, animations
      // and other children that are not drawings.
      if (ns.substr(0, 5) != "draw:" && ns.substr(0, 4) != "dr3d") continue;
      if (name == "g") {
        if (depth + 1 > limits_.max_group_depth) {
          budget_.Omit();
        } else {
          // A group adds no shape of its own. Its members join the same flat list, and only their
          // group depth shows that they were nested.
          Walk(c, depth + 1);
        }
      } else if (name != "layer-set") {
        Add(c, name, depth);
      }
    }
  }

  void Add(const pugi::xml_node& node, std::string_view element, int depth) {
    // Tested before TakeShape, so a shape refused by the page's own limit takes nothing from the
    // budget that the pages share. Both early returns come before either list is extended, which
    // keeps them parallel.
    if (static_cast<int>(shapes_.size()) >= limits_.max_shapes_per_slide) {
      budget_.Omit();
      return;
    }
    if (!budget_.TakeShape()) return;
    Shape shape;
    shape.name = Cp(budget_.Text(node.attribute("draw:name").value()));
    std::string alt = budget_.Text(Child(node, "desc").text().get());
    if (alt.empty()) alt = budget_.Text(Child(node, "title").text().get());
    // Line breaks are unified before the conversion, so that the CP1252 text and its UTF-8 form
    // have them in the same places.
    alt = LineBreaksAsCr(alt);
    shape.alternative_text = Cp(alt);
    shape.unicode_alternative_text = UnicodeIfLost(alt, shape.alternative_text);
    shape.group_depth = depth;
    const std::string_view cls = node.attribute("presentation:class").value();
    const bool placeholder = !cls.empty();
    shape.is_title = cls == "title";
    std::string text;
    // The second node stays null unless the shape has a text container of its own: the box of a
    // text frame, or the drawing element itself. Tables, pictures and connectors leave it null.
    OdfShapeNodes where{node, {}};
    if (element == "frame") {
      if (pugi::xml_node box = Child(node, "text-box")) {
        shape.kind = ShapeKind::kText;
        shape.has_text_frame = true;
        text = ParagraphsOf(box, budget_, page_number_);
        where.text = box;
      } else if (pugi::xml_node table = Child(node, "table")) {
        shape.kind = ShapeKind::kTable;
        shape.has_text_frame = true;
        text = TableText(table, budget_, page_number_);
      } else if (Child(node, "plugin")) {
        shape.kind = ShapeKind::kMedia;
      } else if (pugi::xml_node object = Child(node, "object")) {
        shape.kind = cls == "chart" ? ShapeKind::kChart : ShapeKind::kOleObject;
      } else if (Child(node, "object-ole")) {
        // Objects are tested before images because a frame can hold an object together with a
        // picture that stands in for it; such a frame must not be taken for a picture.
        shape.kind = ShapeKind::kOleObject;
      } else if (Child(node, "image")) {
        shape.kind = ShapeKind::kPicture;
      }
    } else if (element == "connector" || element == "line") {
      shape.kind = element == "line" ? ShapeKind::kAutoShape : ShapeKind::kConnector;
      text = ParagraphsOf(node, budget_, page_number_);
    } else {
      shape.kind = ShapeKind::kAutoShape;
      shape.has_text_frame = true;
      text = ParagraphsOf(node, budget_, page_number_);
      where.text = node;
    }
    shape.is_placeholder = placeholder;
    if (placeholder) shape.placeholder_type = PlaceholderTypeOf(cls);
    // Only text boxes and frames of unknown content become plain placeholders. Tables, charts and
    // pictures keep their kind, on which HasTable depends, so this has to follow the choice of
    // kind.
    if (placeholder && (shape.kind == ShapeKind::kText || shape.kind == ShapeKind::kOther)) {
      shape.kind = ShapeKind::kPlaceholder;
    }
    // An empty placeholder holds just the layout's prompt, which is not content of the slide. It
    // is cleared before the conversion so that neither form of the text keeps it.
    if (XmlTrueValue(node.attribute("presentation:placeholder").value())) text.clear();
    shape.text = Cp(text);
    shape.unicode_text = UnicodeIfLost(text, shape.text);
    shapes_.push_back(std::move(shape));
    nodes_.push_back(where);
  }

  static bool XmlTrueValue(std::string_view v) { return v == "true" || v == "1"; }

  Budget& budget_;
  const ReadLimits& limits_;
  const int page_number_;
  std::vector<Shape> shapes_;
  std::vector<OdfShapeNodes> nodes_;
};

}  // namespace

Presentation ReadOdfContent(const std::string& content_xml, const std::string& path,
                            const ReadLimits& limits) {
  pugi::xml_document doc;
  ParseXml(doc, content_xml, path);
  const pugi::xml_node root = doc.document_element();
  const pugi::xml_node body = Child(Child(root, "body"), "presentation");
  if (!body) {
    // StarOffice/OpenOffice 1 files (.sxi) are a legacy format LibreOffice converts.
    const std::string_view office = NamespaceOf(root, "office");
    // A failure code of its own lets the caller tell a file that LibreOffice can convert from one
    // that cannot be read at all.
    if (office.find("openoffice.org/2000") != std::string_view::npos) {
      throw OpenError(OpenFailure::kNeedsLibreOffice, path, "StarOffice");
    }
    throw OpenError(OpenFailure::kUnsupported, path, "no presentation body");
  }

  std::map<std::string, PageStyle> styles;
  // Both holders fill one map, because a page names its style without saying where it is defined.
  // If a name occurs in both, the entry from "styles", read last, stays.
  for (const pugi::xml_node& holder : {Child(root, "automatic-styles"), Child(root, "styles")}) {
    for (pugi::xml_node s = holder.first_child(); s; s = s.next_sibling()) {
      if (LocalName(s) != "style") continue;
      const pugi::xml_node props = Child(s, "drawing-page-properties");
      if (!props) continue;
      PageStyle style;
      style.hidden = std::string_view(props.attribute("presentation:visibility").value()) == "hidden";
      style.automatic =
          std::string_view(props.attribute("presentation:transition-type").value()) == "automatic";
      style.duration_ms = DurationMs(props.attribute("presentation:duration").value());
      styles[s.attribute("style:name").value()] = style;
    }
  }

  Presentation deck;
  deck.file_name = path;
  deck.kind = DeckKind::kOpenDocument;
  if (pugi::xml_node settings = Child(body, "settings")) {
    deck.loop = std::string_view(settings.attribute("presentation:endless").value()) == "true";
  }
  // One budget serves the whole file, so the text and shapes of the pages add up, and something
  // left out on any page is still known at the end.
  Budget budget(limits);
  for (pugi::xml_node page = body.first_child(); page; page = page.next_sibling()) {
    if (LocalName(page) != "page") continue;
    if (static_cast<int>(deck.slides.size()) >= limits.max_slides) {
      budget.Omit();
      break;
    }
    // The first page is read without asking, so a file over the budget can still give one slide.
    if (!deck.slides.empty() && !budget.MayReadAnotherSlide()) break;
    Slide slide;
    slide.index = static_cast<int>(deck.slides.size()) + 1;
    slide.number = slide.index;
    const auto style = styles.find(page.attribute("draw:style-name").value());
    // A page whose style is unknown keeps the defaults of Slide.
    if (style != styles.end()) {
      slide.hidden = style->second.hidden;
      if (style->second.automatic) {
        slide.advance_on_time = true;
        slide.advance_ms = style->second.duration_ms;
        // With automatic advance, clicks are switched off for this page; the other pages are not
        // affected.
        slide.advance_on_click = false;
      }
    }
    PageReader reader(budget, slide.number);
    reader.Read(page, slide);
    if (pugi::xml_node notes = Child(page, "notes")) {
      for (pugi::xml_node f = notes.first_child(); f; f = f.next_sibling()) {
        // The notes page also holds other frames, such as the page's thumbnail, so the class
        // decides; the first match is taken. Only the CP1252 form of the notes is kept.
        if (std::string_view(f.attribute("presentation:class").value()) == "notes") {
          slide.notes = Cp(ParagraphsOf(Child(f, "text-box"), budget, slide.number));
          break;
        }
      }
    }
    deck.slides.push_back(std::move(slide));
  }
  // A presentation that really has no pages is returned empty. It is an error only if there is no
  // slide because something was left out.
  if (deck.slides.empty() && budget.omitted()) throw OpenError(OpenFailure::kTooLarge, path, "nothing fits");
  // Read after the last page, since any step above may have left something out; the automation
  // member Truncated reports it.
  deck.truncated = budget.omitted();
  return deck;
}

}  // namespace presentation::detail
