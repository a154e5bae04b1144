// ShortenSpeech on a full block of speech-like signal: samples per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "sound/txwav.h"

namespace {

// A voiced signal: a 110 Hz pulse train through a decaying resonance, at 11025 Hz,
// 8-bit unsigned.
std::vector<std::uint8_t> SpeechLike(std::size_t n) {
  std::vector<std::uint8_t> s(n);
  const double period = 11025.0 / 110.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = std::fmod(static_cast<double>(i), period);
    const double v = 90.0 * std::exp(-t / 25.0) * std::cos(2 * M_PI * t / 18.0);
    s[i] = static_cast<std::uint8_t>(128 + v);
  }
  return s;
}

void BM_ShortenSpeech(benchmark::State& state) {
  const std::vector<std::uint8_t> source = SpeechLike(txwav::kBlockSize);
  std::vector<std::uint8_t> block(source.size());
  const std::uint32_t rate = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    block = source;
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        txwav::ShortenSpeech(block.data(), static_cast<std::uint32_t>(block.size()), 8, rate));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(source.size()));
}
BENCHMARK(BM_ShortenSpeech)->Arg(11025)->Arg(16537);

}  // namespace
