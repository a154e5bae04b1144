// What the sound module's files share: the back-ends' constructors and stream ids.
// No other module includes this header.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "sound/audio_device.h"

namespace sound {

// The "file:" back-end's format: 16-bit signed mono at this rate.
constexpr std::uint32_t kFileRate = 22050;

// "null" (empty path) or "file:PATH" back-ends; `fast`: completions at once.
AudioBackend* CreatePacedBackend(bool fast, const std::string& path, std::string* error);
// The "sdl" back-end; null with SDL's reason when no device can be opened.
AudioBackend* CreateSdlBackend(std::string* error);

// A process-wide unique stream id (never 0), the wParam of completions.
std::uintptr_t NextStreamId();

// The exit status of a program whose "file:" recording lost sound (a write failed):
// EX_IOERR of <sysexits.h>, apart from the statuses the programs give otherwise
// (1 a failed start or presentation, 2 a bad option, 255 a quit).
constexpr int kExitSoundFileFailed = 74;

namespace detail {
// The WAV writer's system calls that tests make fail (a disk that fills up).
struct FileCalls {
  ssize_t (*pwrite)(int fd, const void* data, std::size_t size, off_t offset);
};
FileCalls& FileSys();
void ResetFileCallsForTests();
}  // namespace detail

}  // namespace sound
