// Tests the driver on a real board: the order in which it uses the three
// files, and what a failure at each step leaves on the console and disk.
#include "run/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "failure/failure.h"
#include "platform/posix_disk.h"
#include "run/report.h"
#include "tally/user_file.h"
#include "tests/support/board.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/path_log.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"

namespace {

using Call = FaultyDisk::Call;

struct DriverRun {
  int status = -1;
  std::vector<FailureCode> reports;
  std::vector<RunFailure> failures;
  std::vector<PathLog::Entry> files;
  std::vector<Call> calls;
  std::vector<std::string> opened;
  std::size_t mostOpen = 0;
  Screen screen;
};

// Runs the driver in `dir` through the fake disk. Call number `failNumber`,
// counting all calls, fails with `err`. A `directory` is given to the run
// as -C gives it, taken from `dir`.
DriverRun runDriver(const std::string& dir, int failNumber = 0, int err = 0,
                    const std::string& directory = "") {
  InDirectory here(dir);
  PosixDisk posix;
  PathLog paths(posix);
  FaultyDisk disk(paths);
  if (failNumber > 0) disk.failCallNumber(failNumber, err);
  Console console;
  RecordedReports reports;
  DriverRun run;
  run.status =
      runOrvalmere(disk, console, reports, AreaCodeChoice::kListed, directory);
  run.reports = reports.codes();
  run.failures = reports.failures;
  run.files = paths.entries();
  run.calls = disk.calls();
  run.opened = paths.opened();
  run.mostOpen = paths.mostOpen();
  run.screen = console.screen();
  return run;
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The log positions of the calls of a kind on a path with that end.
std::vector<std::size_t> positionsOf(const std::vector<PathLog::Entry>& files,
                                     Call call, const std::string& end) {
  std::vector<std::size_t> positions;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].call == call && endsWith(files[i].path, end)) {
      positions.push_back(i);
    }
  }
  return positions;
}

constexpr char kConfigName[] = "VORMAK.CFG";
constexpr char kUserName[] = "BBS/USERS.DAT";
constexpr char kTemporaryEnd[] = ".tmp";

// The call to fail with `err`: the `occurrence`-th of its kind on a path
// with that end.
struct Fault {
  Call call;
  const char* pathEnd;
  int occurrence;  // 0 for none
  int err;
};

constexpr Fault kNoFault = {Call::kOpenAt, "", 0, 0};

Fault fail(Call call, const char* pathEnd, int occurrence, int err) {
  return Fault{call, pathEnd, occurrence, err};
}

// The account number field as shown before any number.
const std::string kBlank(9, ' ');

// A count as the account number field shows it.
std::string shown(int n) {
  std::string text = " " + std::to_string(n) + " ";
  return text + std::string(9 - text.size(), ' ');
}

struct StepCase {
  const char* name;
  bool config;  // VORMAK.CFG present
  int records;  // of area code 212
  Fault fault;
  Refusal report;        // none for exit status 0
  int activeStep;        // 0 when no steps are shown
  std::string number;    // row 3, columns 25 to 33
  int cursorRow;         // at column 1
  bool bulletinWritten;  // else every file is as it was
};

void makeCaseBoard(const TempDir& board, const StepCase& c) {
  makeBoard(board, kExactNames, 0);
  // All in one state, so that 10000 overflows its field.
  board.write(
      std::string(kExactNames.userDirectory) + "/" + kExactNames.userFile,
      userRecords(std::vector<std::string>(c.records, "212")));
  if (!c.config) std::remove((board / kConfigName).c_str());
}

// The number of the call that the case's fault names, found by a clean run
// on a board of its own. It is 0 when the case has no fault.
void findCallToFail(const StepCase& c, int* failNumber) {
  *failNumber = 0;
  const Fault& fault = c.fault;
  if (fault.occurrence == 0) return;
  TempDir clean;
  makeCaseBoard(clean, c);
  const DriverRun cleanRun = runDriver(clean.path());
  ASSERT_EQ(cleanRun.status, 0);
  // The log holds every call, so its positions are the call numbers.
  ASSERT_EQ(cleanRun.files.size(), cleanRun.calls.size());
  const auto positions = positionsOf(cleanRun.files, fault.call, fault.pathEnd);
  ASSERT_GE(positions.size(), static_cast<std::size_t>(fault.occurrence));
  *failNumber = static_cast<int>(positions[fault.occurrence - 1]) + 1;
}

