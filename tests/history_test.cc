// End to end: bbsview --history=FILE --add, run as the operator's hook would
// run it. The database is then read here with SQLite itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/golden_bulletin.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_dir.h"

namespace {

// States, provinces (Nova Scotia and Prince Edward Island share a row) and
// totals.
constexpr int kRegionRows = 51 + 9 + 4;
constexpr char kNotABulletin[] = "Welcome to the board!\r\n";

// Runs one statement on the database at `path` and gives its first column,
// row after row, as text.
std::vector<std::string> query(const std::string& path, const char* sql) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    ADD_FAILURE() << path << ": " << sqlite3_errmsg(db);
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  }
  while (statement && sqlite3_step(statement) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    rows.push_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

std::string one(const std::string& path, const char* sql) {
  const std::vector<std::string> rows = query(path, sql);
  return rows.empty() ? "(no row)" : rows[0];
}

// Runs statements that change the database, as another program would.
void change(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Row sets that are whole: each bulletin with all its regions, and the
// regions adding up to the golden bulletin's callers.
void expectWholeRowSets(const std::string& path, int bulletins) {
  EXPECT_EQ(one(path, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(one(path, "SELECT count(*) FROM bulletin"),
            std::to_string(bulletins));
  EXPECT_EQ(one(path,
                "SELECT group_concat(n) FROM (SELECT DISTINCT (SELECT "
                "count(*) FROM region_count r WHERE r.bulletin = b.id) n "
                "FROM bulletin b)"),
            bulletins == 0 ? "" : std::to_string(kRegionRows));
  EXPECT_EQ(one(path,
                "SELECT count(*) FROM region_count WHERE kind = 'total' "
                "AND label = 'Total' AND count = 1000"),
            std::to_string(bulletins));
  EXPECT_EQ(one(path,
                "SELECT count(*) FROM (SELECT bulletin, sum(count) s FROM "
                "region_count WHERE kind != 'total' GROUP BY bulletin) "
                "WHERE s != 997"),
            "0");
}

class HistoryTest : public ::testing::Test {
 public:
  // A copy of the golden bulletin written `secondsAgo` back: another night.
  std::string bulletin(const std::string& name, long secondsAgo) {
    dir_.write(name, golden_bulletin::bytes());
    EXPECT_TRUE(dir_.age(name, secondsAgo));
    return name;
  }
  ProgramResult add(const std::vector<std::string>& bulletins,
                    const std::string& history = "history.sqlite",
                    const ProgramOptions& options = {}) {
    std::vector<std::string> argv = {BBSVIEW_BIN, "--history=" + history,
                                     "--add"};
    argv.insert(argv.end(), bulletins.begin(), bulletins.end());
    return runProgram(dir_.path(), argv, options);
  }
  std::string history() const { return dir_ / "history.sqlite"; }

  TempDir dir_;
};

TEST_F(HistoryTest, AddsEachBulletinOnceWithItsTimeAndTitle) {
  const std::string first = bulletin("STATES.BBS", 86400);
  const std::string second = bulletin("LAST.BBS", 2 * 86400);
  ProgramResult added =
      runProgram(dir_.path(), {BBSVIEW_BIN, "--history=history.sqlite",
                               "--title=Board", "--add", first, second});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.err, "");
  EXPECT_EQ(added.out, "");
  expectWholeRowSets(history(), 2);
  EXPECT_EQ(one(history(), "PRAGMA user_version"), "1");
  struct stat st;
  ASSERT_EQ(stat((dir_ / first).c_str(), &st), 0);
  EXPECT_EQ(one(history(),
                "SELECT written FROM bulletin WHERE path = "
                "'STATES.BBS'"),
            std::to_string(st.st_mtime));
  EXPECT_EQ(query(history(), "SELECT title FROM bulletin"),
            (std::vector<std::string>{"Board", "Board"}));
  EXPECT_EQ(one(history(),
                "SELECT count FROM region_count WHERE kind = 'state' AND "
                "label = 'NY'"),
            "412");

  // The hook run again, and the same bulletin under another name: the same
  // counts and time, so nothing new.
  dir_.write("COPY.BBS", golden_bulletin::bytes());
  ASSERT_TRUE(dir_.age("COPY.BBS", 86400));
  ASSERT_EQ(stat((dir_ / "COPY.BBS").c_str(), &st), 0);
  ProgramResult again = add({first, second, "COPY.BBS"});
  EXPECT_EQ(again.status, 0) << again.err;
  expectWholeRowSets(history(), 2);
}

TEST_F(HistoryTest, RefusesWhatIsNotABulletinByNameAndAddsTheRest) {
  const std::string good = bulletin("STATES.BBS", 3600);
  dir_.write("WELCOME.BBS", kNotABulletin);
  ProgramResult result = add({good, "WELCOME.BBS", "MISSING.BBS"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("bbsview: WELCOME.BBS: not a bulletin: line 1: "
                            "expected "),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("bbsview: MISSING.BBS: "), std::string::npos)
      << result.err;
  expectWholeRowSets(history(), 1);

  // Nothing to add makes no database.
  ProgramResult none = add({"WELCOME.BBS"}, "other.sqlite");
  EXPECT_EQ(none.status, 1);
  EXPECT_FALSE(dir_.exists("other.sqlite"));
}

void fill(const std::string& path) {
  std::FILE* filler = std::fopen(path.c_str(), "wb");
  ASSERT_NE(filler, nullptr);
  std::setvbuf(filler, nullptr, _IONBF, 0);
  const std::string block(1024, 'f');
  int blocks = 0;
  while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    ASSERT_LT(++blocks, 1024) << "the tmpfs does not fill";
  }
  std::fclose(filler);
}

// The history is the file named, whatever the name holds: a name that looks
// like an SQLite URI is still a file, never options for the library.
TEST_F(HistoryTest, TheNameIsAFileNotAUri) {
  const std::string good = bulletin("STATES.BBS", 3600);
  const std::string name = "file:h.sqlite?mode=memory";
  ProgramResult result = add({good}, name);
  ASSERT_EQ(result.status, 0) << result.err;
  expectWholeRowSets(dir_ / name, 1);
}

// Starts `argv` with its standard error to `err`, and gives its id.
pid_t start(const std::vector<std::string>& argv, const std::string& err) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
      args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    if (!std::freopen("/dev/null", "r", stdin) ||
        !std::freopen(err.c_str(), "w", stderr)) {
      _exit(127);
    }
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Two adds at once, 200 times over: one of a bulletin alone, the other of the
// same bulletin and one more. Pairs run a few at a time so that more than two
// writers meet too.
TEST_F(HistoryTest, ConcurrentAddsAllSucceedAndKeepEveryRowSetWhole) {
  constexpr int kPairs = 200;
  constexpr int kPairsAtOnce = 4;
  for (int i = 0; i < 2 * kPairs; ++i) {
    bulletin("B" + std::to_string(i) + ".BBS", 60L * (i + 1));
  }
  const std::string base = "--history=" + history();
  for (int first = 0; first < kPairs; first += kPairsAtOnce) {
    std::vector<std::pair<pid_t, std::string>> started;
    for (int i = first; i < first + kPairsAtOnce && i < kPairs; ++i) {
      const std::string same = dir_ / ("B" + std::to_string(i) + ".BBS");
      const std::string more =
          dir_ / ("B" + std::to_string(kPairs + i) + ".BBS");
      const std::string err = dir_ / ("err" + std::to_string(i));
      started.emplace_back(start({BBSVIEW_BIN, base, "--add", same}, err + "a"),
                           err + "a");
      started.emplace_back(
          start({BBSVIEW_BIN, base, "--add", same, more}, err + "b"),
          err + "b");
    }
    for (const auto& [pid, err] : started) {
      ASSERT_EQ(waitFor(pid), 0) << readWhole(err);
    }
  }
  expectWholeRowSets(history(), 2 * kPairs);
  EXPECT_EQ(one(history(), "SELECT count(DISTINCT written) FROM bulletin"),
            std::to_string(2 * kPairs));
}

class HistoryFailureTest;

// A failure of the history itself: what makes it, and the reason said.
struct FailureCase {
  const char* name;
  void (*makeFault)(HistoryFailureTest& test);
  const char* reason;
};

class HistoryFailureTest : public HistoryTest,
                           public ::testing::WithParamInterface<FailureCase> {
 public:
  void TearDown() override {
    if (holder_ > 0) {
      kill(holder_, SIGKILL);
      waitpid(holder_, nullptr, 0);
    }
    if (mounted_) umount2((dir_ / "small").c_str(), MNT_DETACH);
  }

  // The history with one row set in it already.
  void addEarlier() { ASSERT_EQ(add({"EARLIER.BBS"}, name_).status, 0); }

  // Another process holds the database's write lock until it is killed.
  void holdLock() {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    holder_ = fork();
    ASSERT_GE(holder_, 0);
    if (holder_ == 0) {
      sqlite3* db = nullptr;
      if (sqlite3_open((dir_ / name_).c_str(), &db) != SQLITE_OK ||
          sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) !=
              SQLITE_OK ||
          write(ready[1], "x", 1) != 1) {
        _exit(1);
      }
      pause();
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the lock was not taken";
    close(ready[0]);
  }

  // The history on a tmpfs of 64 KiB, full.
  void putOnFullDisk() {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    dir_.makeDirectory("small");
    if (mount("tmpfs", (dir_ / "small").c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
              "size=64k,mode=0755") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted_ = true;
    name_ = "small/history.sqlite";
    addEarlier();
    fill(dir_ / "small/filler");
  }

  std::string name_ = "history.sqlite";
  ProgramOptions options_;
  pid_t holder_ = -1;
  bool mounted_ = false;
};

std::string randomBytes() {
  std::string bytes;
  unsigned state = 12345;
  for (int i = 0; i < 8192; ++i) {
    state = state * 1103515245 + 12345;
    bytes += static_cast<char>(state >> 16);
  }
  return bytes;
}

const FailureCase kFailures[] = {
    {"ReadOnlyFile",
     [](HistoryFailureTest& t) {
       t.addEarlier();
       chmod((t.dir_ / t.name_).c_str(), 0444);
       // Root writes any file, so then the add runs as another user.
       if (geteuid() == 0) {
         t.options_.runAs = static_cast<int>(nobodyId());
         chmod(t.dir_.path().c_str(), 0755);
       }
     },
     "attempt to write a readonly database"},
    {"RandomBytes",
     [](HistoryFailureTest& t) { t.dir_.write(t.name_, randomBytes()); },
     "file is not a database"},
    {"NewerSchema",
     [](HistoryFailureTest& t) {
       t.addEarlier();
       change(t.dir_ / t.name_, "PRAGMA user_version = 2");
     },
     "schema version 2 is newer than this bbsview's 1"},
    {"AnotherProgramsDatabase",
     [](HistoryFailureTest& t) {
       change(t.dir_ / t.name_, "CREATE TABLE mail(body TEXT)");
     },
     "not a history: it holds other tables"},
    {"FullDisk", [](HistoryFailureTest& t) { t.putOnFullDisk(); },
     "database or disk is full"},
    {"LockedPastTheBusyTimeout",
     [](HistoryFailureTest& t) {
       t.addEarlier();
       t.holdLock();
     },
     "database is locked"},
};

TEST_P(HistoryFailureTest, SaysTheFileAndTheReasonAndLeavesItAsItWas) {
  bulletin("EARLIER.BBS", 7200);
  bulletin("STATES.BBS", 3600);
  GetParam().makeFault(*this);
  if (IsSkipped() || HasFatalFailure()) return;
  const std::string before = dir_.read(name_);
  ProgramResult result = add({"STATES.BBS"}, name_, options_);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "bbsview: " + name_ + ": " + GetParam().reason + "\n");
  EXPECT_TRUE(dir_.read(name_) == before) << "the database changed";
  EXPECT_FALSE(dir_.exists(name_ + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HistoryFailureTest, ::testing::ValuesIn(kFailures),
    [](const ::testing::TestParamInfo<FailureCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
