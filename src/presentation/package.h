// Internal to the presentation module: a zip package read in memory, part by part,
// with caps against zip bombs, and XML helpers that match by local name.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "presentation/presentation.h"

struct zip;

namespace presentation::detail {

class Package {
 public:
  // Throws OpenError (kDamaged) when the file is not a readable zip. A zip whose
  // central directory is lost (a truncated file) is read through its local
  // headers instead, and recovered() says so. Parts are found by name, whatever
  // the case, in constant time however many entries the zip has.
  Package(const std::string& path, const ReadLimits& limits);
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  bool Has(std::string_view part) const;
  // The part's bytes; nullopt when absent. Throws OpenError when the part is
  // damaged or breaks the size limits; kTooLarge too once the parts read add up
  // to more than the deck may read (ReadLimits::max_read_bytes).
  std::optional<std::string> Read(std::string_view part) const;
  bool recovered() const { return !local_.empty(); }

 private:
  // A part found by its local header: where its data starts and how it is stored.
  struct LocalEntry {
    std::size_t offset = 0;
    std::size_t compressed = 0;
    bool sized = true;  // false: sizes follow the data (flag bit 3)
    int method = 0;
  };
  void ScanLocalHeaders();
  std::optional<std::string> ReadLocal(const std::string& name, const LocalEntry& entry) const;
  void CheckSize(std::size_t size, std::uint64_t compressed, const std::string& name) const;
  std::optional<std::string> ReadIndexed(const std::string& name, std::uint64_t index) const;

  zip* zip_ = nullptr;
  std::unordered_map<std::string, std::uint64_t> index_;  // entry by lower-case name
  std::string bytes_;  // the whole file, only when recovering from local headers
  std::unordered_map<std::string, LocalEntry> local_;  // by lower-case name
  mutable std::uint64_t read_bytes_ = 0;  // of every part read so far
  std::string path_;
  ReadLimits limits_;
};

// Parses XML without DTD processing (pugixml never expands external entities);
// whitespace-only text is kept. Throws OpenError (kDamaged) on malformed XML.
void ParseXml(pugi::xml_document& doc, const std::string& bytes, const std::string& file);

// The element name without its prefix.
std::string_view LocalName(const pugi::xml_node& node);
std::string_view LocalName(const pugi::xml_attribute& attr);
// The first child element with this local name.
pugi::xml_node Child(const pugi::xml_node& node, std::string_view local);
// The attribute with this local name (any prefix).
pugi::xml_attribute Attr(const pugi::xml_node& node, std::string_view local);
// The namespace URI a prefix stands for at this node.
std::string_view NamespaceOf(pugi::xml_node node, std::string_view prefix);

// Joins a relative target to the folder of a part ("ppt/slides/slide1.xml" +
// "../media/a.png" -> "ppt/media/a.png"); an absolute target drops its '/'.
std::string ResolveTarget(std::string_view source_part, std::string_view target);

// Text with line breaks (CR LF, LF, CR) as CR.
std::string LineBreaksAsCr(std::string_view text);

}  // namespace presentation::detail