void expectOutcome(const DriverRun& run, const StepCase& c) {
  EXPECT_EQ(run.status, c.report ? 1 : 0);
  std::vector<FailureCode> reports;
  if (c.report) reports.push_back(c.report->kind());
  EXPECT_EQ(run.reports, reports);
}

// Rows 3 and 4: the two steps, the active one in red.
void expectSteps(const Screen& screen, int activeStep) {
  if (activeStep == 0) {
    EXPECT_EQ(screen.text(3), std::string(80, ' '));
    EXPECT_EQ(screen.text(4), std::string(80, ' '));
    return;
  }
  EXPECT_EQ(screen.text(3, 1, 24), "\xfe Reading Account Number");
  EXPECT_EQ(screen.text(4), "\xfe Generating Bulletin" + std::string(59, ' '));
  EXPECT_EQ(screen.cell(3, 1).foreground, activeStep == 1 ? 12 : 15);
  EXPECT_EQ(screen.cell(4, 1).foreground, activeStep == 2 ? 12 : 15);
  EXPECT_EQ(screen.cell(3, 1).background, 0);
  EXPECT_EQ(screen.cell(4, 1).background, 0);
}

void expectScreen(const Screen& screen, const StepCase& c) {
  EXPECT_EQ(screen.text(1, 1, 28), " Orvalmere v1.5  by Dorvane ");
  EXPECT_EQ(screen.text(2), std::string(80, ' '));
  expectSteps(screen, c.activeStep);
  EXPECT_EQ(screen.text(3, 25), c.number + std::string(47, ' '));
  if (c.number != kBlank) {
    EXPECT_EQ(screen.cell(3, 26).foreground, 11);
  }
  EXPECT_EQ(screen.text(5), std::string(80, ' '));
  EXPECT_EQ(screen.cursorRow(), c.cursorRow);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

// The board after the run, as it was or with the bulletin added.
void expectFiles(const TempDir& dir, const Snapshot& before,
                 const DriverRun& run, const StepCase& c) {
  const Snapshot after = Snapshot::of(dir.path());
  if (c.bulletinWritten) {
    const std::string bulletin = dir.read(bulletinPath(kExactNames));
    EXPECT_EQ(bulletin.size(), 3207u);
    const Snapshot expected = before.with(bulletinPath(kExactNames), bulletin);
    EXPECT_TRUE(after == expected) << expected.differences(after);
  } else {
    EXPECT_TRUE(after == before) << before.differences(after);
  }
  // Without a configuration no file is opened at all.
  if (!c.config) {
    EXPECT_EQ(run.opened, std::vector<std::string>{});
  }
}

}  // namespace

TEST(RunTest, UsesOneFileAtATimeInTheirOrder) {
  TempDir dir;
  makeBoard(dir, kExactNames);
  const DriverRun run = runDriver(dir.path());
  ASSERT_EQ(run.status, 0);
  const auto& files = run.files;
  auto first = [&](Call call, const char* end) {
    const auto positions = positionsOf(files, call, end);
    return positions.empty() ? files.size() : positions.front();
  };
  auto last = [&](Call call, const char* end) {
    const auto positions = positionsOf(files, call, end);
    return positions.empty() ? files.size() : positions.back();
  };

  const std::size_t configOpen = first(Call::kOpenAt, kConfigName);
  const std::size_t configClose = last(Call::kClose, kConfigName);
  const std::size_t userOpen = first(Call::kOpenAt, kUserName);
  const std::size_t userRead = first(Call::kReadAt, kUserName);
  const std::size_t userClose = last(Call::kClose, kUserName);
  const std::size_t bulletinCreate = first(Call::kOpenAt, kTemporaryEnd);
  const std::size_t bulletinWrite = first(Call::kWrite, kTemporaryEnd);
  ASSERT_LT(bulletinWrite, files.size());
  EXPECT_LT(configOpen, configClose);
  EXPECT_LT(configClose, userOpen);
  EXPECT_LT(userOpen, userRead);
  EXPECT_LT(userRead, userClose);
  EXPECT_LT(userClose, bulletinCreate);
  EXPECT_LT(bulletinCreate, bulletinWrite);
  EXPECT_EQ(files[bulletinCreate].path.rfind("BBS/GEN/.", 0), 0u)
      << files[bulletinCreate].path;
  EXPECT_EQ(run.mostOpen, 1u);
}

