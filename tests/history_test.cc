// End to end: bbsview --history=FILE --add, run as the operator's hook would
// run it, and the history read back with --csv and --json. The database is
// also read here with SQLite itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/counted_bulletin.h"
#include "tests/support/fill_disk.h"
#include "tests/support/golden_bulletin.h"
#include "tests/support/json_value.h"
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
  // Its time is set to the first's own, so a tick of the clock between
  // the two cannot part them.
  dir_.write("COPY.BBS", golden_bulletin::bytes());
  ASSERT_EQ(stat((dir_ / first).c_str(), &st), 0);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "COPY.BBS").c_str(), times, 0), 0);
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
    fillDisk(dir_ / "small/filler");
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

// Two nights, 2027-01-03 and 2027-01-04 at 04:30:12 UTC.
constexpr long long kFirstNight = 1798950612;
constexpr long long kSecondNight = 1799037012;

// The value as compact JSON, keys in order, to compare two values whole.
std::string compact(const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::kNull:
      return "null";
    case JsonValue::kBool:
      return value.boolean ? "true" : "false";
    case JsonValue::kNumber:
      return std::to_string(value.number);
    case JsonValue::kString:
      return "\"" + value.text + "\"";
    case JsonValue::kArray: {
      std::string out = "[";
      for (const JsonValue& item : value.items) out += compact(item) + ",";
      return out + "]";
    }
    case JsonValue::kObject:
      break;
  }
  std::string out = "{";
  for (const auto& [key, member] : value.members) {
    out += key + ":" + compact(member) + ",";
  }
  return out + "}";
}

JsonValue parsed(const std::string& text) {
  JsonValue value;
  EXPECT_TRUE(parseJson(text, &value)) << text;
  return value;
}

class HistoryReadTest : public HistoryTest {
 public:
  // A copy of the golden bulletin, or the one given, written at `seconds`
  // since 1970.
  void bulletinAt(const std::string& name, long long seconds,
                  const std::string& bytes = golden_bulletin::bytes()) {
    dir_.write(name, bytes);
    struct timespec times[2] = {{static_cast<time_t>(seconds), 0},
                                {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / name).c_str(), times, 0), 0);
  }
  ProgramResult show(const char* format, const std::string& history,
                     const ProgramOptions& options = {}) {
    return runProgram(dir_.path(),
                      {BBSVIEW_BIN, "--history=" + history, format}, options);
  }
  // What bbsview gives for the one bulletin.
  std::string counts(const char* format, const std::string& bulletin) {
    ProgramResult result =
        runProgram(dir_.path(), {BBSVIEW_BIN, format, bulletin});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }
};

// One bulletin's rows of the counts' CSV, the time moved to the front.
std::string rowsWithTimeFirst(const std::string& csv,
                              const std::string& written) {
  std::string rows;
  std::size_t at = csv.find('\n') + 1;
  while (at < csv.size()) {
    const std::size_t end = csv.find('\n', at);
    const std::string line = csv.substr(at, end - at);
    const std::size_t comma = line.rfind(',');
    EXPECT_EQ(line.substr(comma + 1), written) << line;
    rows += written + "," + line.substr(0, comma) + "\n";
    at = end + 1;
  }
  return rows;
}

