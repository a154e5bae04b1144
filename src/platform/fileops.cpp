// Case-insensitive file lookup and whole-file reading over POSIX calls.
#include "platform/fileops.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/cp1252.h"

namespace platform {
namespace {

enum class Kind { kRegularFile, kAny };

bool Exists(const std::string& path, Kind kind) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts as one and a dangling link
  // does not exist.
  if (::stat(path.c_str(), &st) != 0) return false;
  return kind == Kind::kAny || S_ISREG(st.st_mode);
}

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// An exact match wins without reading the directory. Otherwise the entries are scanned, and the
// path returned has the spelling found on disk; empty means no match.
std::string FindCaseInsensitive(const std::string& dir, std::string_view name, Kind kind) {
  if (name.empty()) return {};
  const std::string exact = JoinPath(dir, name);
  if (Exists(exact, kind)) return exact;
  // Directory entries hold no slash, so a scan could not match such a name.
  if (name.find('/') != std::string_view::npos) return {};

  std::unique_ptr<DIR, DirCloser> d(::opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return {};
  // Both sides are brought to CP1252 before comparing, so "É" stored as two UTF-8 bytes matches
  // "é" stored as the single byte 0xE9.
  const std::string wanted = TextFileToCp1252(name);
  std::string best;
  while (const dirent* e = ::readdir(d.get())) {
    const std::string_view entry(e->d_name);
    if (entry == "." || entry == "..") continue;
    // Keeps the smallest name in byte order, so the result does not depend on readdir's order:
    // with "A.TXT" and "a.txt" present, "A.txt" finds "A.TXT".
    if (!best.empty() && entry >= best) continue;
    if (!EqualsIgnoreCaseCp1252(TextFileToCp1252(entry), wanted)) continue;
    if (!Exists(JoinPath(dir, entry), kind)) continue;
    best = entry;
  }
  return best.empty() ? std::string() : JoinPath(dir, best);
}

}  // namespace

bool IsRegularFile(const std::string& path) { return Exists(path, Kind::kRegularFile); }

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FindFileCaseInsensitive(const std::string& dir, std::string_view name) {
  return FindCaseInsensitive(dir, name, Kind::kRegularFile);
}

std::string FindEntryCaseInsensitive(const std::string& dir, std::string_view name) {
  return FindCaseInsensitive(dir, name, Kind::kAny);
}

bool ReadWholeFile(const std::string& path, std::string& out, std::size_t max_bytes) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  char chunk[65536];
  // Reaching max_bytes counts as success with the text cut there: a limit of 100000 asks for at
  // most 65536 bytes, then for no more than what remains.
  while (out.size() < max_bytes) {
    const std::size_t want = std::min(sizeof chunk, max_bytes - out.size());
    const ssize_t got = ::read(fd, chunk, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ok = false;  // a directory (EISDIR) or a read error
      break;
    }
    if (got == 0) break;
    out.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // A failure partway drops what was read, so the caller never sees part of a file alongside
  // false.
  if (!ok) out.clear();
  return ok;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  // An empty dir adds no slash, which keeps the name relative instead of moving it to the root.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace platform
