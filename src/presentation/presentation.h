// The presentation model our presentation application reads from a file, and the
// operation that opens a file into it.
//
// Our application's deliberate choices (they differ from PowerPoint so the reader
// hears what a user expects): a slide's shapes list the title placeholder first,
// then the other shapes in document (z) order with groups walked into, depth-first,
// where they stand (a group itself is not listed, its members are); a table is a
// shape with a text frame whose text is its cells row by row, one paragraph per
// non-empty cell (paragraphs inside a cell kept, a merged cell once); alternative
// text has its line breaks as paragraph breaks (CR).
//
// Errors: OpenPresentation throws OpenError, a typed error carrying the file, the
// reason and a short Portuguese message (CP1252) that the reader writes and speaks.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace presentation {

// What a shape holds, as PowerPoint's Shape.Type tells it apart (kPlaceholder only
// for a placeholder whose content the file does not say).
enum class ShapeKind {
  kAutoShape,
  kText,
  kPicture,
  kTable,
  kChart,
  kDiagram,
  kMedia,
  kInk,
  kConnector,
  kOleObject,
  kPlaceholder,
  kOther,
};

// What a placeholder stands for, as the file names it (OOXML p:ph type, ODF
// presentation:class); kNone for a shape that is not a placeholder.
enum class PlaceholderType {
  kNone,
  kTitle,
  kCenterTitle,
  kSubtitle,
  kBody,
  kObject,
  kChart,
  kTable,
  kPicture,
  kMedia,
  kDiagram,
  kHeader,
  kFooter,
  kDate,
  kSlideNumber,
  kOther,
};

// The build of a shape from the slide's build list.
enum class BuildKind { kNone, kWhole, kParagraph, kAllAtOnce, kCustom };

// One paragraph that appears by an animation: its index (0-based) and the click
// step of its first entrance effect (1 for the first click; 0 when the effect
// runs by itself as the slide appears).
struct ParagraphBuild {
  int paragraph = 0;
  int click = 0;
};

struct Shape {
  int id = 0;  // the file's shape id (OOXML cNvPr id); 0 when the format has none
  std::string name;  // CP1252
  ShapeKind kind = ShapeKind::kOther;
  bool is_title = false;
  // A placeholder of the layout; kind still tells what it holds (text, table...),
  // while PowerPoint's Shape.Type answers "placeholder" for it.
  bool is_placeholder = false;
  PlaceholderType placeholder_type = PlaceholderType::kNone;
  bool has_text_frame = false;
  // As TextRange.Text gives it: paragraphs separated by CR, line breaks as VT,
  // tabs kept, fields by their cached text; CP1252 with best fit.
  std::string text;
  std::string alternative_text;  // CP1252, line breaks as CR
  // The file's own text (UTF-8, invalid sequences as U+FFFD) of `text` and of
  // `alternative_text`, kept only when CP1252 lost something of it (another
  // alphabet, a sign without a fit); empty when the CP1252 form says it all.
  // Control characters (CR, VT, tab) stand where they stand in the CP1252 form.
  std::string unicode_text;
  std::string unicode_alternative_text;
  int group_depth = 0;  // 0 at the slide's top level
  // Animation: whether the shape has an effect in the main sequence, the click
  // step of its first effect (0 when none), its build and the paragraphs built.
  bool animate = false;
  int animation_order = 0;
  BuildKind build = BuildKind::kNone;
  int build_level = 1;  // bldLvl, for a build by paragraph
  std::vector<ParagraphBuild> paragraph_builds;
  // The click step of the first entrance effect on the shape as a whole (not on
  // some of its paragraphs); -1 when there is none.
  int entrance_click = -1;
};

// PowerPoint's AnimationSettings.TextLevelEffect for a shape: 0 for no build, a
// whole-shape build or a shape without text; the build level for a build by
// paragraph; 16 for all paragraphs at once; -2 for a custom build.
int TextLevelEffect(const Shape& shape);

// The UTF-8 text a shape's text or description was read from, as
// Shape::unicode_text keeps it: `utf8` made valid, or empty when it is just the
// UTF-8 form of `cp1252` (its CP1252 form).
std::string UnicodeIfLost(std::string_view utf8, const std::string& cp1252);
// The UTF-8 original of a CP1252 text kept with UnicodeIfLost: `unicode` when
// kept, else the CP1252 text in UTF-8.
std::string UnicodeOf(const std::string& cp1252, const std::string& unicode);

