// The picker's dialogue: ChooseFile reads a name or a pattern on a talking line
// and opens the list when asked; PickFile lists a mask's files in a box (inside the
// mask's directory for the while) and runs the key loop over them.
#include "files/txarq.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/txcrt.h"
#include "files/txarq_internal.h"
#include "platform/cp1252.h"
#include "platform/fileops.h"
#include "speech/txwin.h"

namespace txarq {

namespace {

// The working directory held open, so that going back works even when its path
// has become unreachable by name.
class RememberedDirectory {
 public:
  RememberedDirectory() : fd_(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)), path_(CurrentDirectory()) {}
  ~RememberedDirectory() {
    if (fd_ >= 0) ::close(fd_);
  }
  RememberedDirectory(const RememberedDirectory&) = delete;
  RememberedDirectory& operator=(const RememberedDirectory&) = delete;

  void GoBack() const {
    if (fd_ >= 0 && ::fchdir(fd_) == 0) return;
    if (!path_.empty() && ::chdir(path_.c_str()) == 0) return;
  }

  // Whether the working directory is now another one.
  bool Left() const {
    struct stat then, now;
    if (fd_ >= 0 && ::fstat(fd_, &then) == 0 && ::stat(".", &now) == 0)
      return then.st_dev != now.st_dev || then.st_ino != now.st_ino;
    return CurrentDirectory() != path_;
  }

  static std::string CurrentDirectory() {
    std::string path;
    if (char* p = ::getcwd(nullptr, 0)) {
      path = p;
      ::free(p);
    }
    return path;
  }

 private:
  int fd_;
  std::string path_;
};

bool IsKey(TPickKey key, std::uint8_t code) { return !key.extended && key.code == code; }

// Blanks and control characters at both ends of a typed line go.
std::string Trimmed(std::string_view line) {
  auto blank = [](char ch) {
    const auto c = static_cast<std::uint8_t>(ch);
    return c <= 32 || c == 127;
  };
  while (!line.empty() && blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && blank(line.back())) line.remove_suffix(1);
  return std::string(line);
}

constexpr std::string_view kTabResult = "@TAB@";

}  // namespace

std::string PickFile(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                     std::string_view mask, std::uint16_t attribute_set, std::int32_t sort_kind) {
  const RememberedDirectory remembered;
  const std::size_t slash = mask.rfind('/');
  const std::string directory(slash == std::string_view::npos ? std::string_view() : mask.substr(0, slash + 1));
  const std::string_view pattern = slash == std::string_view::npos ? mask : mask.substr(slash + 1);
  if (!directory.empty() && detail::Sys().change_directory(directory.c_str()) != 0) {
    remembered.GoBack();
    return {};
  }

  TFileList list = ListFiles(pattern, attribute_set);
  if (list.empty()) {
    remembered.GoBack();
    return {};
  }
  SortFiles(list, sort_kind);

  TPickerBox box = SetUpBox(left, top, right, bottom, list);
  const TSavedScreen saved = SaveScreen(box);
  box.current = 0;
  TPickKey key;
  do {
    key = KeyLoop(box);
  } while (!IsKey(key, 27) && !IsKey(key, 9) && !IsKey(key, 13));

  std::string result;
  if (IsKey(key, 9)) {
    result = kTabResult;
  } else if (!IsKey(key, 27) && box.Valid(box.current)) {
    result = list[static_cast<std::size_t>(box.current)].Name;
    if (remembered.Left()) {
      std::string here = RememberedDirectory::CurrentDirectory();
      if (here.empty()) here = directory;  // no path for it: the mask's own directory
      if (!here.empty() && here.back() != '/') here += '/';
      result = here + result;
    }
  }

  list.clear();
  RestoreScreen(saved);
  remembered.GoBack();
  return result;
}

std::string ChooseFile(std::int32_t rows, std::string_view default_mask) {
  for (;;) {
    std::string typed;
    const std::uint8_t key = txwin::ReadLineToEdge(typed, TxCrt::CursorColumn(), TxCrt::CursorRow(), 255, true);
    if (key == 27) return {};
    if (key == 13 && typed.empty()) return {};

    // From here on the line is a file-system name: typed CP1252 becomes UTF-8.
    std::string line = platform::Cp1252ToUtf8(Trimmed(typed));
    if (!line.empty() && line.back() != '/' && platform::IsDirectory(line)) line += '/';
    const std::size_t slash = line.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : line.substr(0, slash + 1);
    if (line.empty()) line = platform::Cp1252ToUtf8(default_mask);

    if (key != 13 || line.find('*') != std::string::npos) {
      const std::int32_t row = TxCrt::CursorRow();
      line = PickFile(TxCrt::CursorColumn(), row, TxCrt::ScreenColumns, row + rows - 1, line, faArchive, 0);
    }
    if (line == kTabResult) {
      txwin::Click();
      txwin::Click();
      continue;
    }
    if (line.find('/') != std::string::npos) return line;
    return directory + line;
  }
}

}  // namespace txarq
