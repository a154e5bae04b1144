// Cost of drawing the console in its window: a full-screen redraw (every cell
// changed) and one changed cell, on the canvas alone (13x28 cells of DejaVu Sans
// Mono, as a 1024x734 work area gives), and through the whole window back-end
// on SDL's offscreen video driver (canvas, texture upload, render, present).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench_console.h"
#include "console/window_font.h"
#include "console/window_render.h"

namespace {

using window_render::kCells;
using window_render::kColumns;

struct TextScreen {
  std::uint8_t chars[kCells];
  std::uint8_t attrs[kCells];
  TextScreen() {
    const char* text = "Relatório anual: a equipe concluiu as três etapas previstas para o período. ";
    const std::size_t n = std::strlen(text);
    for (int i = 0; i < kCells; ++i) {
      chars[i] = static_cast<std::uint8_t>(text[i % n]);
      attrs[i] = (i / kColumns) % 5 == 0 ? 0x1E : 0x07;
    }
  }
};

bool LoadGlyphs(window_render::Glyphs& g) {
  const window_font::FontChoice f = window_font::FindFont(window_font::kFallbackFace, 400);
  std::string error;
  return !f.path.empty() && window_font::BuildGlyphs(f.path, 13, 28, 1, g, error);
}

void BM_WindowCanvasFullRedraw(benchmark::State& state) {
  window_render::Glyphs g;
  if (!LoadGlyphs(g)) {
    state.SkipWithError("no monospaced font");
    return;
  }
  window_render::Canvas c;
  window_render::Configure(c, g);
  TextScreen s;
  for (auto _ : state) {
    window_render::Invalidate(c);
    benchmark::DoNotOptimize(window_render::Update(c, g, s.chars, s.attrs));
    window_render::TakeDamage(c);
  }
}
BENCHMARK(BM_WindowCanvasFullRedraw)->Unit(benchmark::kMicrosecond);

void BM_WindowCanvasOneCell(benchmark::State& state) {
  window_render::Glyphs g;
  if (!LoadGlyphs(g)) {
    state.SkipWithError("no monospaced font");
    return;
  }
  window_render::Canvas c;
  window_render::Configure(c, g);
  TextScreen s;
  window_render::Update(c, g, s.chars, s.attrs);
  int i = 0;
  for (auto _ : state) {
    s.chars[1000] = static_cast<std::uint8_t>('a' + (i++ % 26));
    benchmark::DoNotOptimize(window_render::Update(c, g, s.chars, s.attrs));
    window_render::TakeDamage(c);
  }
}
BENCHMARK(BM_WindowCanvasOneCell)->Unit(benchmark::kMicrosecond);

// The whole back-end: each iteration recolours every cell and pumps, so the
// window repaints all of it and presents.
void BM_WindowBackendFullRedraw(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("TALIXA_WINDIR", "/nonexistent", 1);
  platform::ResetPathsForTests();
  TxCrt::ResetConsoleForTests();
  std::unique_ptr<console::Backend> backend(console::CreateBackend("window"));
  if (!backend->Refusal().empty()) {
    state.SkipWithError(backend->Refusal().c_str());
    return;
  }
  TxCrt::StartConsoleUnitWith(backend.get());
  TxCrt::EnsureConsole();
  const std::string row(80, 'x');
  for (int r = 1; r <= 25; ++r) {
    TxCrt::MoveCursor(1, r);
    TxCrt::WriteToConsole(row);
  }
  TxCrt::PumpMessages();
  int n = 0;
  for (auto _ : state) {
    TxCrt::SetTextForeground(static_cast<std::uint8_t>(1 + n++ % 15));
    for (int r = 1; r <= 25; ++r) {
      TxCrt::MoveCursor(1, r);
      TxCrt::WriteToConsole(row);
    }
    TxCrt::PumpMessages();
  }
  TxCrt::ResetConsoleForTests();
}
BENCHMARK(BM_WindowBackendFullRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
