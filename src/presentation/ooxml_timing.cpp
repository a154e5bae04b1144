// Office Open XML slide timings: the main animation sequence (which shapes
// appear, at which click, paragraph by paragraph) and the build list.
#include <algorithm>
#include <map>
#include <unordered_set>
#include <vector>

#include "presentation/readers.h"

namespace presentation::detail {
namespace {

// Turns a slide's timing tree into animation data on its shapes. ReadSlideTiming counts the
// paragraphs first, then has ReadTiming walk the main sequence and gather click numbers by shape
// id in a SlideTiming, whose Shape values serve as scratch records. After that it reads the build
// list and copies both results into the shapes with matching ids. The counts must exist before the
// walk, because AddRange clamps build ranges to them.
struct SlideTiming {
  std::map<int, Shape> effects;  // by shape id: animate, order, paragraphs
  int click_steps = 0;
};

// Paragraphs of each shape by id: a build range counts only paragraphs that exist.
using ParagraphCounts = std::map<int, int>;

ParagraphCounts CountParagraphs(const std::vector<Shape>& shapes) {
  ParagraphCounts counts;
  for (const Shape& shape : shapes) {
    if (!shape.has_text_frame) continue;
    // '\r' separates paragraphs, so "a\rb" counts 2 and an empty text frame counts 1.
    const int count = static_cast<int>(std::count(shape.text.begin(), shape.text.end(), '\r')) + 1;
    int& known = counts[shape.id];
    // When shapes share an id the largest count wins, so a range that fits one of them is not cut
    // short by another.
    known = std::max(known, count);
  }
  return counts;
}

// The paragraphs of a build range st..end, clamped to those the shape has.
void AddRange(const pugi::xml_node& range, int paragraphs, int step, Shape& shape,
              std::unordered_set<int>& built) {
  const long long st = std::max(0LL, range.attribute("st").as_llong(0));
  // A missing end means the single paragraph st. With 3 paragraphs, st=1 end=9 gives 1 and 2; a
  // count of 0 makes end -1 and the loop does not run.
  const long long end = std::min(range.attribute("end").as_llong(st), static_cast<long long>(paragraphs) - 1);
  for (long long p = st; p <= end; ++p) {
    // The first build of a paragraph wins, so ParagraphStep finds one click for it.
    if (built.insert(static_cast<int>(p)).second) shape.paragraph_builds.push_back({static_cast<int>(p), step});
  }
}

void ReadTiming(const pugi::xml_node& timing, const ParagraphCounts& paragraphs, SlideTiming& out) {
  if (!timing) return;
  const pugi::xpath_node seq = timing.select_node(".//*[local-name()='cTn'][@nodeType='mainSeq']");
  if (!seq) return;
  const pugi::xml_node list = Child(seq.node(), "childTnLst");
  std::map<int, std::unordered_set<int>> built;  // by shape id
  int clicks = 0;
  for (pugi::xml_node par = list.first_child(); par; par = par.next_sibling()) {
    if (LocalName(par) != "par") continue;
    const pugi::xpath_node first = par.select_node(".//*[local-name()='cTn'][@presetClass]");
    const std::string_view node_type =
        first ? first.node().attribute("nodeType").value() : std::string_view("clickEffect");
    // A par led by a with or after effect does not count until a click has been counted; from then
    // on each par is a step. Pars led by with, click, after give clicks 0, 1, 2. A par without any
    // preset effect counts as a click.
    if (node_type == "clickEffect" || node_type.empty() || clicks > 0) ++clicks;
    // Effects before the first click run as the slide appears: what they reveal
    // is there at step 0. The shape's order stays PowerPoint's, from 1.
    const int step = std::max(1, clicks);
    const int reveal = clicks;
    for (const pugi::xpath_node& effect : par.select_nodes(".//*[local-name()='cTn'][@presetClass]")) {
      const bool entrance = std::string_view(effect.node().attribute("presetClass").value()) == "entr";
      for (const pugi::xpath_node& target :
           effect.node().select_nodes(".//*[local-name()='spTgt']")) {
        const int spid = target.node().attribute("spid").as_int(0);
        Shape& s = out.effects[spid];
        // Exit and emphasis effects mark the shape as animated too; the first effect met fixes its
        // order.
        if (!s.animate) {
          s.animate = true;
          s.animation_order = step;
        }
        const pugi::xpath_node range = target.node().select_node(".//*[local-name()='pRg']");
        if (range && entrance) {
          const auto count = paragraphs.find(spid);
          AddRange(range.node(), count != paragraphs.end() ? count->second : 0, reveal, s, built[spid]);
        } else if (!range && entrance && s.entrance_click < 0) {
          // Negative means no entrance seen yet, since 0 is a real value: revealed before the
          // first click.
          s.entrance_click = reveal;
        }
      }
    }
  }
  out.click_steps = clicks;
}

}  // namespace

void ReadSlideTiming(const pugi::xml_node& timing, Slide& slide) {
  SlideTiming effects;
  ReadTiming(timing, CountParagraphs(slide.shapes), effects);
  slide.click_steps = effects.click_steps;
  std::map<int, std::pair<BuildKind, int>> builds;
  for (const pugi::xpath_node& b : timing.select_nodes(".//*[local-name()='bldLst']/*")) {
    const std::string_view name = LocalName(b.node());
    const std::string_view build = b.node().attribute("build").value();
    BuildKind kind = BuildKind::kWhole;
    if (name == "bldP") {
      if (build == "p") kind = BuildKind::kParagraph;
      else if (build == "allAtOnce") kind = BuildKind::kAllAtOnce;
      else if (build == "cust") kind = BuildKind::kCustom;
    }
    builds[b.node().attribute("spid").as_int(0)] = {kind, b.node().attribute("bldLvl").as_int(1)};
  }
  for (Shape& shape : slide.shapes) {
    // A missing spid reads as 0, so matching id 0 would give stray effects to shapes without an
    // id.
    if (shape.id == 0) continue;
    if (const auto e = effects.effects.find(shape.id); e != effects.effects.end()) {
      shape.animate = true;
      shape.animation_order = e->second.animation_order;
      shape.paragraph_builds = e->second.paragraph_builds;
      shape.entrance_click = e->second.entrance_click;
      // Sorted into the order of appearance: {paragraph 2, click 1}, {0, 2}, {1, 1} becomes
      // paragraphs 1, 2, 0.
      std::sort(shape.paragraph_builds.begin(), shape.paragraph_builds.end(),
                [](const ParagraphBuild& a, const ParagraphBuild& b) {
                  return a.click != b.click ? a.click < b.click : a.paragraph < b.paragraph;
                });
    }
    if (const auto b = builds.find(shape.id); b != builds.end()) {
      shape.build = b->second.first;
      shape.build_level = b->second.second;
    } else if (shape.animate) {
      shape.build = BuildKind::kWhole;
    }
  }
}

}  // namespace presentation::detail
