// The SAPI engines' operation tables for the selector, and the voice list a user
// chooses from.
#include "engines/linux_engines.h"

#include "engines/espeak_host.h"
#include "engines/speechd_voice.h"
#include "engines/txsapi4.h"
#include "engines/txsapi5.h"

namespace txsapglb {
namespace {

bool Sapi4BusyOp(std::uint8_t mode) { return txsapi4::Sapi4Busy(mode); }
bool Sapi5BusyOp(std::uint8_t) { return txsapi5::Sapi5Busy(); }
bool Sapi54BusyOp(std::uint8_t) { return txsapi5::Sapi54Busy(); }

}  // namespace

// All three take UTF-8: espeak-ng and Speech Dispatcher speak Unicode.
const Engine kSapi4Engine = {txsapi4::Sapi4Start,   txsapi4::Sapi4Close, txsapi4::Sapi4Speak, Sapi4BusyOp,
                             txsapi4::Sapi4Silence, nullptr,             txsapi4::Sapi4SpeakUnicode};
const Engine kSapi5Engine = {txsapi5::Sapi5Start,   txsapi5::Sapi5Close,  txsapi5::Sapi5Speak,
                             Sapi5BusyOp,           txsapi5::Sapi5Silence, txsapi5::Sapi5Failed,
                             txsapi5::Sapi5SpeakUnicode};
const Engine kSapi54Engine = {txsapi5::Sapi54Start,   txsapi5::Sapi54Close,  txsapi5::Sapi54Speak,
                              Sapi54BusyOp,           txsapi5::Sapi54Silence, txsapi5::Sapi54Failed,
                              txsapi5::Sapi54SpeakUnicode};

bool ListEngineVoices(std::int32_t engine_type, std::vector<VoiceChoice>& voices, std::string& reason) {
  voices.clear();
  switch (KindOfType(engine_type)) {
    case EngineKind::Marela:
      reason = "o motor Marela não está disponível";
      return false;
    case EngineKind::Sapi5: {
      txsapi5::VoicePlatform& p = txsapi5::SpeechdVoicePlatform();
      std::vector<txsapi5::VoiceToken> tokens;
      if (!p.CreateVoice()) {
        reason = "o Speech Dispatcher não respondeu";
        return false;
      }
      const bool ok = p.GetVoices(tokens);
      p.FreeVoice();
      if (!ok) {
        reason = "o Speech Dispatcher não deu a lista de vozes";
        return false;
      }
      for (std::size_t i = 0; i < tokens.size(); ++i)
        voices.push_back({static_cast<std::int32_t>(i + 1), tokens[i].name, tokens[i].language});
      return true;
    }
    case EngineKind::Sapi54:
    case EngineKind::Sapi4: {
      if (!engines::espeak::Open()) {
        reason = "a biblioteca espeak-ng não encontrou seus dados";
        return false;
      }
      const auto& list = engines::espeak::Voices();
      for (std::size_t i = 0; i < list.size(); ++i)
        voices.push_back({static_cast<std::int32_t>(i + 1), list[i].name, list[i].language});
      return true;
    }
  }
  return false;
}

}  // namespace txsapglb
