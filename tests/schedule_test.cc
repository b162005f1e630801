// The runs as examples/ gives them: the systemd units verify, the service's
// filter lets every call of a run through, and the crontab line, run as cron
// would, writes the bulletin of a sample board. systemd itself runs the
// units in a guest, where the path unit starts a run when the user file is
// written: tests/guest/, ctest --preset units.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/program_finder.h"
#include "tests/support/syscall_trace.h"
#include "tests/support/systemd_units.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kExamples = std::string(ORVALMERE_SOURCE_DIR) + "/examples";
// Where the examples put the board and the program.
constexpr char kBoardDirectory[] = "/srv/bbs";
constexpr char kInstalledProgram[] = "/usr/bin/orvalmere";
constexpr char kInstalledViewer[] = "/usr/bin/bbsview";

std::string readExample(const std::string& name) {
  return readWhole(kExamples + "/" + name);
}

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from,
                     const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The example's board and programs swapped for a scratch board and the
// built programs.
std::string onScratchBoard(const std::string& text, const TempDir& board) {
  return replaced(replaced(replaced(text, kBoardDirectory, board.path()),
                           kInstalledProgram, ORVALMERE_BIN),
                  kInstalledViewer, BBSVIEW_BIN);
}

// The value of `key=` in a unit, "" when it is not set.
std::string unitValue(const std::string& unit, const std::string& key) {
  std::istringstream lines(unit);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

}  // namespace

TEST(ScheduleTest, CrontabLineWritesTheBulletin) {
  std::istringstream lines(readExample("crontab"));
  std::string entry;
  while (std::getline(lines, entry) && (entry.empty() || entry[0] == '#')) {
  }
  // Five time fields, then the command cron gives to the shell.
  std::istringstream fields(entry);
  std::string field;
  for (int i = 0; i < 5; ++i) fields >> field;
  std::string command;
  std::getline(fields, command);

  TempDir board;
  makeBoard(board, kExactNames, 100);
  ProgramResult run = runShell("/", onScratchBoard(command, board));
  ASSERT_EQ(run.status, 0) << command << "\n" << run.out << run.err;
  // Cron mails what a run prints: nothing, when it went well.
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(board.read(bulletinPath(kExactNames)).size(), 3207u);
}

// The drop-ins README shows for a unit: each indented block that starts
// with `section` ("[Service]", "[Path]"), without its indent.
std::vector<std::string> readmeDropIns(const std::string& section) {
  std::istringstream lines(
      readWhole(std::string(ORVALMERE_SOURCE_DIR) + "/README.md"));
  std::vector<std::string> dropIns;
  std::string line;
  bool inBlock = false;
  while (std::getline(lines, line)) {
    if (line == "    " + section) {
      dropIns.emplace_back();
      inBlock = true;
    } else if (line.rfind("    ", 0) != 0) {
      inBlock = false;
    }
    if (inBlock) dropIns.back() += line.substr(4) + "\n";
  }
  return dropIns;
}

