// The check before presenting on a deck of 500 slides made here, every slide with
// a title, a body of five lines, a table or a picture, builds on every third
// slide and an automatic advance (so every slide's reading time is estimated
// with the installed voice):
//
//   BM_CheckInProcess  opening the deck through the presentation application, the
//                      walk through the object model and the reading-time
//                      estimates, in this process.
//   BM_CheckToolRun    `kelbris --verificar --formato json DECK` as a script runs
//                      it: the whole program, start to exit, wall time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

#include "automation/late_bound.h"
#include "platform/paths.h"
#include "presentation/application.h"
#include "presentation/deck_fixture.h"
#include "reader/check.h"
#include "speech/txwin.h"
#include "support/deck_parts.h"

extern char** environ;

namespace {

constexpr int kSlides = 500;

std::string WriteDeck(const presentation_test::TempDir& dir) {
  using namespace deck_parts;
  presentation_test::FixtureDeck deck;
  for (int i = 1; i <= kSlides; ++i) {
    std::string shapes = Title(2, "Resultado do trimestre " + std::to_string(i)) +
                         Body(3, {"As vendas cresceram 12% no Norte e 8% no Sul", "O custo caiu pela metade",
                                  "Novos clientes: 1.250, em 14 estados", "A meta de 2026 foi mantida",
                                  "Próximos passos: contratar, treinar, expandir"});
    shapes += i % 2 == 0 ? Table(4, {{"Região", "Vendas"}, {"Norte", "120"}, {"Sul", "80"}})
                         : Picture(4, i % 4 == 1 ? "" : "Gráfico das vendas por região");
    const std::string after = Advance(5000 + (i % 7) * 1000) + (i % 3 == 0 ? ParagraphBuilds({{3, 5}}) : "");
    deck.slides.push_back({"slide" + std::to_string(i) + ".xml", presentation_test::SlideXml(shapes, "", after), ""});
  }
  return presentation_test::Write(dir, "quinhentos.pptx", deck);
}

void BM_CheckInProcess(benchmark::State& state) {
  presentation_test::TempDir dir;
  const std::string file = WriteDeck(dir);
  platform::InitPaths();
  txwin::StartFrontEndUnit();
  int findings = 0;
  bool voice = false;
  for (auto _ : state) {
    const auto app = presentation::CreatePresentationApplication();
    const automation::Variant deck = automation::Call(
        automation::Get(automation::Variant(app), "Presentations"), "Open",
        {automation::Variant(file), automation::Variant(true), automation::Variant(false), automation::Variant(false)});
    voice = kelbris::check::StartVoiceForEstimates();
    const auto report = kelbris::check::CheckPresentation(
        deck, voice ? kelbris::check::ReadingTime(kelbris::check::SpokenSeconds) : kelbris::check::ReadingTime());
    findings = report.FindingCount();
    kelbris::check::StopVoiceForEstimates();
    automation::Call(automation::Variant(app), "Quit");
  }
  state.counters["slides"] = kSlides;
  state.counters["findings"] = findings;
  state.counters["voice"] = voice ? 1 : 0;
  if (!voice) state.SetLabel("no voice: timings not estimated");
}
BENCHMARK(BM_CheckInProcess)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CheckToolRun(benchmark::State& state) {
  presentation_test::TempDir dir;
  const std::string file = WriteDeck(dir);
  std::string kelbris = platform::ExecutableDirectory() + "/../bin/kelbris";
  std::vector<std::string> args = {kelbris, "--verificar", "--formato", "json", file};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  double worst = 0;
  int status = -1;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("kelbris could not be started (build the kelbris target)");
      break;
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    worst = std::max(worst, seconds);
    status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  }
  state.counters["worst_s"] = worst;
  state.counters["exit_status"] = status;  // 1: the deck has faults, as made
}
BENCHMARK(BM_CheckToolRun)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
