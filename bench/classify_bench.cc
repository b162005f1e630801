// The cost of classifying one area code, paid once per record: one lookup in
// the index built at compile time and one addition, whatever the code. Also a
// whole telephone field by either table; the current one reads the number as
// typed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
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
// three-digit codes, and a few fields with no code at all. Drawn from a fixed
// generator, so every run sees the same codes.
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

// The worst case: every record has the same code, so each addition waits for
// the one before. An unlisted code adds 0 to a counter, so it costs the same as
// a listed one.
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

// Telephone fields as a board holds them today: today's codes typed in the
// forms people use, and a few with no number of the plan.
std::vector<UserRecord> typedRecords(std::size_t count) {
  std::vector<std::string> codes;
  auto add = [&codes](const auto& list) {
    for (std::string_view code : list.codes) {
      if (!code.empty()) codes.emplace_back(code);
    }
  };
  for (const auto& list : kCurrentAreaCodeTable.states) add(list);
  for (const auto& list : kCurrentAreaCodeTable.provinces) add(list);
  const char* const forms[] = {"C-555-0142",   "C5550142",      "(C)555-0142",
                               "(C) 555-0142", "C.555.0142",    "+1 C 555 01",
                               "1-C-555-01",   "+44 20 7946 0", "N/A"};
  std::vector<UserRecord> records(count);
  std::uint64_t state = 88172645463325252u;
  for (UserRecord& record : records) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::string field = forms[state % std::size(forms)];
    const std::size_t at = field.find('C');
    if (at != std::string::npos) {
      field.replace(at, 1, codes[(state >> 8) % codes.size()]);
    }
    field.resize(kTelephoneLength, ' ');
    record.bytes.fill('x');
    std::memcpy(record.bytes.data() + kTelephoneOffset, field.data(),
                kTelephoneLength);
  }
  return records;
}

// classifyRecord over those fields, by the table the argument names (0 listed,
// 1 current): the cost of a record to a run that chose that table.
void BM_ClassifyRecord(benchmark::State& state) {
  const std::vector<UserRecord> records = typedRecords(4096);
  const AreaCodeChoice choice =
      state.range(0) == 0 ? AreaCodeChoice::kListed : AreaCodeChoice::kCurrent;
  Tally tally;
  std::size_t i = 0;
  for (auto _ : state) {
    classifyRecord(records[i], choice, tally);
    i = (i + 1) & 4095;
  }
  benchmark::DoNotOptimize(tally);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClassifyRecord)->ArgName("current")->Arg(0)->Arg(1);

// classifyRecords over the same fields, a block of 512 at a time, as a thread
// of the count takes them: the cost of a record to a large run.
void BM_ClassifyBlock(benchmark::State& state) {
  const std::vector<UserRecord> records = typedRecords(4096);
  const AreaCodeChoice choice =
      state.range(0) == 0 ? AreaCodeChoice::kListed : AreaCodeChoice::kCurrent;
  constexpr std::size_t kBlock = 512;
  Tally tally;
  std::size_t i = 0;
  for (auto _ : state) {
    classifyRecords(records.data() + i, kBlock, choice, tally);
    i = (i + kBlock) & 4095;
  }
  benchmark::DoNotOptimize(tally);
  state.SetItemsProcessed(
      static_cast<std::int64_t>(state.iterations() * kBlock));
}
BENCHMARK(BM_ClassifyBlock)->ArgName("current")->Arg(0)->Arg(1);

}  // namespace
