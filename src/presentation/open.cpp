// Opening a presentation file: telling its format by content, the typed error and
// its Portuguese messages.
#include <cstring>
#include <fstream>
#include <new>
#include <sys/stat.h>

#include "platform/cp1252_literal.h"
#include "presentation/readers.h"

namespace presentation {

using namespace platform::literals;

std::string FailureMessage(OpenFailure reason) {
  switch (reason) {
    case OpenFailure::kMissing: return std::string("arquivo não encontrado"_cp1252);
    case OpenFailure::kDamaged: return std::string("arquivo danificado"_cp1252);
    case OpenFailure::kProtected: return std::string("apresentação protegida por senha"_cp1252);
    case OpenFailure::kUnsupported: return std::string("formato não suportado"_cp1252);
    case OpenFailure::kNeedsLibreOffice:
      return std::string("este formato precisa do LibreOffice"_cp1252);
    case OpenFailure::kTooLarge: return std::string("arquivo grande demais"_cp1252);
  }
  return {};
}

OpenError::OpenError(OpenFailure reason, std::string file, std::string detail)
    : std::runtime_error(file + ": " + FailureMessage(reason) +
                         (detail.empty() ? std::string() : " (" + detail + ")")),
      reason_(reason),
      file_(std::move(file)),
      message_(FailureMessage(reason)) {}

int TextLevelEffect(const Shape& shape) {
  if (!shape.has_text_frame || shape.text.empty()) return 0;
  switch (shape.build) {
    case BuildKind::kParagraph: return shape.build_level;
    case BuildKind::kAllAtOnce: return 16;
    case BuildKind::kCustom: return -2;
    default: return 0;
  }
}

const char* ShapeKindName(ShapeKind kind) {
  switch (kind) {
    case ShapeKind::kAutoShape: return "autoshape";
    case ShapeKind::kText: return "text";
    case ShapeKind::kPicture: return "picture";
    case ShapeKind::kTable: return "table";
    case ShapeKind::kChart: return "chart";
    case ShapeKind::kDiagram: return "diagram";
    case ShapeKind::kMedia: return "media";
    case ShapeKind::kInk: return "ink";
    case ShapeKind::kConnector: return "connector";
    case ShapeKind::kOleObject: return "ole";
    case ShapeKind::kPlaceholder: return "placeholder";
    case ShapeKind::kOther: return "other";
  }
  return "other";
}

namespace {

// A compound file (legacy binary or an encrypted Office Open XML package): the
// encrypted package carries an "EncryptionInfo" stream, named in UTF-16.
OpenFailure CompoundFileFailure(const std::string& head) {
  static constexpr char kName[] = "EncryptionInfo";
  std::string wide;
  for (const char* c = kName; *c; ++c) {
    wide += *c;
    wide += '\0';
  }
  return head.find(wide) != std::string::npos ? OpenFailure::kProtected
                                              : OpenFailure::kNeedsLibreOffice;
}

Presentation OpenByContent(const std::string& path, const ReadLimits& limits) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    throw OpenError(OpenFailure::kMissing, path);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw OpenError(OpenFailure::kMissing, path);
  // Enough of the head to find a compound file's directory, never the whole file.
  std::string head(static_cast<std::size_t>(std::min<off_t>(st.st_size, 1 << 20)), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));

  if (head.size() >= 8 && std::memcmp(head.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0) {
    const OpenFailure failure = CompoundFileFailure(head);
    if (failure == OpenFailure::kNeedsLibreOffice) return detail::ReadLegacy(path, limits);
    throw OpenError(failure, path);
  }
  if (head.size() >= 4 && std::memcmp(head.data(), "PK", 2) == 0) {
    detail::Package package(path, limits);
    if (package.Has("[Content_Types].xml")) return detail::ReadOoxml(package, path, limits);
    // StarOffice packages (.sxi) are a legacy format LibreOffice converts.
    const auto mimetype = package.Has("mimetype") ? package.Read("mimetype") : std::nullopt;
    if (mimetype && mimetype->rfind("application/vnd.sun.xml.impress", 0) == 0) {
      return detail::ReadLegacy(path, limits);
    }
    if (mimetype && mimetype->rfind("application/vnd.sun.xml", 0) == 0) {
      throw OpenError(OpenFailure::kUnsupported, path);
    }
    if (package.Has("content.xml")) {
      const auto content = package.Read("content.xml");
      // Listed but unreadable: a damaged file recovered from its local headers.
      if (!content) throw OpenError(OpenFailure::kDamaged, path, "content.xml");
      try {
        return detail::ReadOdfContent(*content, path, limits);
      } catch (const OpenError& e) {
        // An OpenOffice 1 document without a mimetype part.
        if (e.reason() != OpenFailure::kNeedsLibreOffice) throw;
      }
      return detail::ReadLegacy(path, limits);
    }
    throw OpenError(OpenFailure::kUnsupported, path);
  }
  if (head.find("office:document") != std::string::npos) {
    if (static_cast<std::uint64_t>(st.st_size) > limits.max_part_bytes) {
      throw OpenError(OpenFailure::kTooLarge, path);
    }
    in.clear();
    in.seekg(0);
    std::string all(static_cast<std::size_t>(st.st_size), '\0');
    in.read(all.data(), static_cast<std::streamsize>(all.size()));
    return detail::ReadOdfContent(all, path, limits);
  }
  throw OpenError(OpenFailure::kUnsupported, path);
}

}  // namespace

Presentation OpenPresentation(const std::string& path, const ReadLimits& limits) {
  try {
    return OpenByContent(path, limits);
  } catch (const std::bad_alloc&) {
    // The limits keep a deck well inside memory; a machine short of it still
    // hears why the file did not open.
    throw OpenError(OpenFailure::kTooLarge, path, "out of memory");
  } catch (const std::length_error&) {
    throw OpenError(OpenFailure::kTooLarge, path, "out of memory");
  }
}

}  // namespace presentation