// The click step at which a paragraph (0-based) of a shape's text appears: the
// step of its own entrance when it has one; otherwise the step of the shape's
// entrance (whatever its build: a text box that appears whole at a click is not
// on the screen before it); otherwise 0, visible as the slide appears. Never
// above the slide's click steps when the shape comes from a slide's timing.
int ParagraphStep(const Shape& shape, int paragraph);

struct Slide {
  int index = 0;   // 1-based position in the presentation
  int number = 0;  // index + first slide number - 1
  bool hidden = false;
  bool advance_on_time = false;  // the slide has an automatic advance time
  int advance_ms = 0;
  bool advance_on_click = true;
  int click_steps = 0;  // clicks of the main animation sequence
  std::vector<Shape> shapes;  // our order: title first (see above)
  std::string notes;  // CP1252, paragraphs separated by CR
  bool HasTitle() const { return !shapes.empty() && shapes.front().is_title; }
};

enum class DeckKind {
  kPresentation,
  kSlideShow,
  kPresentationMacro,
  kSlideShowMacro,
  kTemplate,
  kTemplateMacro,
  kOpenDocument,
};

struct Presentation {
  std::string file_name;  // the file system's bytes, as given to OpenPresentation
  DeckKind kind = DeckKind::kPresentation;
  bool use_timings = true;  // false: automatic advance times are ignored
  bool loop = false;        // the show starts again after the last slide
  // The file was damaged (a zip without its directory, a listed slide whose part
  // is missing or broken): these slides are what could be read from it.
  bool recovered = false;
  // Some of the file was left out because it broke a limit (too many slides or
  // shapes, groups or text nested too deep, too much text, too long to read):
  // these slides are what fitted.
  bool truncated = false;
  std::vector<Slide> slides;
};

enum class OpenFailure {
  kMissing,
  kDamaged,
  kProtected,
  kUnsupported,
  kNeedsLibreOffice,
  kTooLarge,
  kNoPermission,         // the file is there but may not be read
  kConversionFailed,     // LibreOffice failed, was killed, or the wait was cut short
  kConversionTimedOut,   // LibreOffice did not finish in its time and was killed
};

class OpenError : public std::runtime_error {
 public:
  OpenError(OpenFailure reason, std::string file, std::string detail = {});
  OpenFailure reason() const { return reason_; }
  const std::string& file() const { return file_; }
  // The short Portuguese message for the reason, CP1252.
  const std::string& message() const { return message_; }

 private:
  OpenFailure reason_;
  std::string file_;
  std::string message_;
};

// The Portuguese message (CP1252) for a reason of failure.
std::string FailureMessage(OpenFailure reason);

// Limits against hostile files. A part or a deck that breaks a limit is read as
// far as it fits and the rest is left out (Presentation::truncated says so); the
// file is refused (kTooLarge) only when not even its first slide fits.
struct ReadLimits {
  std::uint64_t max_part_bytes = 64u << 20;  // uncompressed size of one XML part
  std::uint64_t max_ratio = 200;  // uncompressed / compressed, above 1 MB
  int max_group_depth = 32;
  int max_slides = 5000;
  int max_shapes_per_slide = 5000;
  // Elements walked inside one another: alternate content, spans, lists.
  int max_nesting = 64;
  // The deck as a whole: its text (names and descriptions too), its shapes, the
  // uncompressed bytes of the parts read, and the time spent reading.
  std::uint64_t max_text_bytes = 16u << 20;
  int max_shapes = 100000;
  std::uint64_t max_read_bytes = 512u << 20;
  int max_read_ms = 20000;
};

// Opens an Office Open XML (.pptx .ppsx .pptm .ppsm .potx .potm, told apart by
// content) or OpenDocument (.odp .fodp) presentation. Legacy files (.ppt .pps
// .sxi) are converted by LibreOffice (legacy.h) and fail with kNeedsLibreOffice
// when it is not installed; encrypted ones fail with kProtected. Throws OpenError.
Presentation OpenPresentation(const std::string& path, const ReadLimits& limits = {});

// The name of a shape kind, as kelbris-dump prints it ("text", "picture", ...).
const char* ShapeKindName(ShapeKind kind);
// The name of a placeholder type, as kelbris-dump prints it ("footer", "date",
// "slide-number", ...; "none" for a shape that is not a placeholder).
const char* PlaceholderTypeName(PlaceholderType type);

}  // namespace presentation
