// The SAPI 5 engine's voice platform over Speech Dispatcher. The speak-complete
// event is the set of messages handed over and not yet ended: reset by each
// Speak, set once every message has ended or been cancelled, or the voice has
// failed. Message events come from the client's thread as notices on the main
// queue; a purge raises their generation. Internal to the engines module.
//
// The voice fails when the connection is lost, or when the message at the head
// of the queue has not ended kMessageEndBaseMs + kMessageEndPerCharMs per
// character after it could begin (a service without a working audio output
// takes messages and never ends them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "engines/engine_notices.h"
#include "engines/sapi5_platform.h"
#include "engines/speechd_client.h"

namespace txsapi5 {

constexpr std::uint64_t kMessageEndBaseMs = 5000;
constexpr std::uint64_t kMessageEndPerCharMs = 100;

class SpeechdVoice final : public VoicePlatform {
 public:
  explicit SpeechdVoice(SpeechdClient& client) : client_(client) {}

  bool CreateVoice() override;
  void FreeVoice() override;
  bool SetEventInterests(std::int32_t interests) override;
  // Listed once and kept: the full list is slow. Brazilian Portuguese voices
  // first, then other Portuguese ones, then the rest in the service's order.
  bool GetVoices(std::vector<VoiceToken>& voices) override;
  bool SetVoice(const VoiceToken& voice) override;
  bool SetRate(std::int32_t rate) override;
  bool SetPitch(std::int32_t pitch) override;
  // Speech Dispatcher writes no wave files (the engine uses espeak-ng for them).
  bool OpenFileStream(const std::string& file) override;
  void CloseFileStream() override {}
  bool Speak(const std::string& cp1252_text, std::int32_t flags) override;
  bool SpeakUtf8(const std::string& utf8_text, std::int32_t flags) override;
  bool WaitSpeakComplete(std::uint32_t timeout_ms) override;
  bool Failed() override { return failed_ || (open_ && !client_.Connected()); }
  bool TimedOut() override { return client_.TimedOut(); }

  // Messages begun and ended (or cancelled) so far: what a user heard start and stop.
  std::size_t begun() const { return begun_; }
  std::size_t ended() const { return ended_; }

 private:
  static void OnClientEvent(std::size_t msg_id, MessageEnd event);
  static void OnNotice(std::uint32_t code, std::uintptr_t value, void* ctx);
  void Fail();
  // Speak of either encoding: `utf8_text` is what goes to the service, and
  // `characters` how long it is.
  bool SpeakText(const std::string& utf8_text, std::size_t characters, bool blank, std::int32_t flags);
  // Drops an ended message; the next one may begin from now.
  void Ended(std::size_t msg_id);

  SpeechdClient& client_;
  engines::NoticeChannel channel_{engines::kSpeechdNotice};
  bool open_ = false;
  bool failed_ = false;
  std::map<std::size_t, std::size_t> outstanding_;  // message id -> characters
  std::uint64_t head_since_ = 0;  // when the first outstanding message could begin
  bool voices_listed_ = false;
  std::vector<VoiceToken> voices_;
  std::size_t begun_ = 0, ended_ = 0;
};

}  // namespace txsapi5
