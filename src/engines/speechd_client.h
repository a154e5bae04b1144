// What the Speech Dispatcher voice platform needs of the speech service: the
// connection, its synthesis voices, rate and pitch, saying and cancelling
// messages, and the ends of messages. The real client speaks the service's
// socket protocol itself (speechd_client.cpp) so that every wait on the service
// has a bound; tests use a fake. Internal to the engines module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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
  // -100..100, 0 the voice's own pitch.
  virtual bool SetPitch(int pitch) = 0;
  // The message's id, or -1. Its end may be reported before this returns.
  virtual long Say(const std::string& utf8_text) = 0;
  // Stops the message being spoken and drops the queued ones.
  virtual bool Cancel() = 0;
  // False once the connection is lost (or the service stopped answering).
  virtual bool Connected() = 0;
  // True when the last connection failed or ended because the service did not
  // answer within its limit (rather than being absent or refusing); cleared by Open.
  virtual bool TimedOut() = 0;
};

// The longest the client waits on the service, in milliseconds. A wait that
// runs out counts as a lost connection.
struct SpeechdLimits {
  std::uint32_t connect_ms = 2000;  // connecting and the first answer
  std::uint32_t reply_ms = 2000;    // the answer to a command
  std::uint32_t list_ms = 5000;     // the voice list, which the service builds slowly
  std::uint32_t spawn_ms = 5000;    // starting the user's own service on demand
};

// The client of the program (one connection at a time).
SpeechdClient& ServiceClient();
// A separate client with its own limits (tests).
std::unique_ptr<SpeechdClient> NewServiceClient(const SpeechdLimits& limits);

}  // namespace txsapi5
