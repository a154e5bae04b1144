// PreprocessText throughput on a megabyte of slide-like text (words, numbers,
// ordinals, abbreviations) and on hostile megabytes (one long digit run, dots,
// consonants); the counter reports bytes per second, which must not fall as the
// text grows.
#include <benchmark/benchmark.h>

#include <string>

#include "engines/marela/uttsPreproc.h"
#include "platform/cp1252_literal.h"
#include "platform/fileops.h"
#include "platform/paths.h"

namespace {

using namespace platform::literals;

std::string Repeat(std::string_view unit, std::size_t size) {
  std::string text;
  while (text.size() < size) text += unit;
  return text;
}

void Run(benchmark::State& state, const std::string& text) {
  if (!uttsPreproc::LoadAbbreviations(platform::JoinPath(platform::DataRoot(), "marelatts/portug.abr"))) {
    state.SkipWithError("abbreviations not found");
    return;
  }
  for (auto _ : state) {
    std::string out = uttsPreproc::PreprocessText(text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
  uttsPreproc::ClearAbbreviations();
}

void BM_PreprocessSlideText(benchmark::State& state) {
  Run(state, Repeat("O Sr. Silva e a Profa. Ana apresentam, na pág. 12, o 3º capítulo: "
                    "1.250 alunos, 3,5% a mais que em 2023 (fig. 4, tel. 555-1234) etc. "_cp1252,
                    static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_PreprocessSlideText)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_PreprocessHostileText(benchmark::State& state) {
  static constexpr std::string_view kUnits[] = {"9", ".", "bcdfg", "1-"};
  Run(state, Repeat(kUnits[state.range(0)], static_cast<std::size_t>(state.range(1))));
}
BENCHMARK(BM_PreprocessHostileText)
    ->ArgsProduct({{0, 1, 2, 3}, {1 << 16, 1 << 20}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
