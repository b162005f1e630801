// The fault sweep: every file-system call of a successful run on a sample
// board is made to fail in turn, with each of several errors. Each run must
// either write the same bulletin as the successful run and end with status
// 0, or end with status 1 and exactly one report whose message is the one
// the error table gives, one line on standard error in the host's words for
// the error, and every file as it was: the configuration and
// the user file unchanged, the earlier bulletin unchanged, nothing new.
//
// Two ways in: in-process through the fake disk (FaultyDisk over the real
// one), and on the built program with strace failing the K-th call of one
// system call. The strace sweep fails a single occurrence (`when=K`), never
// a run of them: the report is written to standard output after the failed
// call, so it is never the call that fails, and the calls swept are those on
// the board's files only (descriptors 1 and 2 are not the board's).
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/console.h"
#include "platform/posix_disk.h"
#include "run/report.h"
#include "run/run.h"
#include "tests/support/board.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/process_runner.h"
#include "tests/support/reports.h"
#include "tests/support/syscall_trace.h"
#include "tests/support/temp_dir.h"

namespace {

// The error table, as the operator sees it.
struct InjectedError {
  int err;
  const char* name;
  const char* message;
};

constexpr InjectedError kErrors[] = {
    {EIO, "EIO", "Device I/O error"},
    {ENOSPC, "ENOSPC", "Disk full"},
    {EACCES, "EACCES", "Path/File access error"},
    {EROFS, "EROFS", "Permission denied"},
    {EAGAIN, "EAGAIN", "Permission denied"},
};

enum class Way { kInProcess, kStrace };

struct SweepCase {
  Way way;
  const BoardLayout* layout;
  InjectedError error;
};

std::string caseName(const ::testing::TestParamInfo<SweepCase>& info) {
  return std::string(info.param.way == Way::kInProcess ? "InProcess_"
                                                       : "Strace_") +
         info.param.layout->name + "_" + info.param.error.name;
}

void PrintTo(const SweepCase& c, std::ostream* out) {
  *out << (c.way == Way::kInProcess ? "in-process " : "strace ")
       << c.layout->name << " " << c.error.name;
}

std::vector<SweepCase> allCases() {
  std::vector<SweepCase> cases;
  for (Way way : {Way::kInProcess, Way::kStrace}) {
    for (const BoardLayout* layout : {&kExactNames, &kOtherCase}) {
      for (const InjectedError& error : kErrors) {
        cases.push_back({way, layout, error});
      }
    }
  }
  return cases;
}

// Whether `out` is exactly one report line, and its message.
bool isOneReport(const std::string& out, std::string* message) {
  const std::string kWhere = kReportWhere;
  const std::size_t where = out.find(kWhere);
  if (out.compare(0, 2, "\r\n") != 0 || where == std::string::npos) {
    return false;
  }
  *message = out.substr(2, where - 2);
  const std::string address = out.substr(where + kWhere.size());
  if (address.size() != 11 || address.compare(9, 2, "\r\n") != 0) {
    return false;
  }
  for (int i = 0; i < 9; ++i) {
    const char c = address[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (i == 4 ? c != ':' : !hex) return false;
  }
  return message->find_first_of("\r\n") == std::string::npos;
}

// How one run ended.
struct Outcome {
  int status = -1;
  int reports = 0;
  std::string message;  // of the one report, if exactly one
  std::string problem;  // anything else wrong with the output
  std::string lines;    // in process: the report's two lines, if one
};

// A fault to inject: in-process, the call number (0 for none); on the
// program, a system call and its occurrence.
struct Fault {
  int callNumber = 0;
  std::string syscall;
  int occurrence = 0;
};

class FaultSweepTest : public ::testing::TestWithParam<SweepCase> {
 protected:
  void SetUp() override {
    if (GetParam().way == Way::kStrace) {
      const std::string why = straceUnusable();
      if (!why.empty()) GTEST_SKIP() << why;
    }
  }

  const BoardLayout& layout() const { return *GetParam().layout; }

  // A run, or with `dryRun` a dry run, through the faulty disk.
  Outcome runInProcess(const TempDir& dir, const Fault& fault,
                       std::vector<FaultyDisk::Call>* calls,
                       bool dryRun = false) {
    InDirectory here(dir.path());
    PosixDisk posix;
    FaultyDisk disk(posix);
    if (fault.callNumber > 0) {
      disk.failCallNumber(fault.callNumber, GetParam().error.err);
    }
    Console console;
    RecordedReports reports;
    Outcome outcome;
    std::string out;
    outcome.status =
        dryRun ? checkOrvalmere(disk, reports, AreaCodeChoice::kListed, "",
                                false, &out)
               : runOrvalmere(disk, console, reports);
    outcome.reports = static_cast<int>(reports.failures.size());
    if (outcome.reports == 1) {
      outcome.message = reports.messages()[0];
      outcome.lines = failureReportText(reports.failures[0]) +
                      failureDetailText(reports.failures[0]);
    }
    if (dryRun && (outcome.status == 0) == out.empty()) {
      outcome.problem = "standard output: " + out;
    }
    if (calls) *calls = disk.calls();
    return outcome;
  }

  Outcome runStrace(const TempDir& dir, const Fault& fault, std::string* log) {
    TempDir scratch;
    const std::string logPath = scratch / "trace";
    std::vector<std::string> options;
    if (!fault.syscall.empty()) {
      options = {"-e", "inject=" + fault.syscall +
                           ":error=" + GetParam().error.name +
                           ":when=" + std::to_string(fault.occurrence)};
    }
    ProgramResult result = runTraced(dir.path(), logPath, options);
    *log = readWhole(logPath);
    Outcome outcome;
    outcome.status = result.status;
    if (result.out.empty()) {
      outcome.reports = 0;
    } else if (isOneReport(result.out, &outcome.message)) {
      outcome.reports = 1;
    } else {
      outcome.reports = -1;
      outcome.problem = "standard output: " + result.out;
    }
    // After a report, the host's words for the error injected, in one line:
    // at its end, or before what decides them.
    const std::string words = std::strerror(GetParam().error.err);
    const bool explained =
        result.err.rfind("orvalmere: ", 0) == 0 &&
        result.err.find('\n') == result.err.size() - 1 &&
        (result.err.find(": " + words + "\n") != std::string::npos ||
         result.err.find(": " + words + ": ") != std::string::npos);
    if (outcome.reports == 1 ? !explained : !result.err.empty()) {
      outcome.problem += " standard error: " + result.err;
    }
    return outcome;
  }

  Outcome run(const TempDir& dir, const Fault& fault) {
    if (GetParam().way == Way::kInProcess) {
      return runInProcess(dir, fault, nullptr);
    }
    std::string log;
    Outcome outcome = runStrace(dir, fault, &log);
    // The injection hit the call it names, and no other.
    int injected = 0;
    for (const TracedCall& call : parseTrace(log)) {
      if (!call.injected) continue;
      ++injected;
      if (call.name != fault.syscall || call.occurrence != fault.occurrence ||
          !call.onBoard) {
        outcome.problem += " injected into: " + call.line;
      }
    }
    if (injected != 1)
      outcome.problem += " injections: " + std::to_string(injected);
    return outcome;
  }

  // Checks the promise for one faulty run; `mustFail` when the failed call
  // is one whose failure cannot leave a sound bulletin.
  void expectPromiseKept(const Fault& fault, const std::string& what,
                         bool mustFail) {
    TempDir dir;
    makeBoard(dir, layout());
    const Snapshot before = Snapshot::of(dir.path());
    const Outcome outcome = run(dir, fault);
    const Snapshot after = Snapshot::of(dir.path());
    SCOPED_TRACE(what);
    EXPECT_EQ(outcome.problem, "");
    if (outcome.status == 0) {
      EXPECT_FALSE(mustFail) << "the failure was not reported";
      EXPECT_EQ(outcome.reports, 0);
      EXPECT_TRUE(after == successful_) << successful_.differences(after);
    } else {
      EXPECT_EQ(outcome.status, 1);
      EXPECT_EQ(outcome.reports, 1);
      EXPECT_EQ(outcome.message, GetParam().error.message);
      EXPECT_TRUE(after == before) << before.differences(after);
    }
  }

  // Runs without a fault and notes what a successful run leaves.
  void runSuccessfully(std::vector<FaultyDisk::Call>* calls, std::string* log) {
    TempDir dir;
    makeBoard(dir, layout());
    const Snapshot before = Snapshot::of(dir.path());
    const Outcome outcome = GetParam().way == Way::kInProcess
                                ? runInProcess(dir, Fault{}, calls)
                                : runStrace(dir, Fault{}, log);
    ASSERT_EQ(outcome.status, 0) << outcome.message << outcome.problem;
    const std::string bulletin = dir.read(bulletinPath(layout()));
    ASSERT_EQ(bulletin.size(), 3207u);
    successful_ = before.with(bulletinPath(layout()), bulletin);
    ASSERT_TRUE(Snapshot::of(dir.path()) == successful_)
        << successful_.differences(Snapshot::of(dir.path()));
  }

  Snapshot successful_;
};

}  // namespace

TEST_P(FaultSweepTest, EveryFailedCallKeepsThePromise) {
  if (GetParam().way == Way::kInProcess) {
    std::vector<FaultyDisk::Call> calls;
    ASSERT_NO_FATAL_FAILURE(runSuccessfully(&calls, nullptr));
    ASSERT_GT(calls.size(), 10u);
    // The bytes written, the sync that makes them durable before the
    // rename, and the rename itself can never fail unnoticed.
    std::size_t rename = calls.size();
    for (std::size_t i = 0; i < calls.size(); ++i) {
      if (calls[i] == FaultyDisk::Call::kRenameAt) rename = i;
    }
    ASSERT_LT(rename, calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const FaultyDisk::Call call = calls[i];
      const bool mustFail = call == FaultyDisk::Call::kWrite || i == rename ||
                            (call == FaultyDisk::Call::kSync && i < rename);
      Fault fault;
      fault.callNumber = static_cast<int>(i) + 1;
      expectPromiseKept(
          fault,
          "call " + std::to_string(i + 1) + " (" + FaultyDisk::name(call) + ")",
          mustFail);
    }
    return;
  }

  std::string log;
  ASSERT_NO_FATAL_FAILURE(runSuccessfully(nullptr, &log));
  const std::vector<TracedCall> calls = boardCalls(log);
  ASSERT_GT(calls.size(), 10u) << log;
  std::size_t rename = calls.size();
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].name.rfind("rename", 0) == 0) rename = i;
  }
  ASSERT_LT(rename, calls.size()) << log;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const TracedCall& call = calls[i];
    const bool mustFail = call.name == "write" || i == rename ||
                          (call.name == "fsync" && i < rename);
    Fault fault;
    fault.syscall = call.name;
    fault.occurrence = call.occurrence;
    const std::string what =
        call.name + " #" + std::to_string(call.occurrence) + ": " + call.line;
    expectPromiseKept(fault, what, mustFail);
  }
}

