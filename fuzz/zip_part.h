// Adds a part to a zip archive being written by a fuzz harness (libzip).
#pragma once

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzz_support {

inline void AddZipPart(zip_t* z, const char* name, const std::string& bytes) {
  // libzip keeps no empty buffer: an empty part is given without one.
  void* copy = nullptr;
  if (!bytes.empty()) {
    copy = std::malloc(bytes.size());
    std::memcpy(copy, bytes.data(), bytes.size());
  }
  zip_source_t* source = zip_source_buffer(z, copy, bytes.size(), copy != nullptr ? 1 : 0);
  if (source != nullptr && zip_file_add(z, name, source, ZIP_FL_OVERWRITE) < 0) zip_source_free(source);
}

}  // namespace fuzz_support
