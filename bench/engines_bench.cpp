// How soon the outside engines sound and how soon they stop, per platform:
//   SpeakToAudio   from EngineSpeak to the first samples handed to the sound
//                  device (espeak-ng in-process, types 4 and 54) or to Speech
//                  Dispatcher's begin notice (type 5)
//   KeyToSilence   from a key arriving while speech plays to the engine being
//                  quiet (EngineSilence and the busy test, as the front end does)
// espeak-ng plays into a fake device so that nothing real is timed but the
// engine. Speech Dispatcher is the user's session service or $SPEECHD_ADDRESS;
// the type 5 cases report an error when it cannot be reached.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench_console.h"
#include "engines/linux_engines.h"
#include "engines/speechd_voice.h"
#include "engines/txsapglb.h"
#include "engines/txsapi5.h"
#include "platform/message_queue.h"
#include "sound/audio_device.h"
#include "sound/fake_audio.h"

namespace {
using Clock = std::chrono::steady_clock;

std::string LongText() {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "Esta frase longa continua por muito tempo. ";
  return text;
}

std::size_t BlocksWritten(sound::FakeAudio& audio) {
  return audio.stream_count() ? audio.last_stream().blocks().size() : 0;
}

std::size_t Begun() {
  return static_cast<txsapi5::SpeechdVoice&>(txsapi5::SpeechdVoicePlatform()).begun();
}

// Starts the engine of `type`; audio goes into `audio`.
bool StartEngine(benchmark::State& state, std::int32_t type, sound::FakeAudio& audio) {
  bench::StartQuietConsole();
  sound::UseAudioForTests(&audio);
  if (!txsapglb::EngineStart(1, 0, 0, type, "")) {
    state.SkipWithError(type == 5 ? "Speech Dispatcher cannot be reached" : "espeak-ng cannot start");
    sound::EndAudio();
    return false;
  }
  return true;
}

void StopEngine() {
  txsapglb::EngineSilence();
  txsapglb::EngineClose();
  sound::EndAudio();
}

// Sounding: samples at the device (espeak-ng) or the service's begin notice.
bool Sounding(std::int32_t type, sound::FakeAudio& audio, std::size_t before) {
  return type == 5 ? Begun() > before : BlocksWritten(audio) > before;
}

bool WaitUntilSounding(std::int32_t type, sound::FakeAudio& audio, std::size_t before) {
  const auto limit = Clock::now() + std::chrono::seconds(5);
  while (!Sounding(type, audio, before)) {
    if (Clock::now() > limit) return false;
    if (!txsapglb::EngineBusy(0)) platform::msgq::WaitMessage();
  }
  return true;
}

void BM_SpeakToAudio(benchmark::State& state) {
  const auto type = static_cast<std::int32_t>(state.range(0));
  sound::FakeAudio audio;
  if (!StartEngine(state, type, audio)) return;
  for (auto _ : state) {
    const std::size_t before = type == 5 ? Begun() : BlocksWritten(audio);
    const auto t0 = Clock::now();
    txsapglb::EngineSpeak("Bom dia, tudo bem?");
    if (!WaitUntilSounding(type, audio, before)) {
      state.SkipWithError("no sound within 5 s");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    txsapglb::EngineSilence();
    while (txsapglb::EngineBusy(0)) audio.FinishAll();
  }
  StopEngine();
}

void BM_KeyToSilence(benchmark::State& state) {
  const auto type = static_cast<std::int32_t>(state.range(0));
  sound::FakeAudio audio;
  if (!StartEngine(state, type, audio)) return;
  const std::string text = LongText();
  for (auto _ : state) {
    const std::size_t before = type == 5 ? Begun() : BlocksWritten(audio);
    txsapglb::EngineSpeak(text);
    if (!WaitUntilSounding(type, audio, before)) {
      state.SkipWithError("no sound within 5 s");
      break;
    }
    const auto t0 = Clock::now();
    TxCrt::PushKey('k');
    if (txsapglb::EngineBusy(0)) txsapglb::EngineSilence();
    while (txsapglb::EngineBusy(0)) {
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    while (TxCrt::KeyWaiting()) TxCrt::TakeKey();
  }
  StopEngine();
}

BENCHMARK(BM_SpeakToAudio)->Arg(4)->Arg(54)->Arg(5)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToSilence)->Arg(4)->Arg(54)->Arg(5)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
