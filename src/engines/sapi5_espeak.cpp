// The SAPI 5 engines' voice platform over the espeak-ng library: voices are
// espeak-ng's (Portuguese first); speech is complete once every text handed over
// has been synthesized and its audio played (or written to the file).
#include <string>

#include "console/txcrt.h"
#include "engines/engine_notices.h"
#include "engines/espeak_host.h"
#include "engines/rate_mapping.h"
#include "engines/txsapi5.h"

namespace txsapi5 {
namespace {

namespace es = engines::espeak;

bool Blank(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) > ' ') return false;
  return true;
}

class EspeakVoice final : public VoicePlatform {
 public:
  bool CreateVoice() override { return es::Open() && es::UseSpeakers(); }
  void FreeVoice() override { es::CloseOutput(); }
  bool SetEventInterests(std::int32_t) override { return true; }
  bool GetVoices(std::vector<VoiceToken>& voices) override {
    voices.clear();
    for (const es::Voice& v : es::Voices()) voices.push_back({v.identifier, v.name, v.language});
    return true;
  }
  bool SetVoice(const VoiceToken& voice) override {
    if (!es::SetVoice({voice.id, voice.name, voice.language})) return false;
    es::SetPitch(50);
    return es::SetRate(es::DefaultRate());
  }
  bool SetRate(std::int32_t rate) override { return es::SetRate(engines::Sapi5RateToWordsPerMinute(rate)); }
  bool SetPitch(std::int32_t pitch) override { return es::SetPitch(engines::Sapi4PitchToEspeak(pitch)); }
  bool OpenFileStream(const std::string& file) override { return es::UseFile(file); }
  void CloseFileStream() override { es::CloseOutput(); }
  bool Speak(const std::string& cp1252_text, std::int32_t flags) override {
    if (flags & SVSFPurgeBeforeSpeak) es::Cancel();
    if (Blank(cp1252_text)) return true;  // nothing to say: nothing to wait for
    return es::Speak(cp1252_text);
  }
  bool SpeakUtf8(const std::string& utf8_text, std::int32_t flags) override {
    if (flags & SVSFPurgeBeforeSpeak) es::Cancel();
    if (Blank(utf8_text)) return true;
    return es::SpeakUtf8(utf8_text);
  }
  bool WaitSpeakComplete(std::uint32_t timeout_ms) override {
    if (Complete()) return true;
    engines::WaitForMessageOrTimeout(timeout_ms);
    TxCrt::PumpMessages();
    return Complete();
  }
  // In-process: nothing to lose.
  bool Failed() override { return false; }
  bool TimedOut() override { return false; }

 private:
  static bool Complete() { return es::TextsOutstanding() == 0 && es::BlocksOutstanding() == 0; }
};

}  // namespace

VoicePlatform& EspeakVoicePlatform() {
  static EspeakVoice platform;
  return platform;
}

}  // namespace txsapi5
