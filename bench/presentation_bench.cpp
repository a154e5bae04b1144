// The presentation application: opening a large deck (500 slides, 200 MB of
// pictures) and a reader's walk of a 30-shape slide through automation calls.
//
// Opening must never read the pictures: the peak resident memory the open adds
// is reported (it would be above 200 MB if the pictures were read).
#include <benchmark/benchmark.h>
#include <zip.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "automation/automation.h"
#include "platform/message_queue.h"
#include "presentation/application.h"
#include "presentation/presentation.h"

namespace {

using namespace automation;

// Both the slide roots and the presentation root carry these declarations, because the fragments
// below use the a:, r: and p: prefixes without declaring them.
const std::string kNs =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// A prefix that ends in a slash: the relationship types are made by appending "officeDocument",
// "slide" or "image" to it.
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// An opening tag alone; whoever starts a part with it must append "</Relationships>" or the XML is
// not well formed.
const std::string kRels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";

// The text goes into the XML unescaped, so it must hold no "&" or "<". The placeholder element is
// what makes a shape the title; the other shapes have an empty nvPr. Both kinds get a second
// paragraph, so the text read back has two lines.
std::string TextShape(int id, const std::string& text, bool title = false) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Forma " + std::to_string(id) +
         "\"/><p:cNvSpPr/><p:nvPr>" + (title ? "<p:ph type=\"title\"/>" : "") +
         "</p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>" + text +
         "</a:t></a:r></a:p><a:p><a:r><a:t>segunda linha</a:t></a:r></a:p></p:txBody></p:sp>";
}

// The picture refers to "rId2", which is looked up in the slide's own relationships; WriteDeck
// writes that same id next to the image part. A second picture on a slide would need an id of its
// own.
std::string Picture(int id) {
  return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) +
         "\" name=\"Foto\" descr=\"uma foto\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/>"
         "</p:blipFill><p:spPr/></p:pic>";
}

// Adds a part; `store` keeps it uncompressed (pictures are stored so in decks).
void Add(zip_t* z, const std::string& name, std::string bytes, bool store = false) {
  // libzip reads a source when the archive is closed, long after `bytes` is gone, so it gets its
  // own copy. The last argument (1) hands that copy over to be released with free(), hence malloc
  // and not new.
  void* copy = malloc(bytes.size());
  std::memcpy(copy, bytes.data(), bytes.size());
  zip_source_t* source = zip_source_buffer(z, copy, bytes.size(), 1);
  const zip_int64_t index = zip_file_add(z, name.c_str(), source, ZIP_FL_OVERWRITE);
  if (store) zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
}

// Writes a deck: `slides` slides of `shapes` text shapes each (a title first),
// with one picture of `picture_bytes` per slide.
void WriteDeck(const std::string& file, int slides, int shapes, std::size_t picture_bytes) {
  // Parts are queued in the archive in memory and reach the disk at zip_close. With pictures of
  // 400 KB on 500 slides, some 200 MB of copies are held until then.
  int error = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  Add(z, "[Content_Types].xml",
      "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"application/vnd.openxmlformats-"
      "officedocument.presentationml.presentation.main+xml\"/></Types>");
  Add(z, "_rels/.rels", kRels + "<Relationship Id=\"rId1\" Type=\"" + kRel +
                            "officeDocument\" Target=\"ppt/presentation.xml\"/></Relationships>");
  std::string ids, rels;
  // A fixed seed gives the same picture bytes on each run, so the results can be compared.
  std::mt19937 random(1);
  std::string picture(picture_bytes, '\0');
  for (int s = 1; s <= slides; ++s) {
    // Slide ids start at 256, the lowest the format allows: slide 1 gets 255 + 1. The rId written
    // here must match the one in `rels`.
    ids += "<p:sldId id=\"" + std::to_string(255 + s) + "\" r:id=\"rId" + std::to_string(s) + "\"/>";
    rels += "<Relationship Id=\"rId" + std::to_string(s) + "\" Type=\"" + kRel + "slide\" Target=\"slides/slide" +
            std::to_string(s) + ".xml\"/>";
    // Shape ids are unique within the slide: 1 is the tree itself, 2 the title, then the texts,
    // then the picture. With 8 shapes the texts take 3 to 9 and the picture 10. The loop starts at
    // 1 because the title counts as one of `shapes`.
    std::string tree = TextShape(2, "Slide " + std::to_string(s), true);
    for (int i = 1; i < shapes; ++i) tree += TextShape(2 + i, "Texto " + std::to_string(i) + " com acentuação");
    if (picture_bytes > 0) tree += Picture(2 + shapes);
    Add(z, "ppt/slides/slide" + std::to_string(s) + ".xml",
        "<?xml version=\"1.0\"?><p:sld " + kNs + "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/>"
        "<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>" + tree + "</p:spTree></p:cSld></p:sld>");
    std::string slide_rels = kRels;
    if (picture_bytes > 0) {
      // Random bytes make each picture different and impossible to compress. They are copied four
      // at a time, and the min keeps the last copy inside the buffer when the size is not a
      // multiple of four.
      for (std::size_t i = 0; i < picture.size(); i += 4) {
        const std::uint32_t r = random();
        std::memcpy(&picture[i], &r, std::min<std::size_t>(4, picture.size() - i));
      }
      Add(z, "ppt/media/image" + std::to_string(s) + ".png", picture, true);
      slide_rels += "<Relationship Id=\"rId2\" Type=\"" + kRel + "image\" Target=\"../media/image" +
                    std::to_string(s) + ".png\"/>";
    }
    // Written for a slide without a picture too; the list is then empty.
    Add(z, "ppt/slides/_rels/slide" + std::to_string(s) + ".xml.rels", slide_rels + "</Relationships>");
  }
  Add(z, "ppt/presentation.xml",
      "<?xml version=\"1.0\"?><p:presentation " + kNs + "><p:sldIdLst>" + ids + "</p:sldIdLst></p:presentation>");
  Add(z, "ppt/_rels/presentation.xml.rels", kRels + rels + "</Relationships>");
  // The compression and the writing happen here, and the copies made in Add are released.
  zip_close(z);
}