TEST_F(HistoryReadTest, GivesEveryBulletinOldestFirstAndLeavesTheFile) {
  bulletinAt("OLD.BBS", kFirstNight);
  bulletinAt("NEW.BBS", kSecondNight);
  // The newer added first: the order out is the time written, not the adds'.
  ASSERT_EQ(add({"NEW.BBS"}).status, 0);
  ProgramResult titled = runProgram(
      dir_.path(), {BBSVIEW_BIN, "--history=history.sqlite",
                    "--title=Board \xe2\x80\x94 north", "--add", "OLD.BBS"});
  ASSERT_EQ(titled.status, 0) << titled.err;
  const std::string before = dir_.read("history.sqlite");
  // Read only: a file no one may write, read by a user who is not its owner.
  ASSERT_EQ(chmod(history().c_str(), 0444), 0);
  ProgramOptions reader;
  if (geteuid() == 0) {
    reader.runAs = static_cast<int>(nobodyId());
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  }

  ProgramResult csv = show("--csv", "history.sqlite", reader);
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.err, "");
  EXPECT_EQ(csv.out, "written,kind,label,count\n" +
                         rowsWithTimeFirst(counts("--csv", "OLD.BBS"),
                                           "2027-01-03T04:30:12Z") +
                         rowsWithTimeFirst(counts("--csv", "NEW.BBS"),
                                           "2027-01-04T04:30:12Z"));
  EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'),
            1 + 2 * kRegionRows);
  EXPECT_NE(csv.out.find("\n2027-01-03T04:30:12Z,state,NY,412\n"),
            std::string::npos);

  ProgramResult json = show("--json", "history.sqlite", reader);
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.err, "");
  const JsonValue list = parsed(json.out);
  ASSERT_EQ(list.kind, JsonValue::kArray);
  ASSERT_EQ(list.items.size(), 2u);
  const struct {
    const char* file;
    JsonValue::Kind titleKind;
    const char* title;
    const char* written;
  } kExpected[] = {
      {"OLD.BBS", JsonValue::kString, "Board \xe2\x80\x94 north",
       "2027-01-03T04:30:12Z"},
      {"NEW.BBS", JsonValue::kNull, "", "2027-01-04T04:30:12Z"},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    const JsonValue& got = list.items[i];
    ASSERT_EQ(got.kind, JsonValue::kObject);
    EXPECT_EQ(got.member("title")->kind, kExpected[i].titleKind);
    EXPECT_EQ(got.member("title")->text, kExpected[i].title);
    EXPECT_EQ(got.member("written")->text, kExpected[i].written);
    EXPECT_EQ(got.member("file")->text, kExpected[i].file);
    // Beyond the title, the object the counts output gives.
    JsonValue rest = got;
    rest.members.erase(rest.members.begin());
    EXPECT_EQ(compact(rest),
              compact(parsed(counts("--json", kExpected[i].file))))
        << kExpected[i].file;
  }

  EXPECT_TRUE(dir_.read("history.sqlite") == before) << "the history changed";
  EXPECT_FALSE(dir_.exists("history.sqlite-journal"));
}

TEST_F(HistoryReadTest, AnEmptyHistoryGivesTheHeaderAndAnEmptyList) {
  const struct {
    const char* name;
    std::function<void(HistoryReadTest&)> make;
  } kEmpty[] = {
      {"an empty file",
       [](HistoryReadTest& t) { t.dir_.write("history.sqlite", ""); }},
      {"a history whose rows are gone",
       [](HistoryReadTest& t) {
         t.bulletinAt("OLD.BBS", kFirstNight);
         ASSERT_EQ(t.add({"OLD.BBS"}).status, 0);
         change(t.history(), "DELETE FROM region_count; DELETE FROM bulletin");
       }},
  };
  for (const auto& c : kEmpty) {
    c.make(*this);
    const std::string before = dir_.read("history.sqlite");
    ProgramResult csv = show("--csv", "history.sqlite");
    EXPECT_EQ(csv.status, 0) << c.name << ": " << csv.err;
    EXPECT_EQ(csv.out, "written,kind,label,count\n") << c.name;
    ProgramResult json = show("--json", "history.sqlite");
    EXPECT_EQ(json.status, 0) << c.name << ": " << json.err;
    EXPECT_EQ(json.out, "[]\n") << c.name;
    EXPECT_TRUE(dir_.read("history.sqlite") == before) << c.name;
  }
}

// The callers of four nights, by region number: New York (32), California
// (5), Texas (43) and Ontario (7), then the callers of no state or province.
struct Night {
  const char* name;
  long long written;
  int newYork, california, texas, ontario, others;
};

constexpr long long kDay = 86400;
constexpr Night kNights[] = {
    {"N0.BBS", kSecondNight - 40 * kDay, 400, 100, 0, 30, 3},
    {"N1.BBS", kSecondNight - 30 * kDay, 404, 100, 10, 30, 3},
    {"N2.BBS", kSecondNight - 5 * kDay, 410, 95, 10, 33, 0},
    {"N3.BBS", kSecondNight, 420, 90, 10, 33, 5},
};