// What a failure at each step leaves: the console as the run left it, the
// board's files and the exit status.
TEST(RunTest, EachStepThatFailsLeavesWhatItShould) {
  // Two read blocks: the first is whole and the second is a part.
  const int kBlock = static_cast<int>(UserFile::kBlockRecords);
  const int kTwoBlocks = kBlock + kBlock / 4;
  const StepCase kCases[] = {
      {"no configuration", false, kTwoBlocks, kNoFault,
       FailureCode::kFileNotFound, 0, kBlank, 2, false},
      {"user file refused", true, kTwoBlocks,
       fail(Call::kOpenAt, kUserName, 1, EACCES),
       FailureCode::kPathFileAccessError, 1, kBlank, 5, false},
      {"second block of the user file refused", true, kTwoBlocks,
       fail(Call::kReadAt, kUserName, 2, EIO), FailureCode::kDeviceIoError, 1,
       shown(kBlock), 4, false},
      {"a state of 10000 callers", true, 10000, kNoFault,
       FailureCode::kIllegalFunctionCall, 1, " 10000   ", 4, false},
      {"bulletin write refused", true, kTwoBlocks,
       fail(Call::kWrite, kTemporaryEnd, 1, ENOSPC), FailureCode::kDiskFull, 2,
       shown(kTwoBlocks), 5, false},
      {"success", true, kTwoBlocks, kNoFault, std::nullopt, 2,
       shown(kTwoBlocks), 5, true},
  };
  for (const StepCase& c : kCases) {
    SCOPED_TRACE(c.name);
    int failNumber = 0;
    findCallToFail(c, &failNumber);
    if (HasFatalFailure()) return;
    TempDir dir;
    makeCaseBoard(dir, c);
    const Snapshot before = Snapshot::of(dir.path());
    const DriverRun run = runDriver(dir.path(), failNumber, c.fault.err);
    expectOutcome(run, c);
    expectScreen(run.screen, c);
    expectFiles(dir, before, run, c);
  }
}

// A directory given as -C gives it is entered before any file is opened.
// The run then takes every name from there, call for call as a run started
// there, and writes the same bulletin.
TEST(RunTest, RunsInTheDirectoryGivenAsIfStartedThere) {
  TempDir started;
  makeBoard(started, kExactNames);
  const DriverRun there = runDriver(started.path());
  ASSERT_EQ(there.status, 0);
  for (const std::string from : {"elsewhere", "/"}) {
    TempDir dir;
    makeBoard(dir, kExactNames);
    dir.makeDirectory("elsewhere");
    const std::string directory = from == "/" ? dir.path() : "..";
    SCOPED_TRACE("-C " + directory);
    const DriverRun run = runDriver(dir / from, 0, 0, directory);
    ASSERT_EQ(run.status, 0);
    ASSERT_FALSE(run.calls.empty());
    EXPECT_EQ(run.calls.front(), Call::kChangeDirectory);
    EXPECT_EQ(std::vector<Call>(run.calls.begin() + 1, run.calls.end()),
              there.calls);
    EXPECT_EQ(dir.read(bulletinPath(kExactNames)),
              started.read(bulletinPath(kExactNames)));
    EXPECT_EQ(dir.listing("elsewhere"), std::set<std::string>{});
  }
}

// The directory cannot be entered: the run stops at once with the report of
// the host's error, names the directory as given, and opens nothing. A
// missing directory is a path not found, as MS-DOS's CHDIR reports it.
TEST(RunTest, ADirectoryThatCannotBeEnteredStopsTheRunFirst) {
  const struct {
    int err;
    FailureCode code;
  } kCases[] = {
      {ENOENT, FailureCode::kPathNotFound},
      {ENOTDIR, FailureCode::kPathNotFound},
      {EACCES, FailureCode::kPathFileAccessError},
      {EIO, FailureCode::kDeviceIoError},
      {ELOOP, FailureCode::kPathNotFound},
      {ENAMETOOLONG, FailureCode::kBadFileName},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::strerror(c.err));
    TempDir dir;
    makeBoard(dir, kExactNames);
    const Snapshot before = Snapshot::of(dir.path());
    const DriverRun run = runDriver(dir.path(), 1, c.err, ".");
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.failures.size(), 1u);
    const RunFailure& failure = run.failures.front();
    EXPECT_EQ(failure.code(), c.code);
    EXPECT_EQ(failureAddress(failure.site()), "1A2B:0008");
    EXPECT_EQ(failure.detail().path, ".");
    EXPECT_EQ(failure.detail().reason, std::strerror(c.err));
    EXPECT_EQ(run.calls, std::vector<Call>{Call::kChangeDirectory});
    EXPECT_TRUE(Snapshot::of(dir.path()) == before);
  }
}
