// What the Speech Dispatcher voice platform needs of the speech service: the
// connection, its synthesis voices, rate, saying and cancelling messages, and the
// ends of messages. The real client is libspeechd (speechd_client.cpp); tests
// use a fake. Internal to the engines module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engines/sapi5_platform.h"

namespace txsapi5 {

// How a message ended, as the client reports it.
enum class MessageEnd : std::uint8_t { kBegun, kEnded, kCancelled };

// Where the client reports message events; callable from any thread.
using MessageEventSink = void (*)(std::size_t msg_id, MessageEnd event);

class SpeechdClient {
 public:
  virtual ~SpeechdClient() = default;
  // Connects (the user's session address, or $SPEECHD_ADDRESS) and asks for the
  // begin, end and cancel events, reported to `sink`.
  virtual bool Open(MessageEventSink sink) = 0;
  virtual void Close() = 0;
  // The synthesis voices of the current output module.
  virtual bool ListVoices(std::vector<VoiceToken>& voices) = 0;
  // Chooses a voice (its language first, then its name).
  virtual bool SetVoice(const VoiceToken& voice) = 0;
  // -100..100.
  virtual bool SetRate(int rate) = 0;
  // The message's id, or -1. Its end may be reported before this returns.
  virtual long Say(const std::string& utf8_text) = 0;
  // Stops the message being spoken and drops the queued ones.
  virtual bool Cancel() = 0;
  // False once the connection is lost.
  virtual bool Connected() = 0;
};

SpeechdClient& LibspeechdClient();

}  // namespace txsapi5