std::string nightsBulletin(const Night& night) {
  return counted_bulletin::bytes(
      {{32, night.newYork}, {5, night.california}, {43, night.texas}},
      {{7, night.ontario}}, night.others);
}

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t found = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1)) {
    ++found;
  }
  return found;
}

// --svg draws the history; --html puts the trend under the map of the page
// it shows, which is otherwise the page without it, byte for byte. The
// bulletin shown ends the trend even before it is added, and counts once
// when it is. Neither writes to the history.
TEST_F(HistoryReadTest, DrawsTheTrendAndPutsItUnderThePage) {
  for (const Night& night : kNights) {
    bulletinAt(night.name, night.written, nightsBulletin(night));
  }
  ASSERT_EQ(add({"N0.BBS", "N2.BBS", "N1.BBS"}).status, 0);
  const std::string before = dir_.read("history.sqlite");

  ProgramResult svg = show("--svg", "history.sqlite");
  ASSERT_EQ(svg.status, 0) << svg.err;
  EXPECT_EQ(svg.err, "");
  EXPECT_EQ(
      svg.out.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0),
      0u);
  EXPECT_NE(svg.out.find("<desc id=\"trend-desc\">From 2026-11-25 to "
                         "2026-12-30, 3 bulletins. United States from 500 to "
                         "515. Canada from 30 to 33. Other Countries from 3 "
                         "to 0.</desc>"),
            std::string::npos)
      << svg.out.substr(0, 800);
  // The three totals and a line a tile.
  EXPECT_EQ(occurrences(svg.out, "<polyline "), 3u + 51 + 9);
  EXPECT_EQ(svg.out.find("Largest changes"), std::string::npos);

  const auto page = [this](const std::string& bulletin,
                           const std::string& history) {
    std::vector<std::string> argv = {BBSVIEW_BIN, "--html", "--title=Board",
                                     bulletin};
    if (!history.empty()) argv.push_back("--history=" + history);
    ProgramResult result = runProgram(dir_.path(), argv);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
  };
  const std::string plain = page("N3.BBS", "");
  const std::string withTrend = page("N3.BBS", "history.sqlite");
  const std::size_t end = plain.find("</main>");
  ASSERT_NE(end, std::string::npos);
  ASSERT_GT(withTrend.size(), plain.size());
  EXPECT_EQ(withTrend.substr(0, end), plain.substr(0, end));
  EXPECT_EQ(withTrend.substr(withTrend.size() - (plain.size() - end)),
            plain.substr(end));
  const std::string trend =
      withTrend.substr(end, withTrend.size() - plain.size());
  EXPECT_EQ(trend.rfind("<div class=\"map trend\" tabindex=\"0\">\n<svg ", 0),
            0u);
  EXPECT_NE(trend.find("From 2026-11-25 to 2027-01-04, 4 bulletins. United "
                       "States from 500 to 520. Canada from 30 to 33. Other "
                       "Countries from 3 to 5."),
            std::string::npos);
  // Against the night 30 days before the newest; Texas did not change.
  const std::string row = "<td class=\"n\">";
  EXPECT_NE(trend.find("<caption>Largest changes, 2026-12-05 to "
                       "2027-01-04</caption>\n<thead><tr><th scope=\"col\">"
                       "Place</th><th scope=\"col\">Then</th><th "
                       "scope=\"col\">Now</th><th scope=\"col\">Change</th>"
                       "</tr></thead>\n<tbody>\n"
                       "<tr><th scope=\"row\">New York</th>" +
                       row + "404</td>" + row + "420</td>" + row +
                       "up 16</td></tr>\n"
                       "<tr><th scope=\"row\">California</th>" +
                       row + "100</td>" + row + "90</td>" + row +
                       "down 10</td></tr>\n"
                       "<tr><th scope=\"row\">Ontario</th>" +
                       row + "30</td>" + row + "33</td>" + row +
                       "up 3</td></tr>\n</tbody>\n</table>\n</div>\n"),
            std::string::npos)
      << trend.substr(trend.find("<caption>Largest"));

  // A night already added counts once.
  EXPECT_NE(page("N2.BBS", "history.sqlite").find("2026-12-30, 3 bulletins."),
            std::string::npos);
  // Before the first add there is no history yet: the trend is the page's
  // own bulletin, and no file is made.
  EXPECT_NE(page("N3.BBS", "none.sqlite")
                .find("The history holds one bulletin, of 2027-01-04, so "
                      "nothing has changed yet."),
            std::string::npos);
  EXPECT_FALSE(dir_.exists("none.sqlite"));
  EXPECT_TRUE(dir_.read("history.sqlite") == before) << "the history changed";
}

