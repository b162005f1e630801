// The history of a busy board: a year of row sets at 100 runs a day. The add
// of one bulletin is timed in turn with the least durable transaction, a
// one-row write in the same file; the year is read back by History::read and
// by bbsview's --json and --csv, as a whole process. The files are on the
// disk that holds $TMPDIR (else /tmp), never in memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "history/history.h"
#include "history/history_output.h"
#include "readback/bulletin_counts.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

constexpr int kYear = 36500;              // row sets: 365 days of 100 runs
constexpr long long kRun = 864;           // seconds between two runs
constexpr long long kFirst = 1798761600;  // 2027-01-01 00:00:00 UTC

// The golden bulletin's counts: every state and province, as a board has.
const BulletinCounts& boardCounts() {
  static const BulletinCounts counts = [] {
    BulletinCounts read;
    LayoutMismatch mismatch;
    readBulletinCounts(readWhole(std::string(ORVALMERE_SOURCE_DIR) +
                                 "/tests/golden/STATES.BBS"),
                       &read, &mismatch);
    return read;
  }();
  return counts;
}

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A history of a year, made quickly: the first row set by History::add, so
// the schema is the program's own, then copied with later times in one
// transaction. Removed at exit.
class YearOfHistory {
 public:
  YearOfHistory() {
    History history;
    const HistoryEntry first{kFirst, &boardCounts(), "/srv/bbs/GEN/STATES.BBS",
                             "Busy board"};
    sqlite3* db = nullptr;
    ok_ = !boardCounts().states.empty() && history.open(path()) &&
          history.add(first) == AddResult::kAdded &&
          sqlite3_open(path().c_str(), &db) == SQLITE_OK &&
          exec(db, copies().c_str()) &&
          exec(db, "CREATE TABLE one_row_write(n)");
    sqlite3_close(db);
  }
  bool ok() const { return ok_; }
  std::string path() const { return dir_ / "history.sqlite"; }

 private:
  // The first row set again, kYear - 1 times, each a run later.
  static std::string copies() {
    return "BEGIN;"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
           " WHERE i < " +
           std::to_string(kYear - 1) +
           ")"
           "INSERT INTO bulletin(written, counts, path, title)"
           " SELECT written + i * " +
           std::to_string(kRun) +
           ", counts, path, title FROM bulletin, n;"
           "INSERT INTO region_count(bulletin, kind, label, count)"
           " SELECT b.id, r.kind, r.label, r.count FROM bulletin b,"
           " region_count r WHERE b.id > 1 AND r.bulletin = 1;"
           "COMMIT;";
  }
  TempDir dir_;
  bool ok_ = false;
};

// One year for the adds, which grow it, and one for the reads.
YearOfHistory& year(bool forAdds) {
  static std::unique_ptr<YearOfHistory> made[2];
  auto& one = made[forAdds ? 1 : 0];
  if (!one) one = std::make_unique<YearOfHistory>();
  return *one;
}

double secondsOf(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double>(span).count();
}

