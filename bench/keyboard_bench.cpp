// The console's hot waits: KeyWaiting runs after every write and in every wait
// loop, so with nothing pending it must cost little and allocate nothing.
#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "bench_console.h"

namespace {

void BM_KeyWaitingIdle(benchmark::State& state) {
  bench::StartQuietConsole();
  TxCrt::KeyWaiting();
  const std::size_t before = bench::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(TxCrt::KeyWaiting());
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeyWaitingIdle);

}  // namespace