// An empty history draws a picture that says so.
TEST_F(HistoryReadTest, AnEmptyHistoryDrawsAPictureThatSaysSo) {
  dir_.write("history.sqlite", "");
  ProgramResult svg = show("--svg", "history.sqlite");
  ASSERT_EQ(svg.status, 0) << svg.err;
  EXPECT_NE(svg.out.find("The history holds no bulletin yet."),
            std::string::npos);
  EXPECT_EQ(svg.out.substr(svg.out.size() - 12), "</g>\n</svg>\n");
}

TEST_F(HistoryReadTest, SaysWhyAFileCannotBeReadAndLeavesIt) {
  bulletinAt("OLD.BBS", kFirstNight);
  const struct {
    const char* name;
    std::function<void(HistoryReadTest&, const std::string&)> make;
    const char* reason;
  } kReadFailures[] = {
      {"missing", [](HistoryReadTest&, const std::string&) {},
       "unable to open database file"},
      {"random bytes",
       [](HistoryReadTest& t, const std::string& name) {
         t.dir_.write(name, randomBytes());
       },
       "file is not a database"},
      {"a newer schema",
       [](HistoryReadTest& t, const std::string& name) {
         ASSERT_EQ(t.add({"OLD.BBS"}, name).status, 0);
         change(t.dir_ / name, "PRAGMA user_version = 2");
       },
       "schema version 2 is newer than this bbsview's 1"},
      {"another program's database",
       [](HistoryReadTest& t, const std::string& name) {
         change(t.dir_ / name, "CREATE TABLE mail(body TEXT)");
       },
       "not a history: it holds other tables"},
      {"a count beyond an int",
       [](HistoryReadTest& t, const std::string& name) {
         ASSERT_EQ(t.add({"OLD.BBS"}, name).status, 0);
         change(t.dir_ / name,
                "UPDATE region_count SET count = 5000000000 "
                "WHERE label = 'NY'");
       },
       "not a history: a count of 5000000000"},
  };
  // A page with the trend says so too, and shows nothing; only a history not
  // made yet is an empty one there (see the test above).
  const auto reads = [](const std::string& name, bool missing) {
    std::vector<std::vector<std::string>> ways;
    for (const char* format : {"--csv", "--json", "--svg"}) {
      ways.push_back({BBSVIEW_BIN, "--history=" + name, format});
    }
    if (!missing) {
      ways.push_back({BBSVIEW_BIN, "--html", "--history=" + name, "OLD.BBS"});
    }
    return ways;
  };
  int number = 0;
  for (const auto& c : kReadFailures) {
    const std::string name = "h" + std::to_string(++number) + ".sqlite";
    c.make(*this, name);
    const bool existed = dir_.exists(name);
    const std::string before = existed ? dir_.read(name) : "";
    for (const std::vector<std::string>& way :
         reads(name, std::string(c.name) == "missing")) {
      const std::string asked = c.name + (" " + way.at(2));
      ProgramResult result = runProgram(dir_.path(), way);
      EXPECT_EQ(result.status, 1) << asked;
      EXPECT_EQ(result.out, "") << asked;
      EXPECT_EQ(result.err, "bbsview: " + name + ": " + c.reason + "\n")
          << asked;
    }
    EXPECT_EQ(dir_.exists(name), existed) << c.name;
    if (existed) {
      EXPECT_TRUE(dir_.read(name) == before) << c.name;
    }
    EXPECT_FALSE(dir_.exists(name + "-journal")) << c.name;
  }
}

}  // namespace
