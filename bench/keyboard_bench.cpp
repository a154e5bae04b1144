// The console's hot waits: KeyWaiting runs after every write and in every wait
// loop, so with nothing pending it must cost little and allocate nothing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "console/console_backend.h"
#include "console/txcrt.h"
#include "platform/paths.h"

namespace {

// Counts allocations while a benchmark runs.
std::size_t g_allocations = 0;

class QuietBackend : public console::Backend {
 public:
  const char* Name() const override { return "quiet"; }
};

void BM_KeyWaitingIdle(benchmark::State& state) {
  static QuietBackend backend;
  setenv("TALIXA_WINDIR", "/nonexistent", 1);
  platform::ResetPathsForTests();
  TxCrt::ResetConsoleForTests();
  TxCrt::StartConsoleUnitWith(&backend);
  TxCrt::EnsureConsole();
  TxCrt::KeyWaiting();
  const std::size_t before = g_allocations;
  for (auto _ : state) benchmark::DoNotOptimize(TxCrt::KeyWaiting());
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(g_allocations - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeyWaitingIdle);

}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
