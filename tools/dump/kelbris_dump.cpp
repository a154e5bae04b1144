// kelbris-dump [--automation] [--] FILE: every slide and every shape in our order, as
// the presentation application sees them, in UTF-8, with CR, VT and tab shown as
// \r \v \t and every other control character as \xHH, so that nothing from the
// file can drive the terminal. With --automation the same is read through the application's
// automation object model, member by member as a reader's slide walk reads it,
// so a member that fails shows as an error line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "automation/automation.h"
#include "platform/command_line.h"
#include "platform/cp1252.h"
#include "presentation/application.h"
#include "presentation/presentation.h"

namespace {

// Text with control characters (C0 and DEL) shown visibly and backslashes
// doubled; other bytes unchanged.
std::string EscapeControls(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    // Where char is signed, a CP1252 letter such as 0xE1 is negative and would pass the test for
    // byte < 0x20; as an unsigned byte it is left alone.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\r': escaped += "\\r"; break;
      case '\v': escaped += "\\v"; break;
      case '\t': escaped += "\\t"; break;
      case '\n': escaped += "\\n"; break;
      // Doubling keeps the output unambiguous: a backslash and an r typed in a slide come out as
      // \\r, a real carriage return as \r.
      case '\\': escaped += "\\\\"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          // The escape needs four characters and the terminating zero, as in \x1B, so eight bytes
          // are enough.
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", byte);
          escaped += hex;
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

// CP1252 text as UTF-8, controls shown visibly.
std::string Visible(const std::string& cp1252) { return platform::Cp1252ToUtf8(EscapeControls(cp1252)); }

const char* BuildName(presentation::BuildKind kind) {
  switch (kind) {
    case presentation::BuildKind::kNone: return "none";
    case presentation::BuildKind::kWhole: return "whole";
    case presentation::BuildKind::kParagraph: return "paragraph";
    case presentation::BuildKind::kAllAtOnce: return "all-at-once";
    case presentation::BuildKind::kCustom: return "custom";
  }
  // Reached only by a value outside the cases above. The switch has no default, so a compiler can
  // warn when a new kind is not listed.
  return "none";
}

// Shared by both ways of dumping, so that a truncated file is reported in the same words.
constexpr const char* kTruncatedLine = "truncated: the file is too large, part of it was left out";

using automation::Call;
using automation::Get;
using automation::Variant;

// One member's value as text, or the automation error it raised.
template <class Read>
std::string Member(Read read) {
  // The read is passed in as a callable so that it runs inside this try. A failing member then
  // costs its own field and the rest of the line is still printed. Other kinds of exception are
  // not caught.
  try {
    return read();
  } catch (const automation::AutomationError& e) {
    return "error(" + Visible(e.what()) + ")";
  }
}

// Gives numbers as text because Member must return one type for a value and for an error.
std::string Int(const Variant& v) { return std::to_string(v.AsInteger()); }

// A failure to open ends the dump with status 1. After that, the reads that the walk itself rests
// on (the collections, their counts and items) are made outside Member, and the values to be shown
// for slides and shapes go through it.
int DumpThroughAutomation(const char* file) {
  const automation::ComPtr<automation::IDispatch> app = presentation::CreatePresentationApplication();
  // TextRef takes the address of a string that can be changed, so the name is copied into a local
  // that outlives the Open call.
  std::string name = file;
  Variant pres;
  try {
    pres = Call(Get(app, "Presentations"), "Open", {Variant::TextRef(&name), false, false, true});
  } catch (const automation::AutomationError& e) {
    std::printf("error: %s\n", Visible(e.what()).c_str());
    return 1;
  }
  const Variant slides = Get(pres, "Slides");
  const int count = Get(slides, "Count").AsInteger();
  std::printf("file: %s\nslides: %d\n", Visible(Get(pres, "FullName").AsText()).c_str(), count);
  if (Get(pres, "Truncated").AsBool()) std::printf("%s\n", kTruncatedLine);
  // Slides and shapes are counted from 1 in the object model, so both loops include the count
  // itself.
  for (int s = 1; s <= count; ++s) {
    const Variant slide = Call(slides, "Item", {s});
    const Variant transition = Get(slide, "SlideShowTransition");
    const Variant shapes = Get(slide, "Shapes");
    // Each Member call returns a temporary string that lives until printf has returned, which
    // keeps the c_str() pointers valid.
    std::printf("\nslide %s number=%s hidden=%s title=%s advance-on-time=%s advance-time=%s\n",
                Member([&] { return Int(Get(slide, "SlideIndex")); }).c_str(),
                Member([&] { return Int(Get(slide, "SlideNumber")); }).c_str(),
                Member([&] { return Int(Get(transition, "Hidden")); }).c_str(),
                Member([&] { return Int(Get(shapes, "HasTitle")); }).c_str(),
                Member([&] { return Int(Get(transition, "AdvanceOnTime")); }).c_str(),
                Member([&] { return Get(transition, "AdvanceTime").AsText(); }).c_str());
    const int shape_count = Get(shapes, "Count").AsInteger();
    for (int i = 1; i <= shape_count; ++i) {
      const Variant shape = Call(shapes, "item", {i});
      const Variant animation = Get(shape, "AnimationSettings");
      std::printf("  shape %d name=\"%s\" type=%s has-text-frame=%s\n", i,
                  Member([&] { return Visible(Get(shape, "Name").AsText()); }).c_str(),
                  Member([&] { return Int(Get(shape, "Type")); }).c_str(),
                  Member([&] { return Int(Get(shape, "HasTextFrame")); }).c_str());
      std::printf("    text: \"%s\"\n", Member([&] {
                    // A shape without a text frame shows empty text, and TextFrame is never asked
                    // for. If HasTextFrame itself fails, the error takes the place of the text.
                    if (!Get(shape, "HasTextFrame").AsBool()) return std::string();
                    return Visible(Get(Get(Get(shape, "TextFrame"), "TextRange"), "Text").AsText());
                  }).c_str());
      std::printf("    Animate=%s TextLevelEffect=%s AnimationOrder=%s\n",
                  Member([&] { return Int(Get(animation, "Animate")); }).c_str(),
                  Member([&] { return Int(Get(animation, "TextLevelEffect")); }).c_str(),
                  Member([&] { return Int(Get(animation, "AnimationOrder")); }).c_str());
      std::printf("    alt: \"%s\"\n", Member([&] { return Visible(Get(shape, "AlternativeText").AsText()); }).c_str());
    }
    // The notes text is taken from the second placeholder of the notes page. An automation error
    // at any step of this chain shows in the notes line, and the walk goes on to the next slide.
    std::printf("  notes: \"%s\"\n", Member([&] {
                  const Variant body = Call(Get(Get(Get(slide, "NotesPage"), "Shapes"), "Placeholders"), "Item", {2});
                  return Visible(Get(Get(Get(body, "TextFrame"), "TextRange"), "Text").AsText());
                }).c_str());
  }
  Call(app, "Quit");
  return 0;
}

// The false marks an option that takes no value, so the word after it is read as the file.
constexpr platform::OptionSpec kOptions[] = {{"--automation", false}};

constexpr platform::ProgramSpec kProgram{
    "kelbris-dump", "Uso: kelbris-dump [--automation] [--] ARQUIVO",
    "Mostra cada slide e cada forma da apresentação na ordem em que o leitor os vê:\n"
    "texto, tipo, animações, texto alternativo e anotações, em UTF-8, com os\n"
    "caracteres de controle à vista (\\r \\v \\t \\xHH).\n"
    "\n"
    "Opções:\n"
    "  --automation  lê pelo modelo de objetos de automação, membro a membro, como o\n"
    "                leitor lê; um membro que falha aparece como error(...)\n"
    "  -h, --help    mostra esta ajuda\n"
    "  --version     mostra a versão\n"
    "  --            termina as opções (para um arquivo cujo nome começa com -)\n",
    kOptions};

}  // namespace

int main(int argc, char** argv) {
  const platform::CommandLine line = platform::ReadCommandLineOrExit(kProgram, argc, argv);
  if (line.arguments.empty()) platform::ExitWithUsageError(kProgram, "falta o arquivo");
  // Past these two checks there is exactly one argument, which makes arguments[0] below valid.
  if (line.arguments.size() > 1) platform::ExitWithUsageError(kProgram, "argumento a mais: " + line.arguments[1]);
  const std::string& file = line.arguments[0];
  if (line.Has("--automation")) return DumpThroughAutomation(file.c_str());
  // Declared outside the try so that it outlives it; only the opening is guarded by the handler.
  presentation::Presentation deck;
  try {
    deck = presentation::OpenPresentation(file);
  } catch (const presentation::OpenError& e) {
    // The dump gets message() on standard output, in the form the automation way uses, and what()
    // goes to standard error.
    std::printf("error: %s\n", Visible(e.message()).c_str());
    std::fprintf(stderr, "%s\n", Visible(e.what()).c_str());
    return 1;
  }
  // The name comes from the command line and not from CP1252 slide data, so only its controls are
  // escaped. Converting it as Visible does would garble a UTF-8 name.
  std::printf("file: %s\nslides: %zu\nuse-timings: %d\nloop: %d\n", EscapeControls(file).c_str(),
              deck.slides.size(), deck.use_timings ? 1 : 0, deck.loop ? 1 : 0);
  // Independent of the truncated flag: a file with both set prints both lines.
  if (deck.recovered) std::printf("recovered: damaged file, the slides that could be read\n");
  if (deck.truncated) std::printf("%s\n", kTruncatedLine);
  for (const presentation::Slide& slide : deck.slides) {
    // The stored time is shown even when it is not in use: 3000 ms prints as advance=3000 with
    // timed advance on and as advance=none/3000 with it off.
    std::printf("\nslide %d number=%d hidden=%d title=%d advance=%s%d click-advance=%d clicks=%d\n",
                slide.index, slide.number, slide.hidden ? 1 : 0, slide.HasTitle() ? 1 : 0,
                slide.advance_on_time ? "" : "none/", slide.advance_ms,
                slide.advance_on_click ? 1 : 0, slide.click_steps);
    // Starts again on each slide and is raised before printing, so shapes count from 1 as they do
    // through automation.
    int n = 0;
    for (const presentation::Shape& shape : slide.shapes) {
      std::printf("  shape %d name=\"%s\" type=%s title=%d placeholder=%d text-frame=%d depth=%d placeholder-type=%s\n",
                  ++n, Visible(shape.name).c_str(), presentation::ShapeKindName(shape.kind),
                  shape.is_title ? 1 : 0, shape.is_placeholder ? 1 : 0, shape.has_text_frame ? 1 : 0, shape.group_depth,
                  presentation::PlaceholderTypeName(shape.placeholder_type));
      std::printf("    text: \"%s\"\n", Visible(shape.text).c_str());
      // Animate prints as -1 or 0, the way automation represents true and false. The line is left
      // open here for the paragraph builds and steps that may follow.
      std::printf("    animate=%d order=%d build=%s level-effect=%d", shape.animate ? -1 : 0,
                  shape.animation_order, BuildName(shape.build),
                  presentation::TextLevelEffect(shape));
      // A build of paragraph 2 on click 3 is added as p2@3; a shape with no such builds adds
      // nothing.
      for (const presentation::ParagraphBuild& b : shape.paragraph_builds) {
        std::printf(" p%d@%d", b.paragraph, b.click);
      }
      // The click step of every paragraph, as the reader hears it (0: from the start).
      if (shape.has_text_frame && shape.animate) {
        // Carriage returns separate paragraphs, so there is one more paragraph than returns: two
        // returns make three, and empty text still counts as one. The raw text must be counted,
        // since Visible turns the returns into \r.
        const int paragraphs = static_cast<int>(std::count(shape.text.begin(), shape.text.end(), '\r')) + 1;
        std::printf(" steps=");
        // ParagraphStep is asked from paragraph 0 up, and a comma goes before all but the first,
        // as in steps=0,1,2.
        for (int p = 0; p < paragraphs; ++p)
          std::printf(p == 0 ? "%d" : ",%d", presentation::ParagraphStep(shape, p));
      }
      // The leading newline closes the animate line, whether or not builds or steps were added to
      // it.
      std::printf("\n    alt: \"%s\"\n", Visible(shape.alternative_text).c_str());
    }
    std::printf("  notes: \"%s\"\n", Visible(slide.notes).c_str());
  }
  return 0;
}
