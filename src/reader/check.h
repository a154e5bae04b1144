// The check before presenting (`kelbris --verificar FILE`): what a blind
// presenter or listener would miss in a deck, slide by slide.
//
// The check walks the deck through the presentation application's automation
// object model, the same view the reader has during the show, so what it says
// about a slide is what the listener will (or will not) hear. It finds:
//   no-title                     the slide has no title, or an empty one
//   picture-without-description  a picture with no alternative text, or one that
//                                is only a file name
//   chart-without-description    a chart with no alternative text
//   table                        a table (read cell by cell, row by row)
//   text-only-in-builds          text that appears only with build steps
//   hidden-slide                 the show skips the slide
//   empty-text-box               a text box or text placeholder with no text
//   timing-too-short             the slide advances by itself sooner than the
//                                built-in voice takes to read it
//
// Reading times are estimated from the built-in synthesizer's unit lengths at the
// speed of the settings: the text goes through the translator and the unit
// choice, and no sound is made.
//
// Output: plain text (one line per finding, "Slide N: ...", then a summary line;
// UTF-8) or JSON (see JsonReport). Exit status: 0 nothing found, 1 something
// found, 2 bad usage, 3 the file cannot be read.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/variant.h"
#include "platform/command_line.h"

namespace kelbris::check {

enum class Code {
  kHiddenSlide,
  kNoTitle,
  kPictureWithoutDescription,
  kChartWithoutDescription,
  kTable,
  kEmptyTextBox,
  kTextOnlyInBuilds,
  kTimingTooShort,
};
// The stable name of a code in the JSON output ("no-title", ...).
const char* CodeName(Code code);

struct Finding {
  Code code;
  std::string message;         // Portuguese, CP1252
  double advance_seconds = 0;  // timing-too-short: the slide's automatic advance
  double reading_seconds = 0;  // and the estimated reading time
};

struct SlideReport {
  int number = 0;  // position in the deck, 1-based (the number a user types to go there)
  std::vector<Finding> findings;
};

struct Report {
  std::string file;                 // as given (file-system bytes)
  bool damaged = false;             // read only as far as it could be
  bool truncated = false;           // part of it was left out for being too large
  bool timings_checked = false;     // the voice was there to estimate reading times
  std::vector<SlideReport> slides;  // every slide, in order
  int FindingCount() const;
  int SlidesWithFindings() const;
};

// Seconds the built-in voice takes to present one spoken item of the show (a
// line of text, a description), CP1252.
using ReadingTime = std::function<double(std::string_view cp1252_line)>;

// Walks an opened presentation (a Presentation object of the application).
// Without `reading_time` automatic timings are not checked. Throws
// automation::AutomationError when the object model fails.
Report CheckPresentation(const automation::Variant& presentation, const ReadingTime& reading_time);

// The plain lines (UTF-8, no line ends): one per finding, then the summary.
std::vector<std::string> PlainLines(const Report& report);
// The summary line alone (UTF-8).
std::string SummaryLine(const Report& report);
// A line as it is spoken: "Slide" said the Portuguese way ("Sláide"), CP1252.
std::string SpokenLine(std::string_view utf8_line);

// The JSON document (UTF-8, ending in a line end):
//   {"format": 1, "file": "...", "slide_count": N, "finding_count": N,
//    "damaged": false, "truncated": false, "timings_checked": true,
//    "slides": [{"number": 1, "findings": [{"code": "no-title", "message": "..."},
//      {"code": "timing-too-short", "message": "...", "advance_seconds": 2.0,
//       "reading_seconds": 6.5}]}, ...]}
// Every slide is listed, with an empty findings array when nothing was found.
std::string JsonReport(const Report& report);
// `text` as a JSON string, quotes included; invalid UTF-8 becomes U+FFFD.
std::string JsonString(std::string_view utf8);

// ---- Reading time with the built-in voice ---------------------------------------------
// Reads the speed of the settings and starts the synthesizer's text side (its
// diphone index, rules and exceptions) with that speed's timing; no sound device
// is needed. False when the voice cannot be started.
bool StartVoiceForEstimates();
// Releases what StartVoiceForEstimates loaded.
void StopVoiceForEstimates();
// Seconds the built-in voice takes to say a CP1252 line as the reader presents it
// (the short silence before each item included).
double SpokenSeconds(std::string_view cp1252_line);

// ---- The command ------------------------------------------------------------------------
// The whole run of `kelbris --verificar FILE [--formato texto|json]`: writes the
// report on standard output and, in a terminal with the plain format, shows and
// speaks it; ends the program with the status above.
[[noreturn]] void RunCheck(const std::string& file, bool json, const std::string& audio);
// RunCheck from the program's command line (`--verificar`, `--formato`, `--audio`
// and one file); bad usage ends the program with status 2.
[[noreturn]] void RunFromCommandLine(const platform::ProgramSpec& program, const platform::CommandLine& line);

}  // namespace kelbris::check