// A kilobyte figure of /proc/self/status ("VmRSS", "VmHWM").
long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Skips the name and its colon; atol then passes over the blanks and stops at the unit, so
    // "VmRSS:   5120 kB" gives 5120. A missing key or an unreadable file gives 0.
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key) + 1);
  }
  return 0;
}

// Resets the peak resident size to the current one.
void ResetPeakRss() {
  // If the file cannot be opened the old peak stays, and the growth reported later then includes
  // the memory used to build the deck.
  const int fd = ::open("/proc/self/clear_refs", O_WRONLY);
  if (fd < 0) return;
  const ssize_t written = ::write(fd, "5", 1);
  (void)written;
  ::close(fd);
}

std::string TempName(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string("kelbris-bench-") + name)).string();
}

void BM_OpenLargeDeckWithPictures(benchmark::State& state) {
  const std::string file = TempName("large.pptx");
  // 500 * 409,600 is 204,800,000 bytes; as file_MB divides by 1 << 20, the pictures count for
  // about 195 there.
  WriteDeck(file, 500, 8, 400 * 1024);  // 500 pictures of 400 KB: 200 MB
  const double size_mb = static_cast<double>(std::filesystem::file_size(file)) / (1 << 20);
  long growth_kb = 0;
  std::size_t slides = 0;
  for (auto _ : state) {
    // The order matters: WriteDeck has just held all the pictures in memory, so the peak is
    // lowered first, then the current size is taken as the base. The peak is read while the deck
    // is still alive.
    ResetPeakRss();
    const long before = StatusKb("VmRSS");
    const presentation::Presentation deck = presentation::OpenPresentation(file);
    // The largest growth is kept, since a later open can reuse memory freed by an earlier one and
    // appear to need less.
    growth_kb = std::max(growth_kb, StatusKb("VmHWM") - before);
    slides = deck.slides.size();
    benchmark::DoNotOptimize(deck.slides.data());
  }
  state.counters["file_MB"] = size_mb;
  state.counters["slides"] = static_cast<double>(slides);
  state.counters["peak_rss_growth_MB"] = static_cast<double>(growth_kb) / 1024;
  std::filesystem::remove(file);
}
// A fixed count also stops the library from calling the function again to find a suitable one,
// which would write the deck anew each time.
BENCHMARK(BM_OpenLargeDeckWithPictures)->Unit(benchmark::kMillisecond)->Iterations(5);

// The calls a reader's slide walk makes on a slide of 30 shapes (a title and 29
// texts): the view, HasTitle, Count, and per shape item, Animate, HasTextFrame,
// TextFrame.TextRange.Text.
void BM_SlideWalkOf30Shapes(benchmark::State& state) {
  platform::msgq::ResetForTests();
  const std::string file = TempName("walk.pptx");
  // Zero picture bytes leaves out the picture shape, its part and its relationship.
  WriteDeck(file, 1, 30, 0);
  const ComPtr<IDispatch> app = presentation::CreatePresentationApplication();
  // TextRef takes a pointer to a string that can be changed, so the call gets a named copy that
  // outlives it.
  std::string name = file;
  Call(Get(app, "Presentations"), "Open", {Variant::TextRef(&name), false, false, true});
  // The show must run before the loop, which reaches the slide through SlideShowWindow.View. Items
  // are numbered from 1.
  Call(Get(Call(Get(app, "Presentations"), "Item", {1}), "SlideShowSettings"), "Run");
  std::size_t chars = 0;
  for (auto _ : state) {
    const Variant view = Get(Get(Get(app, "ActivePresentation"), "SlideShowWindow"), "View");
    // Slide and Shapes are fetched again for each question instead of being kept, so the cost of
    // those repeated calls is part of the measured time.
    const bool title = Get(Get(Get(view, "Slide"), "Shapes"), "HasTitle").AsBool();
    const int count = Get(Get(Get(view, "Slide"), "Shapes"), "Count").AsInteger();
    for (int i = 1; i <= count; ++i) {
      const Variant shape = Call(Get(Get(view, "Slide"), "Shapes"), "item", {i});
      if (Get(Get(shape, "AnimationSettings"), "Animate").AsInteger() != 0) {
        // The value is dropped; the call is made for its cost.
        Get(Get(shape, "AnimationSettings"), "TextLevelEffect");
      }
      if (Get(shape, "HasTextFrame").AsBool()) {
        chars += Get(Get(Get(shape, "TextFrame"), "TextRange"), "Text").AsText().size();
      }
    }
    benchmark::DoNotOptimize(title);
  }
  benchmark::DoNotOptimize(chars);
  // The application quits before its file is removed.
  Call(app, "Quit");
  std::filesystem::remove(file);
  platform::msgq::ResetForTests();
}
BENCHMARK(BM_SlideWalkOf30Shapes)->Unit(benchmark::kMicrosecond);

}  // namespace
