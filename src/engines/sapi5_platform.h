// The contract of the SAPI 5 engines' voice platform: a voice object with its
// installed voices, rate, output file stream, asynchronous speaking with purge,
// and the speak-complete event.
//
// Back-ends: Speech Dispatcher over its socket (sapi5_speechd.cpp), the
// espeak-ng library (sapi5_espeak.cpp), and a fake for tests
// (fake_voice_platform.h). Every operation reports failure as false.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace txsapi5 {

// Speak flags, as the voice's Speak takes them.
constexpr std::int32_t SVSFlagsAsync = 1;
constexpr std::int32_t SVSFPurgeBeforeSpeak = 2;
constexpr std::int32_t SVSFIsNotXML = 16;

struct VoiceToken {
  std::string id;        // what the platform selects the voice by
  std::string name;      // what a user sees
  std::string language;  // e.g. "pt-BR"
};

class VoicePlatform {
 public:
  virtual ~VoicePlatform() = default;

  // Creates the voice object (connects to the service); false on failure.
  virtual bool CreateVoice() = 0;
  virtual void FreeVoice() = 0;
  // Asks for every voice event.
  virtual bool SetEventInterests(std::int32_t interests) = 0;
  // The installed voices, in the platform's order; false on failure.
  virtual bool GetVoices(std::vector<VoiceToken>& voices) = 0;
  virtual bool SetVoice(const VoiceToken& voice) = 0;
  // Rate -10..10, 0 the voice's normal rate.
  virtual bool SetRate(std::int32_t rate) = 0;
  // Pitch as the settings give it (see rate_mapping.h), 0 the voice's own.
  virtual bool SetPitch(std::int32_t pitch) = 0;
  // Speech goes into this wave file from now on (created for writing).
  virtual bool OpenFileStream(const std::string& file) = 0;
  virtual void CloseFileStream() = 0;
  // Returns at once; the speak-complete event is reset and is set again once
  // everything handed over has been spoken (or purged).
  virtual bool Speak(const std::string& cp1252_text, std::int32_t flags) = 0;
  // The same for a UTF-8 text, handed to the synthesizer as it is.
  virtual bool SpeakUtf8(const std::string& utf8_text, std::int32_t flags) = 0;
  // Waits up to `timeout_ms` for the speak-complete event: true when it is set.
  virtual bool WaitSpeakComplete(std::uint32_t timeout_ms) = 0;
  // True once the voice can no longer be used: its service went away or stopped
  // answering. Whatever was outstanding counts as complete.
  virtual bool Failed() = 0;
  // True when the voice's service last failed by not answering within its limit
  // (not by being absent or refusing); cleared by CreateVoice, kept by FreeVoice,
  // so that a start that failed so can be told from any other failed start.
  virtual bool TimedOut() = 0;
};

}  // namespace txsapi5
