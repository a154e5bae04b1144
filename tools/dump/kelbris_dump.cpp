// kelbris-dump FILE: every slide and every shape in our order, as the presentation
// application sees them, in UTF-8, with CR, VT and tab shown as \r \v \t.
#include <cstdio>
#include <string>

#include "platform/cp1252.h"
#include "presentation/presentation.h"

namespace {

// CP1252 text as UTF-8 with controls shown visibly and backslashes doubled.
std::string Visible(const std::string& cp1252) {
  std::string escaped;
  for (char c : cp1252) {
    switch (c) {
      case '\r': escaped += "\\r"; break;
      case '\v': escaped += "\\v"; break;
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      case '\\': escaped += "\\\\"; break;
      default: escaped += c;
    }
  }
  return platform::Cp1252ToUtf8(escaped);
}

const char* BuildName(presentation::BuildKind kind) {
  switch (kind) {
    case presentation::BuildKind::kNone: return "none";
    case presentation::BuildKind::kWhole: return "whole";
    case presentation::BuildKind::kParagraph: return "paragraph";
    case presentation::BuildKind::kAllAtOnce: return "all-at-once";
    case presentation::BuildKind::kCustom: return "custom";
  }
  return "none";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: kelbris-dump ARQUIVO\n");
    return 2;
  }
  presentation::Presentation deck;
  try {
    deck = presentation::OpenPresentation(argv[1]);
  } catch (const presentation::OpenError& e) {
    std::printf("error: %s\n", platform::Cp1252ToUtf8(e.message()).c_str());
    std::fprintf(stderr, "%s\n", platform::Cp1252ToUtf8(e.what()).c_str());
    return 1;
  }
  std::printf("file: %s\nslides: %zu\nuse-timings: %d\nloop: %d\n", argv[1], deck.slides.size(),
              deck.use_timings ? 1 : 0, deck.loop ? 1 : 0);
  if (deck.recovered) std::printf("recovered: damaged file, the slides that could be read\n");
  for (const presentation::Slide& slide : deck.slides) {
    std::printf("\nslide %d number=%d hidden=%d title=%d advance=%s%d click-advance=%d clicks=%d\n",
                slide.index, slide.number, slide.hidden ? 1 : 0, slide.HasTitle() ? 1 : 0,
                slide.advance_on_time ? "" : "none/", slide.advance_ms,
                slide.advance_on_click ? 1 : 0, slide.click_steps);
    int n = 0;
    for (const presentation::Shape& shape : slide.shapes) {
      std::printf("  shape %d name=\"%s\" type=%s title=%d placeholder=%d text-frame=%d depth=%d\n",
                  ++n, Visible(shape.name).c_str(), presentation::ShapeKindName(shape.kind),
                  shape.is_title ? 1 : 0, shape.is_placeholder ? 1 : 0, shape.has_text_frame ? 1 : 0, shape.group_depth);
      std::printf("    text: \"%s\"\n", Visible(shape.text).c_str());
      std::printf("    animate=%d order=%d build=%s level-effect=%d", shape.animate ? -1 : 0,
                  shape.animation_order, BuildName(shape.build),
                  presentation::TextLevelEffect(shape));
      for (const presentation::ParagraphBuild& b : shape.paragraph_builds) {
        std::printf(" p%d@%d", b.paragraph, b.click);
      }
      std::printf("\n    alt: \"%s\"\n", Visible(shape.alternative_text).c_str());
    }
    std::printf("  notes: \"%s\"\n", Visible(slide.notes).c_str());
  }
  return 0;
}
