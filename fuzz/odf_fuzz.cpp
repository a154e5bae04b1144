// libFuzzer harness for the OpenDocument reader. The first byte chooses what the
// rest is: even, a flat document (.fodp); odd, the content.xml of a package with
// its mimetype. The input must either open or fail with an OpenError; nothing
// else may escape, crash or hang.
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

std::string g_flat;
std::string g_package;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // An OpenOffice 1 document would start LibreOffice: not here.
  presentation::SetOfficeConverter({"/nonexistent/soffice"});
  const char* shm = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  const std::string base = std::string(shm) + "/kelbris-odf-fuzz-" + std::to_string(::getpid());
  g_flat = base + ".fodp";
  g_package = base + ".odp";
  std::atexit([] {
    ::unlink(g_flat.c_str());
    ::unlink(g_package.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string path;
  if (data[0] % 2 == 0) {
    // Opened as flat when "office:document" is near its head (the seeds have it).
    path = g_flat;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << rest;
  } else {
    path = g_package;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (z == nullptr) return 0;
    AddZipPart(z, "mimetype", "application/vnd.oasis.opendocument.presentation");
    AddZipPart(z, "content.xml", rest);
    zip_close(z);
  }
  presentation::ReadLimits limits;
  limits.max_part_bytes = 4 << 20;  // keeps each run short
  try {
    const presentation::Presentation deck = presentation::OpenPresentation(path, limits);
    for (const presentation::Slide& slide : deck.slides) {
      for (const presentation::Shape& shape : slide.shapes) (void)presentation::TextLevelEffect(shape);
    }
  } catch (const presentation::OpenError& e) {
    if (e.message().empty()) __builtin_trap();
  }
  return 0;
}