// The add and the two transactions it is weighed against, in turn, so the
// machine's load weighs on all three alike. The one-row write is the fair
// floor: an empty BEGIN IMMEDIATE; COMMIT changes no page, so it neither
// writes the journal nor syncs. All three run at the history's own
// `synchronous` (EXTRA, which also syncs the directory); the label shows it.
void BM_AddToAYear(benchmark::State& state) {
  YearOfHistory& history = year(true);
  History adds;
  sqlite3* db = nullptr;
  if (!history.ok() || !adds.open(history.path()) ||
      sqlite3_open(history.path().c_str(), &db) != SQLITE_OK ||
      !exec(db, "PRAGMA synchronous = EXTRA")) {
    sqlite3_close(db);
    state.SkipWithError("the year of history could not be made");
    return;
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration add{}, oneRow{}, empty{};
  // The benchmark is entered more than once, on the same file.
  static long long written = kFirst + kYear * kRun;
  for (auto _ : state) {
    const HistoryEntry entry{written, &boardCounts(), "STATES.BBS", ""};
    written += kRun;
    const Clock::time_point start = Clock::now();
    const bool added = adds.add(entry) == AddResult::kAdded;
    const Clock::time_point afterAdd = Clock::now();
    const bool wrote = exec(db,
                            "BEGIN IMMEDIATE;"
                            "INSERT INTO one_row_write VALUES(1); COMMIT");
    const Clock::time_point afterOneRow = Clock::now();
    const bool committed = exec(db, "BEGIN IMMEDIATE; COMMIT");
    const Clock::time_point end = Clock::now();
    if (!added || !wrote || !committed) {
      // The message is kept by pointer until the report.
      static std::string error;
      error = added ? sqlite3_errmsg(db) : "add: " + adds.error();
      state.SkipWithError(error.c_str());
      break;
    }
    add += afterAdd - start;
    oneRow += afterOneRow - afterAdd;
    empty += end - afterOneRow;
    state.SetIterationTime(secondsOf(end - start));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["add_ms"] = secondsOf(add) * 1000 / n;
  state.counters["one_row_ms"] = secondsOf(oneRow) * 1000 / n;
  state.counters["empty_ms"] = secondsOf(empty) * 1000 / n;
  state.counters["ratio"] = secondsOf(add) / secondsOf(oneRow);
  sqlite3_stmt* pragma = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA synchronous", -1, &pragma, nullptr);
  if (sqlite3_step(pragma) == SQLITE_ROW) {
    state.SetLabel("synchronous=" +
                   std::to_string(sqlite3_column_int(pragma, 0)));
  }
  sqlite3_finalize(pragma);
  sqlite3_close(db);
}

void BM_ReadAYear(benchmark::State& state) {
  YearOfHistory& history = year(false);
  History reader;
  if (!history.ok() || !reader.openToRead(history.path())) {
    state.SkipWithError("the year of history could not be made");
    return;
  }
  for (auto _ : state) {
    std::vector<HistoryRecord> records;
    if (!reader.read(&records) || records.size() != kYear) {
      state.SkipWithError("the year was not read whole");
      break;
    }
    benchmark::DoNotOptimize(records.data());
  }
  state.SetItemsProcessed(state.iterations() * kYear);
}

// The year read once, for the outputs.
const std::vector<HistoryRecord>& yearRead() {
  static const std::vector<HistoryRecord> records = [] {
    std::vector<HistoryRecord> read;
    History reader;
    if (!year(false).ok() || !reader.openToRead(year(false).path()) ||
        !reader.read(&read)) {
      read.clear();
    }
    return read;
  }();
  return records;
}

void yearAs(benchmark::State& state,
            std::string (*output)(const std::vector<HistoryRecord>&)) {
  if (yearRead().size() != kYear) {
    state.SkipWithError("the year was not read whole");
    return;
  }
  for (auto _ : state) {
    std::string text = output(yearRead());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * kYear);
}

void BM_YearAsJson(benchmark::State& state) { yearAs(state, historyAsJson); }

void BM_YearAsCsv(benchmark::State& state) { yearAs(state, historyAsCsv); }

// bbsview --history=FILE with `format` (and a bulletin, for the page), its
// output thrown away: from start to exit.
void readAYearCommand(benchmark::State& state, const char* format,
                      const char* bulletin = nullptr) {
  YearOfHistory& history = year(false);
  if (!history.ok()) {
    state.SkipWithError("the year of history could not be made");
    return;
  }
  const std::string option = "--history=" + history.path();
  std::vector<char*> argv = {
      const_cast<char*>(BBSVIEW_BIN), const_cast<char*>(option.c_str()),
      const_cast<char*>(format), const_cast<char*>(bulletin), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, BBSVIEW_BIN, &actions, nullptr, argv.data(),
                    environ) != 0 ||
        waitpid(pid, &status, 0) != pid || status != 0) {
      state.SkipWithError("bbsview failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  state.SetItemsProcessed(state.iterations() * kYear);
}

void BM_ReadAYearAsJson(benchmark::State& state) {
  readAYearCommand(state, "--json");
}

void BM_ReadAYearAsCsv(benchmark::State& state) {
  readAYearCommand(state, "--csv");
}

// The page of the board's bulletin with the year's trend under its map.
void BM_ReadAYearIntoAPage(benchmark::State& state) {
  static const std::string bulletin =
      std::string(ORVALMERE_SOURCE_DIR) + "/tests/golden/STATES.BBS";
  readAYearCommand(state, "--html", bulletin.c_str());
}

// The trend alone, as the publishing lines could also write it.
void BM_ReadAYearAsTrend(benchmark::State& state) {
  readAYearCommand(state, "--svg");
}

}  // namespace

BENCHMARK(BM_AddToAYear)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearAsJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YearAsCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAYearAsJson)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAYearAsCsv)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAYearIntoAPage)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAYearAsTrend)->UseRealTime()->Unit(benchmark::kMillisecond);
