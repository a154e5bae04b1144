// The fake speech engine's operations.
#include "engines/fake_engine.h"

namespace txsapglb {
namespace {

// Logged before the scripted result is returned, so a start that answers false is recorded too. An
// empty file leaves a trailing comma: "start 1,2,3,".
bool FakeStart(std::int32_t voice, std::int32_t rate, std::int32_t pitch, const std::string& file) {
  FakeEngine().calls.push_back("start " + std::to_string(voice) + "," + std::to_string(rate) + "," +
                               std::to_string(pitch) + "," + file);
  return FakeEngine().start_result;
}
void FakeSpeakUnicode(const std::string& text) {
  FakeEngine().calls.push_back("speak-unicode " + text);
  // Every speak operation adds the bare text here; only the prefix in calls tells which one was
  // used.
  FakeEngine().spoken.push_back(text);
}
void FakeClose() { FakeEngine().calls.push_back("close"); }
void FakeSpeak(const std::string& text) {
  FakeEngine().calls.push_back("speak " + text);
  FakeEngine().spoken.push_back(text);
}
void FakeSpeakAsWritten(const std::string& text) {
  FakeEngine().calls.push_back("speak-as-written " + text);
  FakeEngine().spoken.push_back(text);
}
bool FakeBusy(std::uint8_t mode) {
  FakeEngineLog& log = FakeEngine();
  log.calls.push_back("busy " + std::to_string(mode));
  ++log.busy_calls;
  // Counts down to zero and stays there: with busy_answers at 2, successive calls give true, true,
  // false, false.
  const bool busy = log.busy_answers > 0;
  if (busy) --log.busy_answers;
  // The answer is already fixed, so a hook that changes busy_answers affects the next call, not
  // this one.
  if (log.after_busy) log.after_busy();
  return busy;
}
void FakeSilence() { FakeEngine().calls.push_back("silence"); }

// Leaves no entry in calls, unlike the other operations.
bool FakeFailed() { return FakeEngine().failed; }

constexpr Engine kFake = {FakeStart, FakeClose, FakeSpeak, FakeBusy, FakeSilence, FakeFailed, FakeSpeakUnicode};
// Like Marela, the engine that takes CP1252 only is the one that rewrites text.
constexpr Engine kFakeCp1252Only = {FakeStart, FakeClose, FakeSpeak, FakeBusy,          FakeSilence,
                                    FakeFailed, nullptr,  nullptr,   FakeSpeakAsWritten};

}  // namespace

FakeEngineLog& FakeEngine() {
  static FakeEngineLog log;
  return log;
}

void InstallFakeEngine(EngineKind kind, bool unicode) {
  // Assigned in place, so references from FakeEngine() stay valid, but scripted answers and hooks
  // must be set after installing.
  FakeEngine() = FakeEngineLog{};
  RegisterEngine(kind, unicode ? &kFake : &kFakeCp1252Only);
}

}  // namespace txsapglb
