// Late-bound property reads: the slide walk makes about ten per shape, each a
// name lookup and an Invoke through the automation layer.
#include <benchmark/benchmark.h>

#include <string>

#include "automation/automation.h"

namespace {

using namespace automation;

// A shape-like object: a dozen members, the one read last in the table.
class BenchShape : public DispatchObject<> {
 public:
  BenchShape() {
    const char* names[] = {"Name", "Left", "Top", "Width", "Height", "Type", "Visible",
                           "ZOrderPosition", "AlternativeText", "HasTable", "AnimationSettings"};
    DISPID id = 1;
    for (const char* name : names) {
      Members().Property(name, id++, [](Arguments) { return Variant(0); });
    }
    Members().Property("HasTextFrame", id, [](Arguments) { return Variant(true); });
    Members().Property("Text", id + 1, [this](Arguments) { return Variant(text_); });
  }

 private:
  std::string text_ = "Norte\rSul";
};

void BM_LateBoundGetBoolean(benchmark::State& state) {
  const auto shape = MakeObject<BenchShape>();
  for (auto _ : state) benchmark::DoNotOptimize(Get(shape, "HasTextFrame").AsBool());
}
BENCHMARK(BM_LateBoundGetBoolean);

void BM_LateBoundGetText(benchmark::State& state) {
  const auto shape = MakeObject<BenchShape>();
  for (auto _ : state) benchmark::DoNotOptimize(Get(shape, "text").AsText());
}
BENCHMARK(BM_LateBoundGetText);

}  // namespace
