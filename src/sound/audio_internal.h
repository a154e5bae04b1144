// What the sound module's files share: the back-ends' constructors and stream ids.
// No other module includes this header.
#pragma once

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

}  // namespace sound