// The dry run, swept in the same way: whichever call fails, every file stays
// as it was, and so does a dry run that succeeds. Up to the new bulletin it
// makes the run's own calls, so each failure there is the run's, line for
// line. In place of making the new file it asks whether it may, and that
// call's failure is reported as the making's would be.
// The calls are matched in process only.
class DryRunSweepTest : public FaultSweepTest {};

TEST_P(DryRunSweepTest, TouchesNothingAndFailsAsARunWould) {
  std::vector<FaultyDisk::Call> runCalls;
  ASSERT_NO_FATAL_FAILURE(runSuccessfully(&runCalls, nullptr));
  std::vector<FaultyDisk::Call> checkCalls;
  {
    TempDir dir;
    makeBoard(dir, layout());
    const Snapshot before = Snapshot::of(dir.path());
    const Outcome outcome = runInProcess(dir, Fault{}, &checkCalls, true);
    ASSERT_EQ(outcome.status, 0) << outcome.problem;
    ASSERT_TRUE(Snapshot::of(dir.path()) == before)
        << before.differences(Snapshot::of(dir.path()));
  }
  const std::size_t shared = std::mismatch(checkCalls.begin(), checkCalls.end(),
                                           runCalls.begin(), runCalls.end())
                                 .first -
                             checkCalls.begin();
  ASSERT_LT(shared, checkCalls.size());
  ASSERT_LT(shared, runCalls.size());
  EXPECT_EQ(checkCalls[shared], FaultyDisk::Call::kMayWrite);
  EXPECT_EQ(runCalls[shared], FaultyDisk::Call::kOpenAt);
  for (std::size_t i = 0; i < checkCalls.size(); ++i) {
    Fault fault;
    fault.callNumber = static_cast<int>(i) + 1;
    SCOPED_TRACE("call " + std::to_string(i + 1) + " (" +
                 FaultyDisk::name(checkCalls[i]) + ")");
    TempDir dir;
    makeBoard(dir, layout());
    const Snapshot before = Snapshot::of(dir.path());
    const Outcome check = runInProcess(dir, fault, nullptr, true);
    EXPECT_TRUE(Snapshot::of(dir.path()) == before)
        << before.differences(Snapshot::of(dir.path()));
    EXPECT_EQ(check.problem, "");
    if (check.status != 0) {
      EXPECT_EQ(check.status, 1);
      EXPECT_EQ(check.reports, 1);
      EXPECT_EQ(check.message, GetParam().error.message);
    }
    if (i > shared) continue;
    TempDir runDir;
    makeBoard(runDir, layout());
    const Outcome run = runInProcess(runDir, fault, nullptr);
    EXPECT_EQ(check.status, run.status);
    EXPECT_EQ(check.lines, run.lines);
  }
}

INSTANTIATE_TEST_SUITE_P(Sweep, FaultSweepTest, ::testing::ValuesIn(allCases()),
                         caseName);

std::vector<SweepCase> inProcessCases() {
  std::vector<SweepCase> cases;
  for (const SweepCase& c : allCases()) {
    if (c.way == Way::kInProcess) cases.push_back(c);
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sweep, DryRunSweepTest,
                         ::testing::ValuesIn(inProcessCases()), caseName);
