// The "file:" back-end in real time taking a long text's speech at once, as an
// outside engine hands it over: 40 ms blocks written far ahead of the clock (which
// moves 1 ms a block), then a key's Reset. The time is the whole run: taking the
// blocks in and stopping. Counters:
//   per_block_us  the mean cost of one block's Write (flat in the text's length
//                 when a block costs only its own length)
//   stop_us       the Reset that drops the backlog
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/message_queue.h"
#include "sound/audio_device.h"

namespace {

constexpr platform::HWND kWindow = 5;

std::intptr_t Ignore(const platform::Message&) { return 0; }

double Micros(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

void BM_PacedFileLongBacklogThenStop(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  platform::msgq::Start();
  platform::msgq::ResetForTests();
  platform::msgq::SetMainWindow(kWindow, Ignore);
  platform::UseManualMonotonicClock(1000);
  const std::vector<std::uint8_t> block(882 * 2, 0x10);
  double write_us = 0, stop_us = 0;
  for (auto _ : state) {
    std::unique_ptr<sound::AudioBackend> b(sound::CreateAudioBackend("file:/dev/null", nullptr));
    sound::WaveStream* s = b->NewStream();
    s->Open({22050, 16, 1}, kWindow);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < blocks; ++i) {
      s->Write(block.data(), static_cast<std::uint32_t>(block.size()), i + 1);
      platform::AdvanceMs(1);
    }
    const auto t1 = std::chrono::steady_clock::now();
    s->Reset();
    const auto t2 = std::chrono::steady_clock::now();
    write_us += Micros(t1 - t0);
    stop_us += Micros(t2 - t1);
    b.reset();
    platform::msgq::ResetForTests();
    platform::msgq::SetMainWindow(kWindow, Ignore);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["per_block_us"] = write_us / n / blocks;
  state.counters["stop_us"] = stop_us / n;
  platform::UseRealMonotonicClock();
  platform::msgq::ResetForTests();
}
// 750 blocks: 30 s of speech; 6000: four minutes (a 3,500-character text).
BENCHMARK(BM_PacedFileLongBacklogThenStop)->Arg(750)->Arg(6000)->Unit(benchmark::kMillisecond);

}  // namespace
