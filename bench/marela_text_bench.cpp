// The Marela voice's whole text side, from raw text to the synthesizer's phoneme
// lines (preprocessing, items, intonation, transcription, prosody), on slide-like
// Portuguese prose: the counter reports words per second on one core.
#include <benchmark/benchmark.h>

#include <string>

#include "engines/marela/uttsEtapas.h"
#include "platform/cp1252_literal.h"
#include "platform/fileops.h"
#include "platform/paths.h"

namespace {

using namespace platform::literals;

constexpr std::string_view kParagraph =
    "A apresentação de hoje mostra os resultados do terceiro trimestre. As vendas cresceram 12% "
    "na região Nordeste, e o Sr. Almeida explicará por que o custo caiu. Você já viu os números "
    "de 2025? Sim: foram 1.250 clientes novos, quase o dobro do ano anterior. Próximos passos, "
    "prazos e responsáveis estão na última página. "_cp1252;

void BM_MarelaTextSide(benchmark::State& state) {
  platform::InitPaths();
  const std::string error =
      uttsEtapas::LoadTextData(uttsEtapas::DataFilesIn(platform::JoinPath(platform::DataRoot(), "marelatts")));
  if (!error.empty()) {
    state.SkipWithError("the Marela data files were not found");
    return;
  }
  std::string text;
  while (text.size() < static_cast<std::size_t>(state.range(0))) text += kParagraph;
  std::int64_t words = 0;
  bool in_word = false;
  for (const char c : text) {
    const bool blank = c == ' ';
    if (!blank && !in_word) ++words;
    in_word = !blank;
  }
  for (auto _ : state) {
    uttsEtapas::Lines lines = uttsEtapas::TextToSynthesizerLines(text, 0.8, 1.0);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetItemsProcessed(words * state.iterations());
  uttsEtapas::FreeTextData();
}
BENCHMARK(BM_MarelaTextSide)->Arg(300)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
