// The number text and the count fields. They are made a few dozen times per
// run, after counting, so they need only be far too fast to matter.
#include <benchmark/benchmark.h>

#include "figures/figures.h"
#include "figures/labels.h"

namespace {

void BM_NumberText(benchmark::State& state) {
  float value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numberText(value));
    value = value < 8388607.0f ? value + 1.0f : 0.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumberText);

void BM_MakeCountField(benchmark::State& state) {
  float value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(makeCountField(value));
    value = value < 9999.0f ? value + 1.0f : 0.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeCountField);

// All the fields of a full tally, as the run makes them once.
void BM_ComputeFigures(benchmark::State& state) {
  Tally tally;
  initRegions(tally);
  for (int k = 0; k < kStateCount; ++k) {
    tally.stateCounters[k] = 150.0f + static_cast<float>(k);
  }
  for (int k = 0; k < kProvinceCount; ++k) tally.provinceCounters[k] = 20.0f;
  tally.recordCount = 9999;
  for (auto _ : state) {
    benchmark::DoNotOptimize(computeFigures(tally));
  }
}
BENCHMARK(BM_ComputeFigures);

}  // namespace
