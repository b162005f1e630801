// The cost of classifying one area code, paid once per record: one lookup
// in the index built at compile time and one addition, whatever the code.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "tally/area_code_table.h"
#include "tally/area_codes.h"
#include "tally/tally.h"
#include "tally/user_file.h"

namespace {

// Listed codes in the table's order, for drawing from.
std::vector<AreaCode> listedCodes() {
  std::vector<AreaCode> codes;
  auto add = [&codes](const AreaCodeList& list) {
    for (std::string_view code : list.codes) {
      if (!code.empty()) codes.push_back({code[0], code[1], code[2]});
    }
  };
  for (const AreaCodeList& list : kAreaCodeTable.states) add(list);
  for (const AreaCodeList& list : kAreaCodeTable.provinces) add(list);
  return codes;
}

// A board's mix, as make-users draws it: mostly listed codes, some other
// three-digit codes, and a few fields that hold no code at all. Drawn from
// a fixed generator, so every run sees the same codes.
std::vector<AreaCode> realisticMix(std::size_t count) {
  const std::vector<AreaCode> listed = listedCodes();
  const AreaCode others[] = {{'+', '4', '4'},
                             {'N', '/', 'A'},
                             {'(', '2', '1'},
                             {' ', ' ', ' '},
                             {'\0', '\0', '\0'}};
  std::vector<AreaCode> codes;
  std::uint64_t state = 88172645463325252u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t roll = next() % 100;
    if (roll < 88) {
      codes.push_back(listed[next() % listed.size()]);
    } else if (roll < 94) {
      const auto triple = static_cast<unsigned>(next() % 1000);
      codes.push_back({static_cast<char>('0' + triple / 100),
                       static_cast<char>('0' + triple / 10 % 10),
                       static_cast<char>('0' + triple % 10)});
    } else {
      codes.push_back(others[next() % std::size(others)]);
    }
  }
  return codes;
}

void BM_ClassifyAreaCode(benchmark::State& state) {
  // More codes than a branch predictor can learn, few enough for L1.
  const std::vector<AreaCode> codes = realisticMix(4096);
  Tally tally;
  std::size_t i = 0;
  for (auto _ : state) {
    classifyAreaCode(codes[i], tally);
    i = (i + 1) & 4095;
  }
  benchmark::DoNotOptimize(tally);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassifyAreaCode);

// The worst case: every record has the same code, so each addition waits
// for the one before. An unlisted code adds 0 to a counter, so it costs the
// same as a listed one.
void BM_ClassifySameCode(benchmark::State& state) {
  const AreaCode code = {'9', '9', '9'};
  Tally tally;
  for (auto _ : state) {
    classifyAreaCode(code, tally);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(tally);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassifySameCode);

}  // namespace
