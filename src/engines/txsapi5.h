// txSapi5 and TXSAPI54: the SAPI 5 and SAPI 5.4 engines, one code over two voice
// platforms. On Linux "SAPI 5" speaks through Speech Dispatcher (with espeak-ng
// for a wave file, which Speech Dispatcher cannot write) and "SAPI 5.4" through
// the espeak-ng library in-process.
//
// Failures are results: a start that fails returns false and leaves nothing
// behind; a speak error sounds the default beep; silence ignores errors. A voice
// whose service goes away or stops answering makes the engine failed: it speaks
// no more and is never busy, and the selector reports it. A start that fails
// because the service did not answer in time also leaves the engine failed (until
// the next start); a start that fails for any other reason does not.
//
// The pitch given at start is applied (0: the voice's own), on the same scale for
// both platforms (rate_mapping.h).
#pragma once

#include <cstdint>
#include <string>

#include "engines/sapi5_platform.h"
#include "engines/text_encoding.h"

namespace txsapi5 {

// Every voice event.
constexpr std::int32_t kAllVoiceEvents = 33790;
// Flags of an ordinary Speak: asynchronous, plain text.
constexpr std::int32_t kSpeakFlags = SVSFlagsAsync | SVSFIsNotXML;  // 17
// The longest Sapi5Close waits for speech to end before closing anyway.
constexpr std::uint32_t kCloseWaitLimitMs = 3000;

bool Sapi5Start(std::int32_t voice, std::int32_t rate, std::int32_t pitch, const std::string& output_file);
void Sapi5Close();
void Sapi5Speak(const std::string& cp1252_text);
// The same for a UTF-8 text, handed to the voice as it is.
void Sapi5SpeakUnicode(const std::string& utf8_text);
bool Sapi5Busy();
void Sapi5Silence();
bool Sapi5Failed();

bool Sapi54Start(std::int32_t voice, std::int32_t rate, std::int32_t pitch, const std::string& output_file);
void Sapi54Close();
void Sapi54Speak(const std::string& cp1252_text);
void Sapi54SpeakUnicode(const std::string& utf8_text);
bool Sapi54Busy();
void Sapi54Silence();
bool Sapi54Failed();

// The platforms.
VoicePlatform& SpeechdVoicePlatform();
VoicePlatform& EspeakVoicePlatform();

// Tests: the platforms an engine uses (not owned; nullptr: the default again) to
// speak aloud and to write a file; all state dropped. `sapi54` picks the engine.
void UsePlatformsForTests(bool sapi54, VoicePlatform* speaker, VoicePlatform* file);
// Tests: the default beep, counted instead of sounded when `count` is not null.
void CountDefaultBeepsForTests(int* count);

}  // namespace txsapi5
