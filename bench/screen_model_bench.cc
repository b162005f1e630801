// The record number on the screen model, paid for every record: the cells
// of row 3 from column 25, with no terminal behind the console.
#include <benchmark/benchmark.h>

#include "platform/console.h"
#include "run/progress.h"

namespace {

void BM_ShowRecordNumberOnModel(benchmark::State& state) {
  Console console;
  showBanner(console);
  showSteps(console, 1);
  float n = 1.0f;
  for (auto _ : state) {
    showRecordNumber(console, n);
    n = n < 8388607.0f ? n + 1.0f : 1.0f;
  }
  benchmark::DoNotOptimize(console.screen().cell(3, 30));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShowRecordNumberOnModel);

}  // namespace
