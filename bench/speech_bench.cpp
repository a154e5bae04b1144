// The built-in voice: how fast it speaks and how soon the first sound leaves.
//
//   BM_SynthesisSpeed/null,fast   a long Portuguese text through SpeakText; the
//                                 counter speech_x is seconds of speech produced per
//                                 second of CPU (real time = 1)
//   BM_FirstSoundLatency/<device> SpeakText of one word: from the call to the first
//                                 block with sound handed to the device
//
// Both need the installed voice (build/share/talixa); without it they skip. The
// "sdl" device runs on SDL's disk driver writing to /dev/null (real-time pacing,
// no sound card needed).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "bench_speech.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "sound/audio_device.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "synth/txinter.h"

namespace {

using namespace bench;

const char* kLongText =
    "A reunião de planejamento começa às nove horas. Primeiro, a equipe apresenta os resultados do "
    "trimestre: as vendas cresceram em todas as regiões, e o número de clientes passou de 1200 para 1480. "
    "Depois, discutimos os próximos passos, com prazos, responsáveis e orçamento. Por fim, cada pessoa "
    "diz o que precisa para trabalhar melhor, e combinamos a data da próxima conversa.";

void BM_SynthesisSpeed(benchmark::State& state) {
  std::unique_ptr<TimedBackend> backend;
  std::string why;
  if (!StartSpeech("null,fast", backend, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  const std::string text = platform::Utf8ToCp1252(kLongText);
  g_samples = 0;
  const double cpu_start = CpuSeconds();
  for (auto _ : state) txwin::SpeakText(text);
  const double cpu = CpuSeconds() - cpu_start;
  state.counters["speech_s"] = static_cast<double>(g_samples) / 11025.0 / static_cast<double>(state.iterations());
  state.counters["speech_x"] = cpu > 0 ? static_cast<double>(g_samples) / 11025.0 / cpu : 0;
  StopSpeech();
}
BENCHMARK(BM_SynthesisSpeed)->Unit(benchmark::kMillisecond);

void BM_FirstSoundLatency(benchmark::State& state, const char* device) {
  std::unique_ptr<TimedBackend> backend;
  std::string why;
  if (!StartSpeech(device, backend, why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  double total_us = 0, worst_us = 0;
  for (auto _ : state) {
    state.PauseTiming();
    g_heard = false;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    txwin::SpeakText("casa");
    state.PauseTiming();
    const double us = g_heard ? std::chrono::duration<double, std::micro>(g_first_sound - start).count() : 0;
    total_us += us;
    if (us > worst_us) worst_us = us;
    state.ResumeTiming();
  }
  state.counters["first_sound_us"] = total_us / static_cast<double>(state.iterations());
  state.counters["worst_us"] = worst_us;
  StopSpeech();
}
BENCHMARK_CAPTURE(BM_FirstSoundLatency, null_fast, "null,fast")->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK_CAPTURE(BM_FirstSoundLatency, sdl, "sdl")->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
