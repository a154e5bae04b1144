// The wave output: playing a long file streams it through the ring with fixed
// memory (no allocation once started), and ShortenSpeech's speed on a full block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bench_console.h"
#include "console/txcrt.h"
#include "sound/audio_device.h"
#include "sound/txwav.h"

namespace {

// A voiced signal: a 110 Hz pulse train through a decaying resonance, 8-bit.
std::vector<std::uint8_t> SpeechLike(std::size_t n) {
  std::vector<std::uint8_t> s(n);
  // About 100.2 samples; fmod brings t back to 0 at each pulse, where the decay starts again.
  const double period = 11025.0 / 110.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = std::fmod(static_cast<double>(i), period);
    // The samples stay within a byte: the pulse starts at 128 + 90 = 218 and its deepest trough,
    // near t = 9, is about 65.
    s[i] = static_cast<std::uint8_t>(128 + 90.0 * std::exp(-t / 25.0) * std::cos(2 * M_PI * t / 18.0));
  }
  return s;
}

// Lowest byte first, as RIFF requires on any machine: 11025 (0x2B11) is written as 11 2B 00 00.
void Put32(std::FILE* f, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 255), f);
}

std::string WriteLongFile(std::size_t samples) {
  const std::string path = "/tmp/kelbris-bench-long.wav";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  const std::vector<std::uint8_t> data = SpeechLike(samples);
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out its own 8-byte header: 4 bytes for "WAVE", 24 for the format chunk
  // and 8 for the data header make 36.
  Put32(f, static_cast<std::uint32_t>(36 + samples));
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  // PCM, one channel, 11025 samples and 11025 bytes per second, 1 byte per frame, 8 bits. A change
  // of rate must be made in both four-byte fields.
  const std::uint8_t fmt[16] = {1, 0, 1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0, 1, 0, 8, 0};
  std::fwrite(fmt, 1, 16, f);
  std::fwrite("data", 1, 4, f);
  Put32(f, static_cast<std::uint32_t>(samples));
  std::fwrite(data.data(), 1, samples, f);
  std::fclose(f);
  return path;
}

void BM_PlayLongFile(benchmark::State& state) {
  bench::StartQuietConsole();
  sound::StartAudio("null,fast");
  txwav::StartWaveUnit();
  const std::size_t samples = 40 * txwav::kBlockSize;  // about four minutes at 11025 Hz
  const std::string path = WriteLongFile(samples);
  // Memory taken once, on the first play, thus stays out of the count.
  txwav::PlayWaveFile(path);  // warms up the queues
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = bench::AllocationCount();
    benchmark::DoNotOptimize(txwav::PlayWaveFile(path));
    allocations += bench::AllocationCount() - before;
  }
  // Averaged over the passes, so a playback that allocates nothing shows 0.
  state.counters["allocs_per_file"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  // With 8-bit mono a sample is a byte; the 44-byte header is not counted.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * samples));
  txwav::EndWaveUnit();
  sound::EndAudio();
  std::remove(path.c_str());
}
BENCHMARK(BM_PlayLongFile)->Unit(benchmark::kMillisecond);

void BM_ShortenSpeech(benchmark::State& state) {
  const std::vector<std::uint8_t> source = SpeechLike(txwav::kBlockSize);
  std::vector<std::uint8_t> block(source.size());
  const std::uint32_t rate = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    // ShortenSpeech gets a buffer it can write to, so the block is restored before each call, with
    // the clock stopped; otherwise later passes could work on changed samples.
    block = source;
    state.ResumeTiming();
    benchmark::DoNotOptimize(txwav::ShortenSpeech(block.data(), static_cast<std::uint32_t>(block.size()), 8, rate));
  }
  // Counts the samples put in, not those left after shortening, so the two rates can be compared.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_ShortenSpeech)->Arg(11025)->Arg(16537);

}  // namespace
