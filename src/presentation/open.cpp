// Opening a presentation file: telling its format by content, the typed error and
// its Portuguese messages.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/cp1252.h"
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
    case OpenFailure::kNoPermission: return std::string("sem permissão para ler o arquivo"_cp1252);
    case OpenFailure::kConversionFailed:
      return std::string("o LibreOffice não conseguiu converter o arquivo"_cp1252);
    case OpenFailure::kConversionTimedOut:
      return std::string("a conversão pelo LibreOffice demorou demais"_cp1252);
  }
  return {};
}

OpenError::OpenError(OpenFailure reason, std::string file, std::string detail)
    : std::runtime_error(file + ": " + FailureMessage(reason) +
                         (detail.empty() ? std::string() : " (" + detail + ")")),
      reason_(reason),
      file_(std::move(file)),
      message_(FailureMessage(reason)) {}

std::string UnicodeIfLost(std::string_view utf8, const std::string& cp1252) {
  std::string unicode = platform::ValidUtf8(utf8);
  if (unicode == platform::Cp1252ToUtf8(cp1252)) unicode.clear();
  return unicode;
}

std::string UnicodeOf(const std::string& cp1252, const std::string& unicode) {
  return unicode.empty() ? platform::Cp1252ToUtf8(cp1252) : unicode;
}

int TextLevelEffect(const Shape& shape) {
  if (!shape.has_text_frame || shape.text.empty()) return 0;
  switch (shape.build) {
    case BuildKind::kParagraph: return shape.build_level;
    case BuildKind::kAllAtOnce: return 16;
    case BuildKind::kCustom: return -2;
    default: return 0;
  }
}

int ParagraphStep(const Shape& shape, int paragraph) {
  for (const ParagraphBuild& b : shape.paragraph_builds)
    if (b.paragraph == paragraph) return b.click;
  if (shape.entrance_click > 0) return shape.entrance_click;
  return 0;
}

const char* PlaceholderTypeName(PlaceholderType type) {
  switch (type) {
    case PlaceholderType::kNone: return "none";
    case PlaceholderType::kTitle: return "title";
    case PlaceholderType::kCenterTitle: return "center-title";
    case PlaceholderType::kSubtitle: return "subtitle";
    case PlaceholderType::kBody: return "body";
    case PlaceholderType::kObject: return "object";
    case PlaceholderType::kChart: return "chart";
    case PlaceholderType::kTable: return "table";
    case PlaceholderType::kPicture: return "picture";
    case PlaceholderType::kMedia: return "media";
    case PlaceholderType::kDiagram: return "diagram";
    case PlaceholderType::kHeader: return "header";
    case PlaceholderType::kFooter: return "footer";
    case PlaceholderType::kDate: return "date";
    case PlaceholderType::kSlideNumber: return "slide-number";
    case PlaceholderType::kOther: return "other";
  }
  return "other";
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

// What an errno of opening the file means to a reader.
OpenFailure FailureOfErrno(int error) {
  return error == EACCES || error == EPERM ? OpenFailure::kNoPermission : OpenFailure::kMissing;
}

// Reads up to `size` bytes at `offset`; fewer only at the end of the file.
std::string ReadAt(int fd, std::size_t size, off_t offset, const std::string& path) {
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, bytes.data() + done, size - done, offset + static_cast<off_t>(done));
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw OpenError(OpenFailure::kDamaged, path, std::strerror(errno));
    }
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

// The open file, closed with the object.
struct FileHandle {
  int fd;
  ~FileHandle() { ::close(fd); }
};

Presentation OpenByContent(const std::string& path, const ReadLimits& limits) {
  // Opened first: the errno tells a missing file from one that may not be read.
  // Non-blocking, so that a FIFO named as a presentation does not hang the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw OpenError(FailureOfErrno(errno), path);
  const FileHandle file{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw OpenError(OpenFailure::kMissing, path);
  // Enough of the head to find a compound file's directory, never the whole file.
  const std::string head = ReadAt(fd, static_cast<std::size_t>(std::min<off_t>(st.st_size, 1 << 20)), 0, path);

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
        Presentation deck = detail::ReadOdfContent(*content, path, limits);
        deck.recovered = package.recovered();
        return deck;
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
    return detail::ReadOdfContent(ReadAt(fd, static_cast<std::size_t>(st.st_size), 0, path), path, limits);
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
