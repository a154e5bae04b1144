// The SAPI 5 engines' logic, one code for SAPI 5 and SAPI 5.4: start with the
// voice-number rule, asynchronous speaking, the busy poll on the speak-complete
// event, purge and close.
#include "engines/txsapi5.h"

#include <vector>

#include "console/txcrt.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "platform/trace.h"

namespace txsapi5 {
namespace {

struct Sapi5Engine {
  VoicePlatform* speaker = nullptr;  // nullptr: the engine's default platform
  VoicePlatform* file = nullptr;
  VoicePlatform* voice = nullptr;    // the platform of the voice object, while it exists
  bool file_stream = false;
  bool start_timed_out = false;  // the last start failed: the service did not answer in time
};

struct Sapi5State {
  Sapi5Engine sapi5;
  Sapi5Engine sapi54;
  int* beep_count = nullptr;
};

Sapi5State& S() {
  static Sapi5State s;
  return s;
}

VoicePlatform& SpeakerPlatform(Sapi5Engine& e, bool sapi54) {
  if (e.speaker) return *e.speaker;
  return sapi54 ? EspeakVoicePlatform() : SpeechdVoicePlatform();
}

// Speech Dispatcher cannot write a wave file: a file goes through espeak-ng.
VoicePlatform& FilePlatform(Sapi5Engine& e) { return e.file ? *e.file : EspeakVoicePlatform(); }

// The system's default beep: the terminal bell.
void DefaultBeep() {
  platform::Trace("bell");
  if (S().beep_count) {
    ++*S().beep_count;
    return;
  }
  TxCrt::WriteToConsole(std::string_view("\a"));
}

bool StartVoice(Sapi5Engine& e, VoicePlatform& p, std::int32_t voice, std::int32_t rate, std::int32_t pitch,
                const std::string& output_file) {
  if (!p.CreateVoice()) return false;
  std::vector<VoiceToken> voices;
  p.SetEventInterests(kAllVoiceEvents);  // a platform that reports less still ends speech
  if (!p.GetVoices(voices) || voices.empty()) {
    p.FreeVoice();
    return false;
  }
  if (voice < 1 || voice > static_cast<std::int32_t>(voices.size())) {
    // The first voice as it comes: its normal rate and pitch.
    voice = 1;
    rate = 0;
    pitch = 0;
  }
  if (!p.SetVoice(voices[static_cast<std::size_t>(voice - 1)])) {
    p.FreeVoice();
    return false;
  }
  p.SetRate(rate);  // errors ignored: the voice keeps its normal rate
  if (pitch != 0) p.SetPitch(pitch);  // likewise its own pitch
  if (p.Failed()) {  // the service stopped answering while the voice was set up
    p.FreeVoice();
    return false;
  }
  if (!output_file.empty()) {
    if (!p.OpenFileStream(output_file)) {
      p.FreeVoice();
      return false;
    }
    e.file_stream = true;
  }
  e.voice = &p;
  return true;
}

bool Start(Sapi5Engine& e, bool sapi54, std::int32_t voice, std::int32_t rate, std::int32_t pitch,
           const std::string& output_file) {
  VoicePlatform& p = output_file.empty() ? SpeakerPlatform(e, sapi54) : FilePlatform(e);
  e.start_timed_out = false;
  if (StartVoice(e, p, voice, rate, pitch, output_file)) return true;
  // Only a service that did not answer in time is worth a word to the user; a
  // missing service or voice just leaves speech on the built-in voice.
  e.start_timed_out = p.TimedOut();
  return false;
}

void Speak(Sapi5Engine& e, const std::string& given, engines::TextEncoding encoding) {
  if (!e.voice) return;
  const std::string text = given.empty() ? std::string(" ") : given;
  const bool spoken = encoding == engines::TextEncoding::kUtf8 ? e.voice->SpeakUtf8(text, kSpeakFlags)
                                                                : e.voice->Speak(text, kSpeakFlags);
  // A voice whose service is gone says nothing more: the front end hears of it
  // through EngineFailed and goes on with its own voice.
  if (!spoken && !e.voice->Failed()) DefaultBeep();
}

bool Busy(Sapi5Engine& e) {
  if (!e.voice) return false;
  if (e.voice->WaitSpeakComplete(20)) return false;
  // Only ends a wait for messages; nothing handles it.
  if (TxCrt::ConsoleWindow()) platform::msgq::PostMessage(TxCrt::ConsoleWindow(), platform::WakeMessage, 0, 0);
  return true;
}

void Silence(Sapi5Engine& e) {
  if (!e.voice) return;
  e.voice->Speak(" ", SVSFPurgeBeforeSpeak);  // errors ignored
  TxCrt::SleepAndPump(50);
}

bool Failed(Sapi5Engine& e) { return e.voice ? e.voice->Failed() : e.start_timed_out; }

void Close(Sapi5Engine& e) {
  if (!e.voice) return;
  // A speech service that no longer answers must not hold the program's end.
  const std::uint64_t start = platform::MonotonicMs();
  while (Busy(e) && platform::MonotonicMs() - start < kCloseWaitLimitMs) TxCrt::SleepAndPump(300);
  if (e.file_stream) e.voice->CloseFileStream();
  e.file_stream = false;
  e.voice->FreeVoice();
  e.voice = nullptr;
}

}  // namespace

bool Sapi5Start(std::int32_t voice, std::int32_t rate, std::int32_t pitch, const std::string& output_file) {
  return Start(S().sapi5, false, voice, rate, pitch, output_file);
}
void Sapi5Close() { Close(S().sapi5); }
void Sapi5Speak(const std::string& cp1252_text) { Speak(S().sapi5, cp1252_text, engines::TextEncoding::kCp1252); }
void Sapi5SpeakUnicode(const std::string& utf8_text) { Speak(S().sapi5, utf8_text, engines::TextEncoding::kUtf8); }
bool Sapi5Busy() { return Busy(S().sapi5); }
void Sapi5Silence() { Silence(S().sapi5); }
bool Sapi5Failed() { return Failed(S().sapi5); }

bool Sapi54Start(std::int32_t voice, std::int32_t rate, std::int32_t pitch, const std::string& output_file) {
  return Start(S().sapi54, true, voice, rate, pitch, output_file);
}
void Sapi54Close() { Close(S().sapi54); }
void Sapi54Speak(const std::string& cp1252_text) { Speak(S().sapi54, cp1252_text, engines::TextEncoding::kCp1252); }
void Sapi54SpeakUnicode(const std::string& utf8_text) {
  Speak(S().sapi54, utf8_text, engines::TextEncoding::kUtf8);
}
bool Sapi54Busy() { return Busy(S().sapi54); }
void Sapi54Silence() { Silence(S().sapi54); }
bool Sapi54Failed() { return Failed(S().sapi54); }

void UsePlatformsForTests(bool sapi54, VoicePlatform* speaker, VoicePlatform* file) {
  Sapi5Engine& e = sapi54 ? S().sapi54 : S().sapi5;
  e = Sapi5Engine{};
  e.speaker = speaker;
  e.file = file;
}

void CountDefaultBeepsForTests(int* count) { S().beep_count = count; }

}  // namespace txsapi5
