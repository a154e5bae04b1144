// OpenDocument slide timings: the main sequence of a page (which shapes and
// which of their paragraphs appear, at which click).
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "presentation/readers.h"

namespace presentation::detail {
namespace {

// What an effect may name: a shape (its xml:id or draw:id) or one paragraph of
// its text (the paragraph's xml:id or text:id).
struct Targets {
  // Filled with emplace, so a duplicate id keeps the first shape that carried it. std::less<> lets
  // find take a string_view without building a string.
  std::map<std::string, int, std::less<>> shapes;
  std::map<std::string, std::pair<int, int>, std::less<>> paragraphs;
};

// The paragraphs in the order the shape's text lists them (text:p and text:h,
// inside lists and sections too), as the text reader counts them.
void IndexParagraphs(const pugi::xml_node& node, int shape, int& index, int nesting, int max_nesting,
                     Targets& targets) {
  // The index is passed by reference through the recursion, so numbering runs on across nested
  // lists: a paragraph, a list of two one-paragraph items and a last paragraph get 0, 1, 2 and 3.
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view name = LocalName(c);
    if (name == "p" || name == "h") {
      for (const char* attr : {"xml:id", "text:id"}) {
        const std::string_view id = c.attribute(attr).value();
        if (!id.empty()) targets.paragraphs.emplace(std::string(id), std::make_pair(shape, index));
      }
      ++index;
    } else if ((name == "list" || name == "list-item" || name == "list-header" || name == "section") &&
               nesting + 1 <= max_nesting) {
      // Content nested deeper than max_nesting is skipped and not counted, so later paragraphs
      // take the lower numbers.
      IndexParagraphs(c, shape, index, nesting + 1, max_nesting, targets);
    }
  }
}

// Looks only at direct children, of the page and then of each timing root. An empty node means the
// page has no main sequence.
pugi::xml_node MainSequence(const pugi::xml_node& page) {
  for (pugi::xml_node root = page.first_child(); root; root = root.next_sibling()) {
    if (LocalName(root) != "par" ||
        std::string_view(root.attribute("presentation:node-type").value()) != "timing-root")
      continue;
    for (pugi::xml_node seq = root.first_child(); seq; seq = seq.next_sibling()) {
      if (LocalName(seq) == "seq" &&
          std::string_view(seq.attribute("presentation:node-type").value()) == "main-sequence")
        return seq;
    }
  }
  return {};
}

// Paragraphs are separated by '\r', so "a\rb" counts 2, while an empty text counts 0.
int ParagraphCount(const Shape& shape) {
  if (!shape.has_text_frame || shape.text.empty()) return 0;
  return static_cast<int>(std::count(shape.text.begin(), shape.text.end(), '\r')) + 1;
}

}  // namespace

// nodes[i] must describe slide.shapes[i], since one index serves both. Without a main sequence the
// slide is left untouched.
void ReadOdfTiming(const pugi::xml_node& page, const std::vector<OdfShapeNodes>& nodes, int max_nesting,
                   Slide& slide) {
  const pugi::xml_node seq = MainSequence(page);
  if (!seq) return;
  Targets targets;
  for (std::size_t i = 0; i < nodes.size() && i < slide.shapes.size(); ++i) {
    for (const char* attr : {"xml:id", "draw:id"}) {
      const std::string_view id = nodes[i].shape.attribute(attr).value();
      if (!id.empty()) targets.shapes.emplace(std::string(id), static_cast<int>(i));
    }
    int index = 0;
    if (nodes[i].text) IndexParagraphs(nodes[i].text, static_cast<int>(i), index, 0, max_nesting, targets);
  }
  std::map<int, std::set<int>> built;  // by shape
  int clicks = 0;
  for (pugi::xml_node par = seq.first_child(); par; par = par.next_sibling()) {
    if (LocalName(par) != "par") continue;
    // The first descendant with a node type decides for the whole par; without one it counts as a
    // click.
    const pugi::xpath_node first = par.select_node(".//*[@presentation:node-type]");
    const std::string_view node_type =
        first ? first.node().attribute("presentation:node-type").value() : std::string_view("on-click");
    // After the first click every par takes a step of its own, whatever its type: with-previous,
    // on-click, after-previous give steps 0, 1, 2.
    if (node_type == "on-click" || clicks > 0) ++clicks;
    // Effects before the first click run as the slide appears (step 0).
    const int step = clicks;
    for (const pugi::xpath_node& effect : par.select_nodes(".//*[@presentation:preset-class]")) {
      const bool entrance =
          std::string_view(effect.node().attribute("presentation:preset-class").value()) == "entrance";
      for (const pugi::xpath_node& target : effect.node().select_nodes(".//*[@smil:targetElement]")) {
        const std::string_view id = target.node().attribute("smil:targetElement").value();
        int index = -1, paragraph = -1;
        // Paragraph ids are tried first, so an id known to both maps means the paragraph.
        if (const auto p = targets.paragraphs.find(id); p != targets.paragraphs.end()) {
          index = p->second.first;
          paragraph = p->second.second;
        } else if (const auto s = targets.shapes.find(id); s != targets.shapes.end()) {
          index = s->second;
        } else {
          continue;
        }
        Shape& shape = slide.shapes[static_cast<std::size_t>(index)];
        // The first effect of any class fixes the order, and step 0 is raised to 1.
        if (!shape.animate) {
          shape.animate = true;
          shape.animation_order = std::max(1, step);
        }
        if (!entrance) continue;
        if (paragraph >= 0) {
          // The range is tested before the insert, so for "a\rb" paragraph 2 is dropped
          // unrecorded. A paragraph entering twice keeps its first step.
          if (paragraph < ParagraphCount(shape) && built[index].insert(paragraph).second)
            shape.paragraph_builds.push_back({paragraph, step});
        } else if (shape.entrance_click < 0) {
          // Only the first entrance counts; a negative value means none was found yet.
          shape.entrance_click = step;
        }
      }
    }
  }
  // Counts steps whose targets matched no shape too.
  slide.click_steps = clicks;
  for (Shape& shape : slide.shapes) {
    if (!shape.animate) continue;
    std::sort(shape.paragraph_builds.begin(), shape.paragraph_builds.end(),
              [](const ParagraphBuild& a, const ParagraphBuild& b) {
                return a.click != b.click ? a.click < b.click : a.paragraph < b.paragraph;
              });
    // A shape with both kinds of entrance is built by paragraph; one with only other effects
    // counts as whole.
    shape.build = shape.paragraph_builds.empty() ? BuildKind::kWhole : BuildKind::kParagraph;
  }
}

}  // namespace presentation::detail