TEST(ScheduleTest, SystemdUnitsVerify) {
  const std::string service = readExample("orvalmere@.service");
  // Never as root: a user made for the run until a drop-in names the
  // board's; in the instance's directory, writing there alone.
  EXPECT_EQ(unitValue(service, "User"), "");
  EXPECT_EQ(unitValue(service, "DynamicUser"), "yes");
  EXPECT_EQ(unitValue(service, "WorkingDirectory"), "%f");
  EXPECT_EQ(unitValue(service, "ReadWritePaths"), "%f");
  EXPECT_EQ(unitValue(service, "ProtectSystem"), "strict");
  EXPECT_EQ(unitValue(service, "ExecStart"), kInstalledProgram);
  EXPECT_NE(unitValue(service, "TimeoutStartSec"), "");

  // The runs after every call are held apart by the service's wait: a path
  // unit that hits a trigger limit stops watching, and a write is lost.
  const std::string path = readExample("orvalmere@.path");
  EXPECT_EQ(unitValue(service, "ExecStartPre").rfind("/bin/sleep ", 0), 0u);
  EXPECT_EQ(unitValue(path, "TriggerLimitBurst"), "");
  EXPECT_EQ(unitValue(path, "TriggerLimitIntervalSec"), "");

  std::vector<std::string> dropIns = readmeDropIns("[Service]");
  ASSERT_GE(dropIns.size(), 4u);
  // Each drop-in names the board's user, but the history's, whose lines go
  // at the end of the board's drop-in. Alone, it runs as the run's own user.
  std::string publishing;
  std::string history;
  for (const std::string& dropIn : dropIns) {
    if (!unitValue(dropIn, "StateDirectory").empty()) {
      history = dropIn;
      EXPECT_EQ(unitValue(dropIn, "User"), "") << dropIn;
      continue;
    }
    if (!unitValue(dropIn, "ExecStartPost").empty()) publishing = dropIn;
    EXPECT_NE(unitValue(dropIn, "User"), "") << dropIn;
    EXPECT_NE(unitValue(dropIn, "User"), "root") << dropIn;
  }
  ASSERT_NE(publishing, "");
  ASSERT_NE(history, "");
  dropIns.push_back(publishing + history);

  const std::string analyze = findProgram("systemd-analyze");
  if (analyze.empty()) GTEST_SKIP() << "systemd-analyze is not installed";
  TempDir board;
  ProgramResult escaped =
      runShell("/", "systemd-escape --path " + shellQuote(board.path()));
  ASSERT_EQ(escaped.status, 0);
  const std::string instance =
      "./orvalmere@" + escaped.out.substr(0, escaped.out.find('\n'));
  // The service as each drop-in makes it: its settings added at the end.
  for (const std::string& dropIn : dropIns) {
    SCOPED_TRACE(dropIn);
    TempDir units;
    units.write("orvalmere@.service",
                onScratchBoard(service + "\n" + dropIn, board));
    units.write("orvalmere@.timer", readExample("orvalmere@.timer"));
    units.write("orvalmere@.path", onScratchBoard(path, board));
    expectInstanceVerifiesAndIsSafe(analyze, units.path(), instance);
  }
  // The path unit as each of its drop-ins makes it.
  const std::vector<std::string> pathDropIns = readmeDropIns("[Path]");
  ASSERT_GE(pathDropIns.size(), 1u);
  for (const std::string& dropIn : pathDropIns) {
    SCOPED_TRACE(dropIn);
    TempDir units;
    units.write("orvalmere@.service", onScratchBoard(service, board));
    units.write("orvalmere@.timer", readExample("orvalmere@.timer"));
    units.write("orvalmere@.path", onScratchBoard(path + "\n" + dropIn, board));
    expectInstanceVerifiesAndIsSafe(analyze, units.path(), instance);
  }
}

namespace {

// The calls a group of systemd's syscall-filter holds, its own groups
// opened up.
std::set<std::string> filterGroup(const std::string& analyze,
                                  const std::string& group) {
  std::set<std::string> calls;
  ProgramResult listed = runProgram("/", {analyze, "syscall-filter", group});
  std::istringstream lines(listed.out);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] == '#') continue;
    const std::string name = line.substr(start);
    if (name == group) continue;
    if (name[0] == '@') {
      std::set<std::string> inner = filterGroup(analyze, name);
      calls.insert(inner.begin(), inner.end());
    } else {
      calls.insert(name);
    }
  }
  return calls;
}

// What the unit's SystemCallFilter= lines let through, in systemd's order:
// the first names what is allowed; each later one adds to it, or with ~
// takes away.
std::set<std::string> allowedCalls(const std::string& analyze,
                                   const std::string& unit) {
  std::set<std::string> allowed;
  std::istringstream lines(unit);
  std::string line;
  const std::string key = "SystemCallFilter=";
  while (std::getline(lines, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    const bool deny = !value.empty() && value[0] == '~';
    if (deny) value.erase(0, 1);
    std::istringstream names(value);
    std::string name;
    while (names >> name) {
      const std::set<std::string> calls = name[0] == '@'
                                              ? filterGroup(analyze, name)
                                              : std::set<std::string>{name};
      for (const std::string& call : calls) {
        if (deny) {
          allowed.erase(call);
        } else {
          allowed.insert(call);
        }
      }
    }
  }
  return allowed;
}

// The names of the calls in an strace log.
std::set<std::string> tracedCalls(const std::string& log) {
  std::set<std::string> calls;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t name = line.find_first_not_of("0123456789 ");
    const std::size_t open = line.find('(', name);
    if (name == std::string::npos || open == std::string::npos) continue;
    const std::string call = line.substr(name, open - name);
    if (call.find_first_of(" <-+") == std::string::npos) calls.insert(call);
  }
  return calls;
}

}  // namespace

