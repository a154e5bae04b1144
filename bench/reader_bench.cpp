// The reader's answer times, with the installed voice on the "null" device
// played in real time, on a deck made here:
//
//   BM_ReaderSlideChangeToSound  a show key arrives at a random moment of the main
//                          loop's sleep; the time until the first block with
//                          sound of the new slide is handed to the device
//                          (median and worst in the counters). Where it goes: the
//                          rest of the loop's 100 ms sleep, the 46 ms lead silence
//                          before the item, the synthesis of "Novo sláide".
//   BM_ReaderKeyToSilence        a key arrives while a long line is spoken; the time
//                          until the sound is stopped at the device.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "automation/class_registry.h"
#include "bench_speech.h"
#include "console/input_event.h"
#include "console/txcrt_internal.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "presentation/application.h"
#include "presentation/deck_fixture.h"
#include "reader/kelbris.h"
#include "support/deck_parts.h"

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point g_key_at;
bool g_stop_on_sound = false;

void PressRight(void*) {
  g_key_at = Clock::now();
  console::PostInputEvent(TxCrt::ConsoleWindow(),
                          console::InputEvent::Key(console::InputKind::KeyDown, console::VK_RIGHT, 0));
  console::PostInputEvent(TxCrt::ConsoleWindow(),
                          console::InputEvent::Key(console::InputKind::KeyUp, console::VK_RIGHT, 0));
}

void PressX(void*) {
  g_key_at = Clock::now();
  console::PostInputEvent(TxCrt::ConsoleWindow(), console::InputEvent::Character('x', 0));
}

// Once the sound is there, the rest of the item is not needed: a key stops it.
void StopOnFirstSound() {
  if (g_stop_on_sound) TxCrt::PushKey(0);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

bool StartShow(benchmark::State& state, std::unique_ptr<bench::TimedBackend>& backend,
               presentation_test::TempDir& dir, int slides) {
  std::string why;
  if (!bench::StartSpeech("null", backend, why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  presentation_test::FixtureDeck deck;
  for (int i = 1; i <= slides; ++i)
    deck.slides.push_back({"slide" + std::to_string(i) + ".xml",
                           presentation_test::SlideXml(deck_parts::Title(2, "Resultado " + std::to_string(i)) +
                                                       deck_parts::Body(3, {"As vendas cresceram no trimestre"})),
                           ""});
  automation::ResetClassRegistryForTests();
  presentation::RegisterPresentationApplication();
  kelbris::ResetReaderForTests();
  kelbris::State().PresentationFile = presentation_test::Write(dir, "bench.pptx", deck);
  kelbris::StartPowerPoint();
  bench::g_on_first_sound = StopOnFirstSound;
  return true;
}

void EndShow() {
  bench::g_on_first_sound = nullptr;
  kelbris::QuitPowerPoint();
  kelbris::ResetReaderForTests();
  bench::StopSpeech();
}

// Presents what is queued, each item cut short at its first sound.
void Drain() {
  g_stop_on_sound = true;
  while (!kelbris::State().ItemQueue.empty()) {
    bench::g_heard = false;
    kelbris::ProcessNextItem();
  }
  while (TxCrt::KeyWaiting()) TxCrt::TakeKey();
}

void BM_ReaderSlideChangeToSound(benchmark::State& state) {
  std::unique_ptr<bench::TimedBackend> backend;
  presentation_test::TempDir dir;
  if (!StartShow(state, backend, dir, 101)) return;
  std::mt19937 random(7);
  std::vector<double> ms;
  for (auto _ : state) {
    Drain();
    // The key comes at a random moment of the loop's sleep; the loop below is
    // the reader's main loop, left as soon as the new slide sounds.
    platform::msgq::SetDeadline(platform::MonotonicMs() + random() % 100, PressRight, nullptr);
    bench::g_heard = false;
    g_stop_on_sound = true;
    while (!bench::g_heard) {
      while (!kelbris::State().ItemQueue.empty() && !bench::g_heard) kelbris::ProcessNextItem();
      if (bench::g_heard) break;
      TxCrt::SleepAndPump(100);
    }
    ms.push_back(std::chrono::duration<double, std::milli>(bench::g_first_sound - g_key_at).count());
  }
  state.counters["median_ms"] = Median(ms);
  state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
  EndShow();
}
BENCHMARK(BM_ReaderSlideChangeToSound)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_ReaderKeyToSilence(benchmark::State& state) {
  std::unique_ptr<bench::TimedBackend> backend;
  presentation_test::TempDir dir;
  if (!StartShow(state, backend, dir, 1)) return;
  Drain();
  std::mt19937 random(11);
  std::vector<double> ms;
  for (auto _ : state) {
    g_stop_on_sound = false;
    kelbris::State().ItemQueue.assign(
        {"TXT:A reunião de planejamento começa às nove horas e termina ao meio-dia, com café e bolo"});
    platform::msgq::SetDeadline(platform::MonotonicMs() + 300 + random() % 400, PressX, nullptr);
    kelbris::ProcessNextItem();
    ms.push_back(std::chrono::duration<double, std::milli>(bench::g_stopped - g_key_at).count());
    while (TxCrt::KeyWaiting()) TxCrt::TakeKey();
  }
  state.counters["median_ms"] = Median(ms);
  state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
  EndShow();
}
BENCHMARK(BM_ReaderKeyToSilence)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
