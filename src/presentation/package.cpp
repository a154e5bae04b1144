// Zip package access with size caps, and the XML helpers of the readers.
#include "presentation/package.h"

#include <zip.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace presentation::detail {

namespace {
// Reads parts of a zip package into memory under size caps, and gives the readers
// namespace-tolerant XML lookups, part path joining and line break conversion. The Package
// constructor fills one of two maps keyed by lower-case name: index_ when libzip opens the file,
// or local_ when the local headers have to be scanned instead. Has and Read choose the map by
// whether zip_ is null. Read sends the part through ReadIndexed or ReadLocal, both of which call
// CheckSize, and then adds its size to read_bytes_, the running total that later reads are checked
// against.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}
}  // namespace

Package::Package(const std::string& path, const ReadLimits& limits)
    : path_(path), limits_(limits) {
  int error = 0;
  zip_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (zip_ == nullptr) ScanLocalHeaders();
  if (zip_ == nullptr && local_.empty()) throw OpenError(OpenFailure::kDamaged, path, "not a zip");
  if (zip_ != nullptr) {
    // libzip finds a name regardless of case only by trying every entry: one
    // index, built once, keeps each lookup constant. The first of two names
    // that differ only in case wins, as libzip's own search gives it.
    const zip_int64_t entries = zip_get_num_entries(zip_, 0);
    // A negative count is raised to 0 first, as the cast would turn it into an enormous
    // reservation.
    index_.reserve(static_cast<std::size_t>(std::max<zip_int64_t>(entries, 0)));
    for (zip_int64_t i = 0; i < entries; ++i) {
      const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0);
      if (name != nullptr) index_.emplace(Lower(name), static_cast<std::uint64_t>(i));
    }
  }
}

namespace {
// Little-endian: the loop starts at the last byte, so 2C 01 gives 0x012C, 300. The caller must
// make sure that at + bytes lies inside b.
std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
constexpr std::size_t kMaxRecoveredFile = 512u << 20;
}  // namespace

// Every early return leaves local_ empty, which the constructor reports as kDamaged. The file is
// held in bytes_ for the life of the package, because the entries are offsets into it; hence the
// cap on its size.
void Package::ScanLocalHeaders() {
  std::ifstream in(path_, std::ios::binary | std::ios::ate);
  if (!in) return;
  const std::streamoff size = in.tellg();
  if (size <= 0 || static_cast<std::size_t>(size) > kMaxRecoveredFile) return;
  bytes_.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  in.read(bytes_.data(), size);
  // Local headers follow one another; the scan stops where they stop.
  std::size_t at = 0;
  // 30 is the fixed part of a local header, so the field reads below stay in bounds. The central
  // directory has another signature and ends the loop.
  while (at + 30 <= bytes_.size() && std::memcmp(bytes_.data() + at, "PK\x03\x04", 4) == 0) {
    LocalEntry entry;
    const std::uint32_t flags = Le(bytes_, at + 6, 2);
    entry.method = static_cast<int>(Le(bytes_, at + 8, 2));
    entry.compressed = Le(bytes_, at + 18, 4);
    entry.sized = (flags & 8u) == 0;
    const std::size_t name_length = Le(bytes_, at + 26, 2);
    const std::size_t extra_length = Le(bytes_, at + 28, 2);
    // A header at 0 with a 19-byte name and no extra field puts the data at 49.
    entry.offset = at + 30 + name_length + extra_length;
    // An encrypted entry (bit 0) ends the scan; entries already found are kept.
    if (entry.offset > bytes_.size() || (flags & 1u) != 0) break;
    const std::string name = bytes_.substr(at + 30, name_length);
    if (!entry.sized) {
      // The data descriptor follows the data: find the next header after it.
      const std::size_t next = bytes_.find("PK\x03\x04", entry.offset);
      // This length also takes in the data descriptor. For deflated data that does no harm, since
      // inflate stops at the end of its own stream.
      entry.compressed = (next == std::string::npos ? bytes_.size() : next) - entry.offset;
      local_.emplace(Lower(name), entry);
      if (next == std::string::npos) break;
      at = next;
      continue;
    }
    if (entry.offset + entry.compressed > bytes_.size()) break;  // cut off: not recovered
    // emplace keeps the first of two equal names, the same rule as in index_.
    local_.emplace(Lower(name), entry);
    at = entry.offset + entry.compressed;
  }
}

