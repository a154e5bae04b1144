// How soon a key stops the sound on the "sdl" back-end, on SDL's disk driver
// (which plays each buffer in real time: it writes it, then sleeps for its length).
// The iteration time is from a key message arriving to the start of the first
// device callback without the stream's samples, which is when the last buffer
// holding them has played out. Counters give the parts:
//   buffer_ms          the device buffer's length (frames / rate): the most a stop waits
//   key_to_reset_us    the key message's way through the queue to Reset() (wake-up, dispatch)
//   reset_call_us      the Reset() call (it takes the device lock)
//   reset_to_silent_ms from Reset() to the first callback without the stream
//   worst_ms           the longest key-to-silence time seen
// A real device adds its own buffering (ALSA periods, the sound server) after this.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/message_queue.h"
#include "sound/audio_device.h"
#include "sound/audio_sdl.h"

namespace {

constexpr platform::HWND kWindow = 3;

std::uint64_t NowNs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// The window's side: a key stops the stream.
struct StopOnKey {
  sound::WaveStream* stream = nullptr;
  std::uint64_t reset_start_ns = 0, reset_end_ns = 0;
};
StopOnKey g_stop;

std::intptr_t OnMessage(const platform::Message& m) {
  if (m.message == platform::WM_KEYDOWN && g_stop.stream) {
    g_stop.reset_start_ns = NowNs();
    g_stop.stream->Reset();
    g_stop.reset_end_ns = NowNs();
  }
  return 0;
}

void BM_SdlStopLatency(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  platform::msgq::Start();
  platform::msgq::ResetForTests();
  platform::msgq::SetMainWindow(kWindow, OnMessage);
  std::string error;
  std::unique_ptr<sound::AudioBackend> backend(sound::CreateAudioBackend("sdl", &error));
  if (!backend) {
    state.SkipWithError(("SDL's disk driver cannot be opened: " + error).c_str());
    return;
  }
  sound::SdlDeviceFacts facts;
  sound::GetSdlDeviceFacts(*backend, &facts);
  sound::WaveStream* s = backend->NewStream();
  s->Open({11025, 8, 1}, kWindow);
  g_stop.stream = s;
  const std::vector<std::uint8_t> tone(11025, 200);  // one second
  const double buffer_ms = 1000.0 * facts.buffer_frames / facts.rate;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> phase_us(0, static_cast<int>(buffer_ms * 1000));
  double key_to_reset = 0, reset_call = 0, reset_to_silent = 0, worst = 0;
  bool leaked = false;
  std::intptr_t token = 0;

  for (auto _ : state) {
    s->Write(tone.data(), static_cast<std::uint32_t>(tone.size()), ++token);
    // Wait until the tone is playing, then press the key at a random point of a buffer.
    const std::uint64_t playing_from = sound::SdlCallbackCount(*backend);
    while (sound::SdlLastCallbackWithSamples(*s) <= playing_from)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::uint64_t key_ns = 0;
    std::thread key([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(phase_us(rng)));
      key_ns = NowNs();
      platform::msgq::PostMessage(kWindow, platform::WM_KEYDOWN, 27, 0);
    });
    g_stop.reset_start_ns = 0;
    while (g_stop.reset_start_ns == 0) {
      platform::msgq::WaitMessage();
      platform::Message m;
      while (platform::msgq::PeekMessage(m)) platform::msgq::DispatchMessage(m);
    }
    key.join();
    const std::uint64_t reset_start = g_stop.reset_start_ns;
    std::uint64_t silent_ns = 0;
    while ((silent_ns = sound::SdlLastCallbackStartNs(*backend)) <= reset_start)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    if (sound::SdlLastCallbackWithSamples(*s) >= sound::SdlCallbackCount(*backend)) leaked = true;
    const double total_ms = (silent_ns - key_ns) / 1e6;
    state.SetIterationTime(total_ms / 1000.0);
    key_to_reset += (reset_start - key_ns) / 1e3;
    reset_call += (g_stop.reset_end_ns - reset_start) / 1e3;
    reset_to_silent += (silent_ns - reset_start) / 1e6;
    if (total_ms > worst) worst = total_ms;
  }
  if (leaked) state.SkipWithError("a callback after Reset still mixed the stream");
  const double n = static_cast<double>(state.iterations());
  state.counters["buffer_ms"] = buffer_ms;
  state.counters["key_to_reset_us"] = key_to_reset / n;
  state.counters["reset_call_us"] = reset_call / n;
  state.counters["reset_to_silent_ms"] = reset_to_silent / n;
  state.counters["worst_ms"] = worst;
  g_stop.stream = nullptr;
  backend.reset();
  platform::msgq::ResetForTests();
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
}
BENCHMARK(BM_SdlStopLatency)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
