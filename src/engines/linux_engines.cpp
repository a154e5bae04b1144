// The SAPI engines' operation tables for the selector, and the voice list a user
// chooses from.
#include "engines/linux_engines.h"

#include "engines/espeak_host.h"
#include "platform/cp1252.h"
#include "engines/speechd_voice.h"
#include "engines/txsapi4.h"
#include "engines/txsapi5.h"

namespace txsapglb {
namespace {

bool Sapi4BusyOp(std::uint8_t mode) { return txsapi4::Sapi4Busy(mode); }
bool Sapi5BusyOp(std::uint8_t) { return txsapi5::Sapi5Busy(); }
bool Sapi54BusyOp(std::uint8_t) { return txsapi5::Sapi54Busy(); }

// Why the last start of each engine failed, when the espeak-ng library was the
// cause (not installed, incomplete, or without its data): the front end tells
// the user. Any other failed start leaves it empty and falls back silently.
struct StartReasons {
  std::string sapi4;
  std::string sapi5;
  std::string sapi54;
};

StartReasons& Reasons() {
  static StartReasons r;
  return r;
}

// The espeak-ng library's reason (CP1252) after a start of an engine speaking
// through it failed; empty after any other start.
std::string EspeakReason(bool started) {
  return started ? std::string() : platform::Utf8ToCp1252(engines::espeak::OpenError());
}

bool Sapi4StartOp(std::int32_t voice, std::int32_t rate, std::int32_t pitch, const std::string& output_file) {
  const bool started = txsapi4::Sapi4Start(voice, rate, pitch, output_file);
  Reasons().sapi4 = EspeakReason(started);
  return started;
}

// SAPI 5 speaks through Speech Dispatcher, and writes a wave file through espeak-ng.
bool Sapi5StartOp(std::int32_t voice, std::int32_t rate, std::int32_t pitch, const std::string& output_file) {
  const bool started = txsapi5::Sapi5Start(voice, rate, pitch, output_file);
  Reasons().sapi5 = output_file.empty() ? std::string() : EspeakReason(started);
  return started;
}

bool Sapi54StartOp(std::int32_t voice, std::int32_t rate, std::int32_t pitch, const std::string& output_file) {
  const bool started = txsapi5::Sapi54Start(voice, rate, pitch, output_file);
  Reasons().sapi54 = EspeakReason(started);
  return started;
}

const std::string& Sapi4Reason() { return Reasons().sapi4; }
const std::string& Sapi5Reason() { return Reasons().sapi5; }
const std::string& Sapi54Reason() { return Reasons().sapi54; }

}  // namespace

// All three take UTF-8: espeak-ng and Speech Dispatcher speak Unicode.
const Engine kSapi4Engine = {Sapi4StartOp,          txsapi4::Sapi4Close, txsapi4::Sapi4Speak, Sapi4BusyOp,
                             txsapi4::Sapi4Silence, nullptr,             txsapi4::Sapi4SpeakUnicode,
                             Sapi4Reason};
const Engine kSapi5Engine = {Sapi5StartOp,         txsapi5::Sapi5Close,   txsapi5::Sapi5Speak,
                             Sapi5BusyOp,          txsapi5::Sapi5Silence, txsapi5::Sapi5Failed,
                             txsapi5::Sapi5SpeakUnicode, Sapi5Reason};
const Engine kSapi54Engine = {Sapi54StartOp,         txsapi5::Sapi54Close,   txsapi5::Sapi54Speak,
                              Sapi54BusyOp,          txsapi5::Sapi54Silence, txsapi5::Sapi54Failed,
                              txsapi5::Sapi54SpeakUnicode, Sapi54Reason};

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
        reason = engines::espeak::OpenError();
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
