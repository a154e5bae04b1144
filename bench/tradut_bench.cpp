// TranslateToPhonemes throughput on a long Portuguese text with the installed
// rules and exceptions; the counter reports words per second.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/cp1252_literal.h"
#include "platform/fileops.h"
#include "platform/paths.h"
#include "synth/txtradut.h"

namespace {

using namespace platform::literals;

void BM_TranslateToPhonemes(benchmark::State& state) {
  const std::string dir = platform::JoinPath(platform::DataRoot(), "som/difones");
  // The unit is started before the rules and exceptions are loaded into it, and ended after the
  // last translation.
  txTradut::StartTranslatorUnit();
  // The exceptions are tried after the rules have loaded; if either fails, the benchmark is
  // skipped.
  if (!txTradut::LoadRules(platform::JoinPath(dir, "regras.rgr")) ||
      !txTradut::LoadExceptions(platform::JoinPath(dir, "portug.exc"))) {
    state.SkipWithError("rules or exceptions not found");
    return;
  }
  // The paragraph ends in a space, so the last word of one copy does not join the first word of
  // the next.
  const std::string_view paragraph =
      "A apresentação de hoje mostra como os alunos da escola pública aprenderam a "
      "ler e escrever com o computador. Cada slide traz um exemplo: a professora "
      "explica, os meninos respondem, e todos juntos conversam sobre o que não "
      "entenderam. Também há gráficos, números e perguntas difíceis para o fim. "
      "Quem quiser pode voltar ao início, repetir a leitura ou sair da apresentação "
      "quando achar melhor, porque a máquina espera a tecla certa. "_cp1252;
  std::string text;
  for (int i = 0; i < 40; ++i) text += paragraph;
  std::size_t words = 0;
  // A word begins at a non-blank that opens the text or follows a space, so punctuation stays with
  // its word: "exemplo:" counts once.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ' && (i == 0 || text[i - 1] == ' ')) ++words;
  // Kept outside the loop so that its storage can be reused from one pass to the next.
  std::string out;
  for (auto _ : state) {
    txTradut::TranslateToPhonemes(text, out);
    benchmark::DoNotOptimize(out.data());
  }
  // The count covers all the passes; kIsRate divides it by the measured time.
  state.counters["words/s"] =
      benchmark::Counter(static_cast<double>(words) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  txTradut::EndTranslatorUnit();
}
BENCHMARK(BM_TranslateToPhonemes)->Unit(benchmark::kMillisecond);

}  // namespace
