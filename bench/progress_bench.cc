// The cost of showing one record number. It is paid for every record of the
// user file, up to 8,388,607 times per run, so it must stay at a few
// nanoseconds, with or without a terminal.
#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>

#include "console/console.h"
#include "console/terminal_view.h"
#include "run/progress.h"

namespace {

void countOn(benchmark::State& state, Console& console) {
  ProgressScreen progress(console);
  progress.showBanner();
  progress.showSteps(1);
  std::uint64_t n = 1;
  for (auto _ : state) {
    progress.showRecordNumber(n);
    n = n < 8388607 ? n + 1 : 1;
  }
  benchmark::DoNotOptimize(console.screen().cell(3, 30));
}

void BM_RecordNumberWithoutTerminal(benchmark::State& state) {
  Console console;
  countOn(state, console);
}
BENCHMARK(BM_RecordNumberWithoutTerminal);

// A terminal that takes the bytes and drops them, on the real clock.
void BM_RecordNumberOnTerminal(benchmark::State& state) {
  TerminalPort port;
  std::size_t bytes = 0;
  port.write = [&bytes](std::string_view text) { bytes += text.size(); };
  port.now = TerminalPort::Clock::now;
  Console console(std::make_unique<TerminalView>(std::move(port)));
  countOn(state, console);
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_RecordNumberOnTerminal);

}  // namespace
