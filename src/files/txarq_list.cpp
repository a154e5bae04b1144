// Reading the working directory into the picker's list: the Windows directory
// search mapped onto readdir (wildcards, attribute filters, hidden dot files),
// and ordering the list by the four sort kinds.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "files/txarq.h"
#include "files/txarq_internal.h"

namespace txarq {

namespace detail {

namespace {
SystemCalls DefaultCalls() { return {::chdir, ::opendir}; }
}  // namespace

SystemCalls& Sys() {
  static SystemCalls calls = DefaultCalls();
  return calls;
}

void ResetSystemCallsForTests() { Sys() = DefaultCalls(); }

}  // namespace detail

namespace {

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};

// Who the user is, for telling read-only entries from the permission bits (one
// system call per entry fewer than asking access() for each).
struct User {
  uid_t uid = ::geteuid();
  std::vector<gid_t> groups;
  bool read_only_mount = false;

  explicit User(int dir_fd) {
    groups.push_back(::getegid());
    const int n = ::getgroups(0, nullptr);
    if (n > 0) {
      std::vector<gid_t> more(static_cast<std::size_t>(n));
      if (::getgroups(n, more.data()) == n) groups.insert(groups.end(), more.begin(), more.end());
    }
    struct statvfs fs;
    read_only_mount = ::fstatvfs(dir_fd, &fs) == 0 && (fs.f_flag & ST_RDONLY);
  }
  bool MayWrite(const struct stat& st) const {
    if (read_only_mount) return false;
    if (uid == 0) return true;
    if (st.st_uid == uid) return st.st_mode & S_IWUSR;
    if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end()) return st.st_mode & S_IWGRP;
    return st.st_mode & S_IWOTH;
  }
};

// The attributes of an entry as the Windows search would give them; false for an
// entry that is neither a regular file nor a directory (or vanished meanwhile).
bool EntryAttributes(int dir_fd, const char* name, const User& user, struct stat& st, std::int32_t& attr) {
  if (::fstatat(dir_fd, name, &st, 0) != 0) return false;
  if (S_ISDIR(st.st_mode))
    attr = faDirectory;
  else if (S_ISREG(st.st_mode))
    attr = faArchive;
  else
    return false;
  if (name[0] == '.') attr |= faHidden;
  if (!user.MayWrite(st)) attr |= faReadOnly;
  return true;
}

}  // namespace

TFileList ListFiles(std::string_view pattern, std::uint16_t attribute_set) {
  std::string search(pattern);
  search += search.find('.') != std::string::npos ? "*" : "*.*";
  const std::string lowered_search = detail::LoweredName(ShownName(search));
  const std::int32_t set = attribute_set;
  // Kinds the search passes over unless the set asks for them.
  const std::int32_t unasked = (faHidden | faSysFile | faDirectory | faVolumeID) & ~set;

  TFileList list;
  std::unique_ptr<DIR, DirCloser> dir(detail::Sys().open_directory("."));
  if (!dir) return list;
  const int dir_fd = ::dirfd(dir.get());
  const User user(dir_fd);
  while (const dirent* e = ::readdir(dir.get())) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    std::string shown = ShownName(name);
    if (!detail::MatchesLoweredPattern(detail::LoweredName(shown), lowered_search)) continue;
    struct stat st;
    std::int32_t attr = 0;
    if (!EntryAttributes(dir_fd, e->d_name, user, st, attr)) continue;
    if (attr & unasked) continue;
    const bool taken = (attr & set) == set || (set == faArchive && !(attr & (faDirectory | faVolumeID)));
    if (!taken) continue;
    TMySearchRec& rec = list.emplace_back();
    rec.Time = DosDateTime(st.st_mtime);
    rec.Size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
    rec.Attr = attr;
    rec.Name = std::string(name);
    rec.FindData.cFileName = std::move(shown);
    rec.marked = false;
  }
  return list;
}

void SortFiles(TFileList& list, std::int32_t sort_kind) {
  struct Key {
    std::string extension;  // kind 1 only
    std::string folded;
    std::uint32_t number;   // size or time, kinds 2 and 3
  };
  std::vector<Key> keys(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string& shown = list[i].FindData.cFileName;
    keys[i].folded = FoldName(shown);
    if (sort_kind == 1) {
      const std::size_t dot = shown.rfind('.');
      if (dot != std::string::npos) {
        keys[i].extension = shown.substr(dot + 1);
        for (char& c : keys[i].extension)
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      }
    }
    keys[i].number = sort_kind == 2 ? list[i].Size : sort_kind == 3 ? list[i].Time : 0;
  }
  // Folded names compare as bytes (std::string compares chars as unsigned), a
  // name that begins another coming first.
  std::vector<std::size_t> order(list.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Key& x = keys[a];
    const Key& y = keys[b];
    if (sort_kind == 1 && x.extension != y.extension) return x.extension < y.extension;
    if ((sort_kind == 2 || sort_kind == 3) && x.number != y.number) return x.number < y.number;
    if (x.folded != y.folded) return x.folded < y.folded;
    return list[a].Name < list[b].Name;
  });
  TFileList sorted;
  sorted.reserve(list.size());
  for (std::size_t i : order) sorted.push_back(std::move(list[i]));
  list = std::move(sorted);
}

}  // namespace txarq
