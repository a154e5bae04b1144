// txsapi4: the SAPI 4 engine. Drives a text-to-speech mode through its central
// interface and counts its notifications: SpeakerPending (texts started and not
// finished) from the buffer sink, AudioPlaying from the notification sink. The
// platform is behind TtsPlatform (sapi4_platform.h); on Linux the espeak-ng
// library.
//
// Failures are results: a start that fails returns false and leaves nothing
// behind; speak errors silence the engine; silence ignores errors.
#pragma once

#include <cstdint>
#include <string>

#include "engines/sapi4_platform.h"

namespace txsapi4 {

// The largest piece of text handed over in one call.
constexpr std::size_t kTextBufferSize = 64000;

bool Sapi4Start(std::int32_t voice, std::int32_t rate, std::int32_t pitch, const std::string& output_file);
void Sapi4Close();
void Sapi4Speak(const std::string& cp1252_text);
// The same for a UTF-8 text, handed to the platform as it is (a piece is never
// cut inside a character).
void Sapi4SpeakUnicode(const std::string& utf8_text);
// mode 1: texts still being processed; any other mode: or audio still playing.
bool Sapi4Busy(std::uint8_t mode);
void Sapi4Silence();

// The counters, as the sinks leave them.
std::int32_t SpeakerPending();
bool AudioPlaying();

// The platform in use: the espeak-ng one unless a test chose another.
TtsPlatform& Platform();
// Tests: use this platform (not owned; nullptr: the default again) and drop all state.
void UsePlatformForTests(TtsPlatform* platform);

// The espeak-ng platform (sapi4_espeak.cpp).
TtsPlatform& EspeakTtsPlatform();

}  // namespace txsapi4
