// Internal to the presentation module: the format readers behind OpenPresentation.
#pragma once

#include <string>
#include <vector>

#include "presentation/package.h"
#include "presentation/presentation.h"

namespace presentation::detail {

// Office Open XML from an opened package. Throws OpenError.
Presentation ReadOoxml(const Package& package, const std::string& path, const ReadLimits& limits);

// A slide's timing (p:timing, possibly absent) onto its shapes, already read:
// their animation, click order, build and paragraphs built; the slide's clicks.
// A build range counts only the paragraphs a shape has.
void ReadSlideTiming(const pugi::xml_node& timing, Slide& slide);

// Where an OpenDocument shape was read from: its element, and the element holding
// its paragraphs (none for a table or a shape without text).
struct OdfShapeNodes {
  pugi::xml_node shape;
  pugi::xml_node text;
};

// A page's main animation sequence onto its shapes, already read (`nodes` in
// the same order): their animation, click order, paragraphs built; the slide's
// clicks. A shape with paragraphs built is a build by paragraph.
void ReadOdfTiming(const pugi::xml_node& page, const std::vector<OdfShapeNodes>& nodes, int max_nesting,
                   Slide& slide);

// OpenDocument: content.xml of a package, or a flat .fodp document. Throws OpenError.
Presentation ReadOdfContent(const std::string& content_xml, const std::string& path,
                            const ReadLimits& limits);

// A legacy file (.ppt, .pps, .sxi) converted by LibreOffice and read as Office
// Open XML. Throws OpenError (kNeedsLibreOffice without LibreOffice).
Presentation ReadLegacy(const std::string& path, const ReadLimits& limits);

}  // namespace presentation::detail
