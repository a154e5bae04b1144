// The wave file an engine speaks into, opened the safe way.
#include "engines/wave_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engines {

std::unique_ptr<sound::WavWriter> CreateEngineWaveFile(const std::string& path, std::uint32_t rate) {
  if (path.empty()) return nullptr;
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused just after.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ftruncate(fd, 0) != 0) {
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, 0);
  return sound::WavWriter::Adopt(fd, rate);
}

}  // namespace engines
