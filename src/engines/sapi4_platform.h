// The contract of the SAPI 4 engine's text-to-speech platform: an audio
// destination (speakers or a wave file), an enumerator of modes (voices), the
// central interface of the selected mode with its attributes, and the two
// notification interfaces it calls back. Notifications reach the sinks on the
// main thread only, while the program pumps messages.
//
// Back-ends: the espeak-ng library (sapi4_espeak.cpp) and a fake for tests
// (fake_sapi4_platform.h). Every operation reports failure as false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engines/text_encoding.h"

namespace txsapi4 {

// One mode record: the identifier the mode is selected by, and what a user sees.
struct TtsModeInfo {
  std::string mode_id;
  std::string name;
  std::string language;
};

class ITTSNotifySink {
 public:
  virtual ~ITTSNotifySink() = default;
  virtual std::int32_t AttribChanged() = 0;
  virtual std::int32_t AudioStart() = 0;
  virtual std::int32_t AudioStop() = 0;
  virtual std::int32_t Visual() = 0;
};

class ITTSBufNotifySink {
 public:
  virtual ~ITTSBufNotifySink() = default;
  virtual std::int32_t TextDataDone() = 0;
  virtual std::int32_t TextDataStarted() = 0;
  virtual std::int32_t BookMark() = 0;
  virtual std::int32_t WordPosition() = 0;
};

class TtsPlatform {
 public:
  virtual ~TtsPlatform() = default;

  // Audio destination: a wave file when `file` is not empty (created for
  // writing), else the sound device.
  virtual bool CreateAudioDest(const std::string& file) = 0;
  // Flushes a file destination and drops the destination.
  virtual void DropAudioDest() = 0;

  virtual bool CreateEnumerator() = 0;
  virtual bool EnumReset() = 0;
  // The next mode; false when there is none.
  virtual bool EnumNext(TtsModeInfo& mode) = 0;
  virtual void DropEnumerator() = 0;

  // Selects a mode with the audio destination: the central interface.
  virtual bool Select(const std::string& mode_id) = 0;
  virtual void DropCentral() = 0;

  // Hands a text over (plain text in `encoding`; `length` counts the terminating
  // zero). The buffer sink hears TextDataStarted and TextDataDone for it.
  virtual bool TextData(const char* text, std::size_t length, engines::TextEncoding encoding,
                        ITTSBufNotifySink* sink) = 0;
  // Stops at once and drops every text handed over.
  virtual bool AudioReset() = 0;
  virtual bool Register(ITTSNotifySink* sink, std::uint32_t& key) = 0;
  virtual bool UnRegister(std::uint32_t key) = 0;

  // ITTSAttributes of the central interface; false when it offers none.
  virtual bool HasAttributes() = 0;
  virtual bool SpeedSet(std::int32_t rate) = 0;
  virtual bool PitchSet(std::int16_t pitch) = 0;
};

}  // namespace txsapi4