// size is the whole part so far, not the latest chunk, and read_bytes_ does not yet include it.
// The ratio applies only above 1 MiB, so small, very repetitive parts pass. If max_ratio were 100,
// 2 MiB out of 10,000 compressed bytes would throw, the limit being 1,000,100.
void Package::CheckSize(std::size_t size, std::uint64_t compressed, const std::string& name) const {
  // The declared sizes are not trusted: the cap holds on what inflates.
  if (size > limits_.max_part_bytes ||
      (size > (1u << 20) && size > limits_.max_ratio * (compressed + 1))) {
    throw OpenError(OpenFailure::kTooLarge, path_, name);
  }
  if (read_bytes_ + size > limits_.max_read_bytes) {
    throw OpenError(OpenFailure::kTooLarge, path_, "parts read: " + name);
  }
}

std::optional<std::string> Package::ReadLocal(const std::string& name, const LocalEntry& entry) const {
  const char* data = bytes_.data() + entry.offset;
  if (entry.method == 0) {
    CheckSize(entry.compressed, entry.compressed, name);
    return std::string(data, entry.compressed);
  }
  if (entry.method != 8) throw OpenError(OpenFailure::kDamaged, path_, name);
  z_stream z{};
  // Negative window bits select raw deflate: zip entries carry no zlib header or checksum.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw OpenError(OpenFailure::kDamaged, path_, name);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  z.avail_in = static_cast<uInt>(entry.compressed);
  std::string out;
  char buffer[65536];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
    if (rc == Z_OK || rc == Z_STREAM_END) {
      try {
        // Checked after each 64 KiB chunk, so a part can pass the cap by at most one buffer before
        // it is stopped. The stream must be released before the exception leaves.
        CheckSize(out.size(), entry.compressed, name);
      } catch (...) {
        inflateEnd(&z);
        throw;
      }
    }
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  // A truncated stream ends in Z_BUF_ERROR once inflate can make no progress, and the bytes
  // obtained so far are dropped.
  if (rc != Z_STREAM_END) return std::nullopt;  // a damaged part counts as lost
  return out;
}

Package::~Package() {
  // zip_discard closes without writing anything back. zip_ is null when the parts came from local
  // headers.
  if (zip_ != nullptr) zip_discard(zip_);
}

// True means listed, not readable: Read may still return nullopt or throw for the same part.
bool Package::Has(std::string_view part) const {
  if (zip_ == nullptr) return local_.count(Lower(part)) != 0;
  return index_.count(Lower(part)) != 0;
}

std::optional<std::string> Package::Read(std::string_view part) const {
  const std::string name(part);
  std::optional<std::string> bytes;
  if (zip_ == nullptr) {
    const auto found = local_.find(Lower(part));
    if (found == local_.end()) return std::nullopt;
    bytes = ReadLocal(name, found->second);
  } else {
    const auto found = index_.find(Lower(part));
    if (found == index_.end()) return std::nullopt;
    bytes = ReadIndexed(name, found->second);
  }
  // The one place where the total grows. Reading a part twice counts it twice, and a lost part
  // adds nothing.
  if (bytes) read_bytes_ += bytes->size();
  return bytes;
}

