// The Marela voice as it speaks: the text side (uttsEtapas) feeding our diphone
// synthesizer on the Portuguese database made at build time, line by line as
// the engine driver does. Speed in times real time on one core over a long text,
// and the time from the start of a paragraph (its text side included) to its
// first samples.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engines/marela/uttsEtapas.h"
#include "mbrola/talixa_mbrola.h"
#include "platform/cp1252_literal.h"
#include "platform/fileops.h"
#include "platform/paths.h"

namespace {

using namespace platform::literals;

constexpr std::string_view kParagraph =
    "A apresentação de hoje mostra os resultados do terceiro trimestre. As vendas cresceram na "
    "região Nordeste, e a equipe explicará por que o custo caiu tanto. Você já viu os números do "
    "ano passado? Foram quase dois mil clientes novos. "_cp1252;

bool Start(benchmark::State& state) {
  platform::InitPaths();
  const std::string dir = platform::JoinPath(platform::DataRoot(), "marelatts");
  std::string db = platform::JoinPath(dir, "br4");
  if (!uttsEtapas::LoadTextData(uttsEtapas::DataFilesIn(dir)).empty() || init_MBR(db.data()) < 0) {
    state.SkipWithError("the Marela data or database were not found");
    return false;
  }
  setNoError_MBR(1);
  return true;
}

// Writes the lines and reads what is ready after each; returns the samples made
// and, in `first`, the time the first samples came.
std::int64_t Speak(const uttsEtapas::Lines& lines, std::vector<short>& buffer,
                   std::chrono::steady_clock::time_point* first = nullptr) {
  std::int64_t samples = 0;
  reset_MBR();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() && i + 1 < lines.size()) continue;
    std::string line = lines[i] + "\r\n";
    write_MBR(line.data());
    if (i + 1 == lines.size()) flush_MBR();
    for (int n; (n = read_MBR(buffer.data(), 16000)) > 0;) {
      if (first && samples == 0) {
        *first = std::chrono::steady_clock::now();
        return n;
      }
      samples += n;
    }
  }
  return samples;
}

void BM_MarelaVoiceSpeed(benchmark::State& state) {
  if (!Start(state)) return;
  std::string text;
  for (int i = 0; i < 20; ++i) text += kParagraph;
  const uttsEtapas::Lines lines = uttsEtapas::TextToSynthesizerLines(text, 0.8, 1.0);
  std::vector<short> buffer(16000);
  std::int64_t samples = 0;
  for (auto _ : state) samples += Speak(lines, buffer);
  state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(samples) / 16000.0, benchmark::Counter::kIsRate);
  close_MBR();
  uttsEtapas::FreeTextData();
}
BENCHMARK(BM_MarelaVoiceSpeed)->Unit(benchmark::kMillisecond);

void BM_MarelaVoiceFirstSound(benchmark::State& state) {
  if (!Start(state)) return;
  std::vector<short> buffer(16000);
  double total_ms = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const uttsEtapas::Lines lines = uttsEtapas::TextToSynthesizerLines(kParagraph, 0.8, 1.0);
    auto first = start;
    benchmark::DoNotOptimize(Speak(lines, buffer, &first));
    total_ms += std::chrono::duration<double, std::milli>(first - start).count();
  }
  state.counters["first_sound_ms"] = benchmark::Counter(total_ms, benchmark::Counter::kAvgIterations);
  close_MBR();
  uttsEtapas::FreeTextData();
}
BENCHMARK(BM_MarelaVoiceFirstSound)->Unit(benchmark::kMicrosecond);

}  // namespace
