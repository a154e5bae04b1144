// NormalizeForSpeech throughput on a megabyte of slide-like text (money, dates,
// times, units, ordinals, abbreviations) and on hostile megabytes (one long digit
// run, thousands groups, dates glued together); the counter reports bytes per
// second, which must not fall as the text grows.
#include <benchmark/benchmark.h>

#include <string>

#include "engines/marela/uttsNormaliza.h"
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
  uttsPreproc::AbbreviationTable table;
  if (!uttsPreproc::ReadAbbreviations(platform::JoinPath(platform::DataRoot(), "marelatts/portug.abr"), table)) {
    state.SkipWithError("abbreviations not found");
    return;
  }
  for (auto _ : state) {
    std::string out = uttsNormaliza::NormalizeForSpeech(text, table);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}

void BM_NormalizeSlideText(benchmark::State& state) {
  Run(state, Repeat("O Sr. Silva pagou R$ 1.250,50 (15%) em 21/03/2026 às 15h30: 2º lugar, "
                    "5 km e 25°C; tel. 11987654321, pág. 12, nº 3 etc. "_cp1252,
                    static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_NormalizeSlideText)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_NormalizeHostileText(benchmark::State& state) {
  static constexpr std::string_view kUnits[] = {"9", "1.000", "21/03/", "R$ "};
  Run(state, Repeat(kUnits[state.range(0)], static_cast<std::size_t>(state.range(1))));
}
BENCHMARK(BM_NormalizeHostileText)
    ->ArgsProduct({{0, 1, 2, 3}, {1 << 16, 1 << 20}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