std::optional<std::string> Package::ReadIndexed(const std::string& name, std::uint64_t index) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip_, index, 0, &st) != 0) {
    throw OpenError(OpenFailure::kDamaged, path_, name);
  }
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
    throw OpenError(OpenFailure::kProtected, path_, name);
  }
  // Refuses early on the declared size, before inflating; the loop below checks the real one.
  if ((st.valid & ZIP_STAT_SIZE) &&
      (st.size > limits_.max_part_bytes || read_bytes_ + st.size > limits_.max_read_bytes)) {
    throw OpenError(OpenFailure::kTooLarge, path_, name);
  }
  zip_file_t* file = zip_fopen_index(zip_, index, 0);
  if (file == nullptr) throw OpenError(OpenFailure::kDamaged, path_, name);
  std::string out;
  char buffer[65536];
  for (;;) {
    const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
    if (n < 0) {
      zip_fclose(file);
      throw OpenError(OpenFailure::kDamaged, path_, name);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    try {
      // With no known compressed size 0 is passed, which leaves max_ratio bytes as the limit once
      // past 1 MiB.
      CheckSize(out.size(), (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0, name);
    } catch (...) {
      zip_fclose(file);
      throw;
    }
  }
  zip_fclose(file);
  return out;
}

namespace {

// The length of a character reference to NUL at `at` ("&#0;", "&#x00;"...), or 0.
std::size_t NulReferenceAt(const std::string& bytes, std::size_t at) {
  // at must point to "&#". For "&#x00;" the zeros end at the ';' and the result is 6; "&#01;"
  // stops at the '1' and gives 0, as does "&#;" for having no digits.
  std::size_t i = at + 2;
  const bool hex = i < bytes.size() && (bytes[i] == 'x' || bytes[i] == 'X');
  if (hex) ++i;
  const std::size_t digits = i;
  while (i < bytes.size() && bytes[i] == '0') ++i;
  if (i == digits || i >= bytes.size() || bytes[i] != ';') return 0;
  return i + 1 - at;
}

// The document without references to NUL: pugixml would decode one into a NUL
// that ends its string, and the rest of the text would be lost. The reference
// alone is dropped. Documents in UTF-16 or UTF-32 are left as they are.
std::string WithoutNulReferences(const std::string& bytes) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t at = bytes.find("&#"); at != std::string::npos; at = bytes.find("&#", at + 2)) {
    const std::size_t length = NulReferenceAt(bytes, at);
    if (length == 0) continue;
    out.append(bytes, copied, at - copied);
    copied = at + length;
  }
  // Empty means nothing was removed, and ParseXml then uses the original bytes without a copy. For
  // "a&#0;b", copied ends at 5 and the result is "ab".
  if (copied == 0) return {};
  out.append(bytes, copied, std::string::npos);
  return out;
}

}  // namespace

void ParseXml(pugi::xml_document& doc, const std::string& bytes, const std::string& file) {
  const unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata) & ~pugi::parse_doctype;
  const std::string cleaned = WithoutNulReferences(bytes);
  const std::string& text = cleaned.empty() ? bytes : cleaned;
  // load_buffer makes its own copy, so the document outlives both cleaned and bytes.
  const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), options);
  if (!result) throw OpenError(OpenFailure::kDamaged, file, result.description());
}

namespace {
// The view points into the name's own storage, so it must not outlive the document.
std::string_view AfterColon(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon != nullptr ? std::string_view(colon + 1) : std::string_view(name);
}
}  // namespace

std::string_view LocalName(const pugi::xml_node& node) { return AfterColon(node.name()); }
std::string_view LocalName(const pugi::xml_attribute& attr) { return AfterColon(attr.name()); }

// Returns a null node when nothing matches, and accepts one, so calls can be chained without
// checks.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && LocalName(c) == local) return c;
  }
  return {};
}

pugi::xml_attribute Attr(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    // A declaration such as xmlns:r has the local name "r" and would otherwise match a search for
    // "r".
    if (LocalName(a) == local && std::strncmp(a.name(), "xmlns", 5) != 0) return a;
  }
  return {};
}

// Walks outward from the node, so the nearest declaration wins; an undeclared prefix gives an
// empty view.
std::string_view NamespaceOf(pugi::xml_node node, std::string_view prefix) {
  const std::string name = "xmlns:" + std::string(prefix);
  for (; node; node = node.parent()) {
    if (pugi::xml_attribute a = node.attribute(name.c_str())) return a.value();
  }
  return {};
}

std::string ResolveTarget(std::string_view source_part, std::string_view target) {
  std::vector<std::string> parts;
  std::string_view base;
  if (!target.empty() && target.front() == '/') {
    target.remove_prefix(1);
  } else {
    const std::size_t slash = source_part.rfind('/');
    if (slash != std::string_view::npos) base = source_part.substr(0, slash);
  }
  // Both calls share parts, which lets ".." in the target remove folders of the base. At the root
  // ".." is ignored: "../../a.png" from "ppt/x.xml" gives "a.png".
  auto push = [&parts](std::string_view path) {
    while (!path.empty()) {
      const std::size_t slash = path.find('/');
      const std::string_view piece = path.substr(0, slash);
      if (piece == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!piece.empty() && piece != ".") {
        parts.emplace_back(piece);
      }
      // Must come before remove_prefix: npos + 1 wraps to 0, and the loop would never end.
      if (slash == std::string_view::npos) break;
      path.remove_prefix(slash + 1);
    }
  };
  push(base);
  push(target);
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += '/';
    out += p;
  }
  return out;
}

std::string LineBreaksAsCr(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\r';
      // Skips the LF of a CR LF pair so that it yields one break: "a\r\nb\nc" becomes "a\rb\rc".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += '\r';
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace presentation::detail
