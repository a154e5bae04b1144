// The engine selector: dispatch of the five engine operations on EngineType.
#include "engines/txsapglb.h"

#include "console/txcrt.h"
#include "engines/linux_engines.h"

namespace txsapglb {
namespace {

// Each engine operation looks up the current type code's slot in one shared table and calls
// through it, passing over an empty slot or a null function. The code set by EngineStart steers
// all later calls, so speaking, polling and closing reach the engine last started, or last tried.
constexpr std::uint16_t kStartWaitMs = 50;

// In the order of EngineKind. Marela is plugged in by its unit's start.
struct SelectorState {
  std::int32_t engine_type = 4;
  const Engine* engines[4] = {&kSapi4Engine, nullptr, &kSapi5Engine, &kSapi54Engine};
};

SelectorState& S() {
  static SelectorState s;
  return s;
}

// Type 54, for example, gives Sapi54, value 3, and so the fourth slot. The result is null while
// that slot is empty, so callers test it first.
const Engine* Chosen() { return S().engines[static_cast<int>(KindOfType(S().engine_type))]; }

}  // namespace

EngineKind KindOfType(std::int32_t engine_type) {
  switch (engine_type) {
    case 3: return EngineKind::Marela;
    case 5: return EngineKind::Sapi5;
    case 54: return EngineKind::Sapi54;
    default: return EngineKind::Sapi4;
  }
}

void RegisterEngine(EngineKind kind, const Engine* engine) { S().engines[static_cast<int>(kind)] = engine; }

std::int32_t EngineType() { return S().engine_type; }

bool EngineStart(std::int32_t voice, std::int32_t rate, std::int32_t pitch, std::int32_t engine_type,
                 const std::string& output_file) {
  // Stored before the start and kept when it fails, so that EngineFailed and EngineFailureReason
  // ask the engine that failed. An engine running under another code must be closed before this,
  // as EngineClose would no longer reach it.
  S().engine_type = engine_type;
  const Engine* e = Chosen();
  const bool started = e && e->start && e->start(voice, rate, pitch, output_file);
  if (started) {
    while (EngineBusy(1)) TxCrt::SleepAndPump(kStartWaitMs);
  }
  return started;
}

void EngineClose() {
  if (const Engine* e = Chosen(); e && e->close) e->close();
}

void EngineSpeak(const std::string& cp1252_text) {
  if (const Engine* e = Chosen(); e && e->speak) e->speak(cp1252_text);
}

void EngineSpeakAsWritten(const std::string& cp1252_text) {
  const Engine* e = Chosen();
  if (e && e->speak_as_written) e->speak_as_written(cp1252_text);
  else EngineSpeak(cp1252_text);
}

bool EngineTakesUnicode() {
  const Engine* e = Chosen();
  return e && e->speak_unicode;
}

void EngineSpeakUnicode(const std::string& utf8_text) {
  if (const Engine* e = Chosen(); e && e->speak_unicode) e->speak_unicode(utf8_text);
}

bool EngineBusy(std::uint8_t mode) {
  // Pumping first lets waiting end-of-speech notices take effect before the engine answers.
  TxCrt::PumpMessages();
  const Engine* e = Chosen();
  return e && e->busy && e->busy(mode);
}

void EngineSilence() {
  if (const Engine* e = Chosen(); e && e->silence) e->silence();
}

bool EngineFailed() {
  const Engine* e = Chosen();
  return e && e->failed && e->failed();
}

std::string EngineFailureReason() {
  const Engine* e = Chosen();
  return e && e->failure_reason ? e->failure_reason() : std::string();
}

void ResetSelectorForTests() {
  // A fresh state plugs the three SAPI engines in again, so the loop must empty the slots
  // afterwards.
  S() = SelectorState{};
  for (const Engine*& e : S().engines) e = nullptr;
}

}  // namespace txsapglb