namespace {

// Why the service's call filter cannot be checked against a traced program
// here, or "".
std::string whyCallsCannotBeTraced(const std::string& analyze) {
  if (analyze.empty()) return "systemd-analyze is not installed";
  if (std::string why = straceUnusable(); !why.empty()) return why;
  if (ORVALMERE_SANITIZED)
    return "a sanitizer's runtime makes calls of its own";
  return "";
}

}  // namespace

// The service's system-call filter lets through every call a run makes:
// one that writes a new bulletin, one that replaces it (keeping its owner),
// one that counts in threads, and one that fails and says why. A call left
// out would fail the nightly run only under systemd.
TEST(ScheduleTest, ServiceFilterLetsEveryCallOfARunThrough) {
  const std::string analyze = findProgram("systemd-analyze");
  if (const std::string why = whyCallsCannotBeTraced(analyze); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::set<std::string> allowed =
      allowedCalls(analyze, readExample("orvalmere@.service"));
  ASSERT_GT(allowed.count("openat"), 0u);

  TempDir board;
  makeBoard(board, kExactNames, 100);
  const TempDir logs;
  std::set<std::string> made;
  const auto traceRun = [&](const std::string& name, int status) {
    const std::string log = logs / name;
    ProgramResult run = runTraced(board.path(), log, {"-qq"});
    EXPECT_EQ(run.status, status) << name << "\n" << run.out << run.err;
    const std::set<std::string> calls = tracedCalls(readWhole(log));
    EXPECT_GT(calls.count("execve"), 0u) << name;
    made.insert(calls.begin(), calls.end());
  };
  const std::string users =
      std::string(kExactNames.userDirectory) + "/" + kExactNames.userFile;
  const std::string bulletin = std::string(kExactNames.bulletinDirectory) +
                               "/" + kExactNames.bulletinFile;
  ASSERT_EQ(unlink((board / bulletin).c_str()), 0);
  traceRun("new", 0);
  traceRun("replacing", 0);
  // Enough records for threads, a third each in the United States, Canada
  // and elsewhere, so that every total fits.
  std::vector<std::string> codes;
  for (int i = 0; i < 29997; ++i) codes.push_back(i % 3 ? "999" : "212");
  for (int i = 1; i < 29997; i += 3) codes[i] = "416";
  board.write(users, userRecords(codes));
  traceRun("threads", 0);
  EXPECT_GT(made.count("clone3") + made.count("clone"), 0u);
  ASSERT_EQ(unlink((board / users).c_str()), 0);
  traceRun("failed", 1);

  for (const std::string& call : made) {
    EXPECT_GT(allowed.count(call), 0u) << call << " is filtered out";
  }
}

// The history's ExecStartPost= line runs in the same sandbox: the filter
// lets through every call of an add that makes the history, one that finds
// the bulletin there already, and one that fails on a file that is not a
// database.
TEST(ScheduleTest, ServiceFilterLetsEveryCallOfAnAddThrough) {
  const std::string analyze = findProgram("systemd-analyze");
  if (const std::string why = whyCallsCannotBeTraced(analyze); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const std::set<std::string> allowed =
      allowedCalls(analyze, readExample("orvalmere@.service"));
  TempDir board;
  makeBoard(board, kExactNames, 100);
  ASSERT_EQ(runProgram(board.path(), {ORVALMERE_BIN}).status, 0);
  const std::string bulletin =
      board / (std::string(kExactNames.bulletinDirectory) + "/" +
               kExactNames.bulletinFile);
  const TempDir state;
  board.write("foreign.sqlite", std::string(4096, '\x5a'));
  const struct {
    const char* name;
    std::string history;
    int status;
  } adds[] = {
      {"new", state / "history.sqlite", 0},
      {"again", state / "history.sqlite", 0},
      {"foreign", board / "foreign.sqlite", 1},
  };
  std::set<std::string> made;
  for (const auto& add : adds) {
    const std::string log = state / (std::string(add.name) + ".log");
    ProgramResult run = runProgram(
        board.path(), {straceBinary(), "-f", "-o", log, BBSVIEW_BIN,
                       "--history=" + add.history, "--add", bulletin});
    EXPECT_EQ(run.status, add.status) << add.name << "\n" << run.out << run.err;
    const std::set<std::string> calls = tracedCalls(readWhole(log));
    EXPECT_GT(calls.count("execve"), 0u) << add.name;
    made.insert(calls.begin(), calls.end());
  }
  for (const std::string& call : made) {
    EXPECT_GT(allowed.count(call), 0u) << call << " is filtered out";
  }
}
