// The SAPI 5 engine's voice platform over Speech Dispatcher.
#include <algorithm>
#include <atomic>
#include <cctype>

#include "console/txcrt.h"
#include "engines/rate_mapping.h"
#include "engines/speechd_voice.h"
#include "engines/txsapi5.h"
#include "platform/clock.h"
#include "platform/cp1252.h"

namespace txsapi5 {
namespace {

// The channel of the voice whose connection is open (client events carry no context).
std::atomic<engines::NoticeChannel*> g_channel{nullptr};

// Bytes from 0x80 up count as text, so the test works for CP1252 and UTF-8 alike. An empty text is
// blank.
bool Blank(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

// The characters of a UTF-8 text: its bytes that do not continue a character.
std::size_t CharacterCount(const std::string& utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    // Continuation bytes have the form 10xxxxxx: é is C3 A9, where only C3 is counted.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// Lower ranks are listed first: "pt-BR" gives 0, "pt-PT" 1 and "en" 2.
int LanguageRank(const std::string& language) {
  std::string l = language;
  for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (l == "pt-br" || l == "pt_br") return 0;
  if (l.rfind("pt", 0) == 0) return 1;
  return 2;
}

}  // namespace

// Called on the client's reader thread, so it touches no voice state and only posts to the
// channel. The generation sent along lets a later Raise make the notice stale.
void SpeechdVoice::OnClientEvent(std::size_t msg_id, MessageEnd event) {
  engines::NoticeChannel* channel = g_channel.load(std::memory_order_acquire);
  if (channel) channel->Post(static_cast<std::uint32_t>(event), msg_id, channel->Generation());
}

void SpeechdVoice::OnNotice(std::uint32_t code, std::uintptr_t value, void* ctx) {
  auto* self = static_cast<SpeechdVoice*>(ctx);
  if (code == static_cast<std::uint32_t>(MessageEnd::kBegun)) {
    ++self->begun_;
    return;
  }
  // Ended and cancelled messages are treated alike: either way there is nothing left to wait for.
  self->Ended(value);
}

void SpeechdVoice::Ended(std::size_t msg_id) {
  auto it = outstanding_.find(msg_id);
  // Messages already forgotten by a purge or a failure are ignored.
  if (it == outstanding_.end()) return;
  // The next message becomes the head and gets a fresh time limit. When a later message ends
  // first, the head's clock runs on.
  if (it == outstanding_.begin()) head_since_ = platform::MonotonicMs();
  outstanding_.erase(it);
  ++ended_;
}

bool SpeechdVoice::CreateVoice() {
  FreeVoice();
  // The channel must be ready before Open, which starts the reader that may report events. A
  // failed Open undoes both steps.
  channel_.Attach(&SpeechdVoice::OnNotice, this);
  g_channel.store(&channel_, std::memory_order_release);
  if (!client_.Open(&SpeechdVoice::OnClientEvent)) {
    g_channel.store(nullptr, std::memory_order_release);
    channel_.Detach();
    return false;
  }
  open_ = true;
  failed_ = false;
  return true;
}

void SpeechdVoice::FreeVoice() {
  if (!open_) return;
  // Closing joins the reader, so no event can be posted while the channel is taken down. Raise
  // then drops those already posted.
  client_.Close();
  g_channel.store(nullptr, std::memory_order_release);
  channel_.Raise();
  channel_.Detach();
  outstanding_.clear();
  open_ = false;
  failed_ = false;
}

bool SpeechdVoice::SetEventInterests(std::int32_t) { return open_; }

bool SpeechdVoice::GetVoices(std::vector<VoiceToken>& voices) {
  // The list is fetched once and kept, so later calls succeed even with the connection closed. On
  // failure the caller's list is untouched.
  if (!voices_listed_) {
    if (!open_ || !client_.ListVoices(voices_)) return false;
    // The stable sort keeps the service's own order within each rank.
    std::stable_sort(voices_.begin(), voices_.end(), [](const VoiceToken& a, const VoiceToken& b) {
      return LanguageRank(a.language) < LanguageRank(b.language);
    });
    voices_listed_ = true;
  }
  voices = voices_;
  return true;
}

bool SpeechdVoice::SetVoice(const VoiceToken& voice) { return open_ && client_.SetVoice(voice); }

bool SpeechdVoice::SetRate(std::int32_t rate) { return open_ && client_.SetRate(engines::Sapi5RateToSpeechd(rate)); }

// A pitch of 120 maps to espeak-ng's 50 and so to 0 here; 75 maps to 5 and so to -90.
bool SpeechdVoice::SetPitch(std::int32_t pitch) { return open_ && client_.SetPitch(engines::PitchToSpeechd(pitch)); }

// Speech Dispatcher plays the sound itself, so there are no samples to write to a file.
bool SpeechdVoice::OpenFileStream(const std::string&) { return false; }

bool SpeechdVoice::Speak(const std::string& cp1252_text, std::int32_t flags) {
  // In CP1252 the byte count is the character count, which later sets the time limit.
  return SpeakText(platform::Cp1252ToUtf8(cp1252_text), cp1252_text.size(), Blank(cp1252_text), flags);
}

bool SpeechdVoice::SpeakUtf8(const std::string& utf8_text, std::int32_t flags) {
  return SpeakText(utf8_text, CharacterCount(utf8_text), Blank(utf8_text), flags);
}

bool SpeechdVoice::SpeakText(const std::string& utf8_text, std::size_t characters, bool blank, std::int32_t flags) {
  if (!open_ || failed_) return false;
  if (!client_.Connected()) {
    Fail();
    return false;
  }
  // The purge comes before the blank test, so a blank text with this flag still silences what is
  // being spoken.
  if (flags & SVSFPurgeBeforeSpeak) {
    client_.Cancel();
    channel_.Raise();  // events of the purged messages are dropped
    outstanding_.clear();
    // The cancel command may itself have run out of time and ended the connection.
    if (!client_.Connected()) {
      Fail();
      return false;
    }
  }
  if (blank) return true;  // nothing to say: nothing to wait for
  const long id = client_.Say(utf8_text);
  if (id < 0) {
    // A refused message on a live connection fails just this call; the voice stays usable.
    if (!client_.Connected()) Fail();
    return false;
  }
  // Its end, if already reported, waits on the main queue behind this.
  if (outstanding_.empty()) head_since_ = platform::MonotonicMs();
  outstanding_.emplace(static_cast<std::size_t>(id), characters);
  return true;
}

// True also when the voice fails during the wait, since nothing is outstanding then; Failed tells
// the two apart.
bool SpeechdVoice::WaitSpeakComplete(std::uint32_t timeout_ms) {
  if (outstanding_.empty()) return true;
  if (!client_.Connected()) {
    Fail();
    return true;
  }
  engines::WaitForMessageOrTimeout(timeout_ms);
  TxCrt::PumpMessages();
  if (!client_.Connected()) {
    Fail();
    return true;
  }
  if (!outstanding_.empty()) {
    // The limit covers the head message alone and grows with its length, so a long queue doesn't
    // count against the service.
    const std::uint64_t limit = kMessageEndBaseMs + kMessageEndPerCharMs * outstanding_.begin()->second;
    if (platform::MonotonicMs() - head_since_ > limit) {
      Fail();
      return true;
    }
  }
  return outstanding_.empty();
}

void SpeechdVoice::Fail() {
  // Nothing more will end: whatever was outstanding is over. The connection is
  // closed now, so that a service that stopped answering holds nothing up later.
  if (failed_) return;
  // `open_` stays true, so that FreeVoice still detaches the channel. SpeakText refuses texts
  // until CreateVoice succeeds again.
  failed_ = true;
  outstanding_.clear();
  client_.Close();
  g_channel.store(nullptr, std::memory_order_release);
  channel_.Raise();
}

VoicePlatform& SpeechdVoicePlatform() {
  // Built on the first call, over the one client that ServiceClient shares.
  static SpeechdVoice platform(ServiceClient());
  return platform;
}

}  // namespace txsapi5
