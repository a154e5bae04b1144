// The SAPI 4 engine's platform over the espeak-ng library: modes are espeak-ng's
// voices (Portuguese first); text-data started and done come from synthesis, audio
// start and stop from the stream the samples play on; AudioReset stops at once.
#include <string>

#include "engines/espeak_host.h"
#include "engines/rate_mapping.h"
#include "engines/txsapi4.h"

namespace txsapi4 {
namespace {

namespace es = engines::espeak;

// The engine state lives in the espeak host; this object keeps the enumeration position and two
// borrowed sinks, which it never deletes.
class EspeakTts final : public TtsPlatform {
 public:
  bool CreateAudioDest(const std::string& file) override {
    if (!es::Open()) return false;
    return file.empty() ? es::UseSpeakers() : es::UseFile(file);
  }
  void DropAudioDest() override { es::CloseOutput(); }

  bool CreateEnumerator() override {
    position_ = 0;
    return es::Open();
  }
  bool EnumReset() override {
    position_ = 0;
    return true;
  }
  bool EnumNext(TtsModeInfo& mode) override {
    const auto& voices = es::Voices();
    // At the end `mode` is left untouched, and later calls keep returning false until the position
    // is reset.
    if (position_ >= voices.size()) return false;
    const es::Voice& v = voices[position_++];
    mode = {v.identifier, v.name, v.language};
    return true;
  }
  void DropEnumerator() override { position_ = 0; }

  // The identifier must match exactly. An unknown one returns false with the voice, settings and
  // listener unchanged.
  bool Select(const std::string& mode_id) override {
    for (const es::Voice& v : es::Voices()) {
      if (v.identifier != mode_id) continue;
      if (!es::SetVoice(v)) return false;
      // Rate and pitch go back to normal so that settings made for the previous mode don't carry
      // over.
      es::SetRate(es::DefaultRate());
      es::SetPitch(50);
      es::Listener l;
      // The lambdas capture nothing and find the object through `ctx`, set below to `this`.
      l.text_started = [](void* ctx) { static_cast<EspeakTts*>(ctx)->TextStarted(); };
      l.text_done = [](void* ctx) { static_cast<EspeakTts*>(ctx)->TextDone(); };
      l.audio_start = [](void* ctx) { static_cast<EspeakTts*>(ctx)->Audio(true); };
      l.audio_stop = [](void* ctx) { static_cast<EspeakTts*>(ctx)->Audio(false); };
      l.ctx = this;
      es::SetListener(l);
      return true;
    }
    return false;
  }
  // Speech stops first, then the listener is removed, and only then are the sinks forgotten.
  void DropCentral() override {
    es::Cancel();
    es::ClearListener();
    buf_sink_ = nullptr;
    notify_sink_ = nullptr;
  }

  bool TextData(const char* text, std::size_t length, engines::TextEncoding encoding,
                ITTSBufNotifySink* sink) override {
    // The length includes the terminating zero, so "oi" comes as 3 and 2 bytes are spoken. A
    // length of 0 would wrap around in the subtraction below.
    if (!text || length == 0) return false;
    // There is one slot: from here on, every buffer notification goes to the sink given last. A
    // null sink simply hears nothing.
    buf_sink_ = sink;
    const std::string piece(text, length - 1);
    return encoding == engines::TextEncoding::kUtf8 ? es::SpeakUtf8(piece) : es::Speak(piece);
  }
  bool AudioReset() override {
    es::Cancel();
    return true;
  }
  bool Register(ITTSNotifySink* sink, std::uint32_t& key) override {
    notify_sink_ = sink;
    // With a single slot, the key is a constant; registering again replaces the sink, and
    // UnRegister needs no key to clear it.
    key = 1;
    return true;
  }
  bool UnRegister(std::uint32_t) override {
    notify_sink_ = nullptr;
    return true;
  }

  bool HasAttributes() override { return true; }
  // A speed of 180 passes as 180 words per minute, while 10 means 175 * 3 = 525, clamped to 450.
  bool SpeedSet(std::int32_t rate) override { return es::SetRate(engines::Sapi4SpeedToWordsPerMinute(rate)); }
  // A pitch of 120 gives 50, and a step of 3 gives 65.
  bool PitchSet(std::int16_t pitch) override { return es::SetPitch(engines::Sapi4PitchToEspeak(pitch)); }

 private:
  void TextStarted() {
    if (buf_sink_) buf_sink_->TextDataStarted();
  }
  void TextDone() {
    if (buf_sink_) buf_sink_->TextDataDone();
  }
  void Audio(bool start) {
    if (!notify_sink_) return;
    if (start)
      notify_sink_->AudioStart();
    else
      notify_sink_->AudioStop();
  }

  std::size_t position_ = 0;
  ITTSBufNotifySink* buf_sink_ = nullptr;
  ITTSNotifySink* notify_sink_ = nullptr;
};

}  // namespace

TtsPlatform& EspeakTtsPlatform() {
  static EspeakTts platform;
  return platform;
}

}  // namespace txsapi4
