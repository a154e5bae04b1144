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

#include "bench_console.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "sound/audio_device.h"
#include "sound/txwav.h"
#include "speech/txwin.h"
#include "synth/txinter.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::chrono::steady_clock::time_point g_first_sound;
bool g_heard = false;
std::uint64_t g_samples = 0;

// Passes everything to the real device and notes what is handed over.
class TimedStream : public sound::WaveStream {
 public:
  explicit TimedStream(sound::WaveStream* inner) : inner_(inner) {}
  int Open(const sound::WaveFormat& format, platform::HWND window) override {
    bytes_per_sample_ = format.bits / 8 * format.channels;
    silence_ = format.bits == 8 ? 128 : 0;
    return inner_->Open(format, window);
  }
  int Write(const std::uint8_t* data, std::uint32_t length, std::intptr_t token) override {
    g_samples += bytes_per_sample_ ? length / bytes_per_sample_ : 0;
    if (!g_heard) {
      for (std::uint32_t i = 0; i < length; ++i) {
        if (data[i] != silence_) {
          g_heard = true;
          g_first_sound = std::chrono::steady_clock::now();
          break;
        }
      }
    }
    return inner_->Write(data, length, token);
  }
  int Unprepare(std::intptr_t token) override { return inner_->Unprepare(token); }
  void Reset() override { inner_->Reset(); }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }
  std::uintptr_t Id() const override { return inner_->Id(); }

 private:
  sound::WaveStream* inner_;
  std::uint32_t bytes_per_sample_ = 1;
  std::uint8_t silence_ = 128;
};

class TimedBackend : public sound::AudioBackend {
 public:
  explicit TimedBackend(sound::AudioBackend* inner) : inner_(inner) {}
  const char* Name() const override { return inner_->Name(); }
  sound::WaveStream* NewStream() override {
    streams_.push_back(std::make_unique<TimedStream>(inner_->NewStream()));
    return streams_.back().get();
  }
  bool PlayLooping(const std::uint8_t* image, std::size_t length) override {
    return inner_->PlayLooping(image, length);
  }

 private:
  std::unique_ptr<sound::AudioBackend> inner_;
  std::vector<std::unique_ptr<TimedStream>> streams_;
};

// Starts speech on `device` with the installed voice; false (and the reason)
// when there is no voice or no device.
bool StartSpeech(const char* device, std::unique_ptr<TimedBackend>& backend, std::string& why) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  bench::StartQuietConsole();
  unsetenv("TALIXA_WINDIR");  // the installed settings name the voice
  platform::ResetPathsForTests();
  platform::InitPaths();
  platform::ClearProfileCache();
  sound::AudioBackend* inner = sound::CreateAudioBackend(device, &why);
  if (inner == nullptr) return false;
  backend = std::make_unique<TimedBackend>(inner);
  sound::UseAudioForTests(backend.get());
  txwav::EndWaveUnit();
  txwav::StartWaveUnit();
  txwin::ResetFrontEndForTests();
  txwin::StartFrontEndUnit();
  txwin::ApplySynthesizerSettings(
      platform::ProfileStringToInt(txwin::ReadSuiteSetting("TRADUTOR", "VELOCIDADE"), 3));
  if (!txinter::ReadSynthesizerSettings()) {
    why = "no voice installed under " + platform::DataRoot();
    return false;
  }
  txwin::InitSpeech(0, "");
  return true;
}

void StopSpeech() {
  txwin::EndSpeech();
  txwav::EndWaveUnit();
  sound::EndAudio();
}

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
