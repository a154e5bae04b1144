// libFuzzer harness for the Office Open XML reader. The first byte chooses what
// the rest is: 0, a whole package (zip) file; 1, the XML of a slide inside an
// otherwise valid package (with a layout, so title inheritance runs); 2, the
// presentation part; 3, a slide's notes part. The input must either open or
// fail with an OpenError; nothing else may escape, crash or hang.
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "presentation/legacy.h"
#include "presentation/presentation.h"
#include "zip_part.h"

namespace {

using fuzz_support::AddZipPart;

// Spliced inside a start tag, so it carries no space at either end: the callers write "<p:sld "
// before it and ">" after it.
const std::string kNs =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Left open on purpose: each user appends its Relationship elements and the closing tag.
const std::string kRels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";

// Set once at start-up and overwritten by each input. It is constructed before the exit handler is
// registered, so it is still alive when that handler unlinks the file.
std::string g_path;

// Builds a package whose parts are fixed except the one chosen by mode, which is xml unchanged.
// Returns without writing if the archive can't be opened.
void WritePackage(int mode, const std::string& xml) {
  int error = 0;
  zip_t* z = zip_open(g_path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (z == nullptr) return;
  AddZipPart(z, "[Content_Types].xml",
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
      "PartName=\"/ppt/presentation.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
      "presentationml.presentation.main+xml\"/></Types>");
  AddZipPart(z, "_rels/.rels", kRels + "<Relationship Id=\"rId1\" Type=\"" + kRel +
                            "officeDocument\" Target=\"ppt/presentation.xml\"/></Relationships>");
  // The relationships below define only rId2, so in mode 2 the input must use that id to reach the
  // slide.
  AddZipPart(z, "ppt/presentation.xml",
      mode == 2 ? xml
                : "<p:presentation " + kNs +
                      "><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst></p:presentation>");
  AddZipPart(z, "ppt/_rels/presentation.xml.rels",
      kRels + "<Relationship Id=\"rId2\" Type=\"" + kRel + "slide\" Target=\"slides/slide1.xml\"/></Relationships>");
  // The built-in slide's placeholder gives only idx 1 and no type; the layout's placeholder with
  // idx 1 is the title, so the title role has to come from there.
  AddZipPart(z, "ppt/slides/slide1.xml",
      mode == 1 ? xml
                : "<p:sld " + kNs + "><p:cSld><p:spTree><p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"T\"/><p:cNvSpPr/>"
                                    "<p:nvPr><p:ph idx=\"1\"/></p:nvPr></p:nvSpPr><p:txBody><a:p><a:r><a:t>t</a:t>"
                                    "</a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>");
  AddZipPart(z, "ppt/slides/_rels/slide1.xml.rels",
      kRels + "<Relationship Id=\"rId1\" Type=\"" + kRel + "slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>"
              "<Relationship Id=\"rId2\" Type=\"" + kRel + "notesSlide\" Target=\"../notesSlides/notesSlide1.xml\"/>"
              "</Relationships>");
  AddZipPart(z, "ppt/slideLayouts/slideLayout1.xml",
      "<p:sldLayout " + kNs + "><p:cSld><p:spTree><p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"T\"/><p:cNvSpPr/>"
                              "<p:nvPr><p:ph type=\"title\" idx=\"1\"/></p:nvPr></p:nvSpPr></p:sp></p:spTree></p:cSld></p:sldLayout>");
  // The slide's relationships name this part in every mode, but it exists only in mode 3.
  if (mode == 3) AddZipPart(z, "ppt/notesSlides/notesSlide1.xml", xml);
  // libzip writes the archive on close, so this must come before the package is opened.
  zip_close(z);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Legacy files would start LibreOffice: not here.
  presentation::SetOfficeConverter({"/nonexistent/soffice"});
  const char* shm = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  // The process id keeps fuzzers running side by side from overwriting each other's file.
  g_path = std::string(shm) + "/kelbris-ooxml-fuzz-" + std::to_string(::getpid()) + ".pptx";
  std::atexit([] { ::unlink(g_path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Every first byte is usable: 7, for example, gives mode 3.
  const int mode = data[0] % 4;
  if (mode == 0) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read.
    std::ofstream(g_path, std::ios::binary | std::ios::trunc) << rest;
  } else {
    WritePackage(mode, rest);
  }
  presentation::ReadLimits limits;
  limits.max_part_bytes = 4 << 20;  // keeps each run short
  try {
    const presentation::Presentation deck = presentation::OpenPresentation(g_path, limits);
    for (const presentation::Slide& slide : deck.slides) {
      // The results are dropped; the calls only run the effect code over whatever shapes were
      // parsed.
      for (const presentation::Shape& shape : slide.shapes) {
        (void)presentation::TextLevelEffect(shape);
      }
    }
  } catch (const presentation::OpenError& e) {
    // A refusal must explain itself, so an empty message counts as a failure. Other exception
    // types aren't caught and end the run as a crash.
    if (e.message().empty()) __builtin_trap();
  }
  return 0;
}
