// Cost of drawing the console on a terminal: time and bytes written (counter
// "bytes") for a first full frame, one changed cell and a scroll of a text screen,
// with the 16 ANSI colours (colours:0), the 256-colour table (colours:1) and 24-bit colour (colours:2).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/term_render.h"
#include "platform/cp1252_literal.h"

namespace {

using namespace platform::literals;
using term_render::Frame;
using term_render::kColumns;
using term_render::kRows;

// Passed to Configure as the colour map: entry i holds i, so no colour is exchanged for another.
constexpr std::uint8_t kIdentity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kTextLines = 64;

// A reading session: text in light grey, titles in yellow, a highlighted word.
const std::string_view kSentences[] = {
    "Apresentação: Relatório anual de atividades"_cp1252,
    "A equipe concluiu as três etapas previstas para o período, com atenção"_cp1252,
    "especial à acessibilidade dos materiais distribuídos nas reuniões."_cp1252,
    ""_cp1252,
    "Slide 4 de 27 - Resultados"_cp1252,
    "Os números mostram crescimento de 12% em relação ao ano passado."_cp1252,
    "Pressione Enter para avançar, ou Esc para voltar ao índice."_cp1252,
    "Observação: os gráficos são descritos em texto logo abaixo."_cp1252,
};

Frame TextScreen(int first_line) {
  Frame f{};
  // Blanks come first because a sentence fills just the start of its row.
  std::memset(f.chars, ' ', sizeof f.chars);
  std::memset(f.attrs, 0x07, sizeof f.attrs);
  for (int row = 0; row < kRows; ++row) {
    int line = (first_line + row) % kTextLines;
    std::string_view text = kSentences[line % std::size(kSentences)];
    std::uint8_t attr = text.rfind("Slide", 0) == 0 || text.rfind("Apres", 0) == 0 ? 0x0E : 0x07;
    for (std::size_t c = 0; c < text.size() && c < kColumns; ++c) {
      f.chars[row * kColumns + c] = static_cast<std::uint8_t>(text[c]);
      f.attrs[row * kColumns + c] = attr;
    }
    if (line % 5 == 1) std::memset(f.attrs + row * kColumns + 10, 0x1F, 6);
  }
  f.cursor_row = kRows - 1;
  f.cursor_col = 0;
  f.cursor_visible = true;
  return f;
}

void Report(benchmark::State& state, std::size_t bytes) {
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_TermRenderFirstFrame(benchmark::State& state) {
  term_render::Renderer r;
  term_render::Configure(r, static_cast<term_render::ColourMode>(state.range(0)), kIdentity);
  Frame f = TextScreen(0);
  std::string out;
  // Room is set aside beforehand, and clear() keeps it, so growing the string stays out of the
  // timing.
  out.reserve(1 << 17);
  for (auto _ : state) {
    // Without this the second pass would find the same frame already drawn and measure an update
    // with no changes.
    term_render::Invalidate(r);
    out.clear();
    term_render::Render(r, f, out);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, out.size());
}
BENCHMARK(BM_TermRenderFirstFrame)->ArgName("colours")->Arg(0)->Arg(1)->Arg(2);

void BM_TermRenderOneCell(benchmark::State& state) {
  term_render::Renderer r;
  term_render::Configure(r, static_cast<term_render::ColourMode>(state.range(0)), kIdentity);
  Frame frames[2] = {TextScreen(0), TextScreen(0)};
  frames[1].chars[12 * kColumns + 40] = 'x';
  std::string out;
  // The first full drawing is done outside the timing. The loop flips i before it renders, so its
  // first frame already differs from this one.
  term_render::Render(r, frames[0], out);
  int i = 0;
  for (auto _ : state) {
    i ^= 1;
    out.clear();
    term_render::Render(r, frames[i], out);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, out.size());
}
BENCHMARK(BM_TermRenderOneCell)->ArgName("colours")->Arg(0)->Arg(1)->Arg(2);

// Every row moves up by one, a new line enters at the bottom.
void BM_TermRenderScroll(benchmark::State& state) {
  term_render::Renderer r;
  term_render::Configure(r, static_cast<term_render::ColourMode>(state.range(0)), kIdentity);
  std::vector<Frame> frames;
  // The frames are composed in advance so that the loop times the renderer alone.
  for (int i = 0; i < kTextLines; ++i) frames.push_back(TextScreen(i));
  std::string out;
  term_render::Render(r, frames[0], out);
  std::size_t i = 0, bytes = 0, updates = 0;
  for (auto _ : state) {
    // After frame 63 comes frame 0, which is again a scroll by one row because the lines wrap at
    // 64.
    i = (i + 1) % frames.size();
    out.clear();
    term_render::Render(r, frames[i], out);
    bytes += out.size();
    ++updates;
    benchmark::DoNotOptimize(out.data());
  }
  // An average, since the lines that enter differ in length and so do the bytes written.
  Report(state, updates ? bytes / updates : 0);
}
BENCHMARK(BM_TermRenderScroll)->ArgName("colours")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
