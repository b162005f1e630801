// The fault sweep of bbsview and make-users, in-process through the faulty
// disk. Each Disk call of a successful run is made to fail in turn, with each
// error the run's own sweep uses. bbsview then ends as the successful run
// did, or says one line naming the error and ends with status 1, having
// changed no file. make-users leaves the old file or the new one, never its
// new file beside them, and says one line whenever it ends with status 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "display/view_options.h"
#include "platform/posix_disk.h"
#include "tests/support/board.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/golden_bulletin.h"
#include "tests/support/in_directory.h"
#include "tests/support/standard_streams.h"
#include "tests/support/temp_dir.h"
#include "tools/make_users.h"
#include "viewer/viewer.h"

namespace {

struct InjectedError {
  int err;
  const char* name;
};

constexpr InjectedError kErrors[] = {
    {EIO, "EIO"},     {ENOSPC, "ENOSPC"}, {EACCES, "EACCES"},
    {EROFS, "EROFS"}, {EAGAIN, "EAGAIN"},
};

// How one run of a program ended.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<FaultyDisk::Call> calls;
};

// The program's work, given its disk and its command line.
using Program = int (*)(Disk& disk, const std::vector<std::string>& args);

int bbsview(Disk& disk, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::string error;
  const auto options =
      parseViewOptions(static_cast<int>(argv.size()), argv.data(), &error);
  if (!options) throw std::runtime_error(error);
  return runBbsview(disk, *options);
}

int makeUsers(Disk& disk, const std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>("make-users")};
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return makeUsers(disk, static_cast<int>(argv.size()) - 1, argv.data());
}

// A run in `dir`, with call `number` failing with `err` (0: none).
Outcome runWithFault(Program program, const TempDir& dir,
                     const std::vector<std::string>& args,
                     const std::string& input, int number, int err) {
  InDirectory here(dir.path());
  PosixDisk posix;
  FaultyDisk disk(posix);
  if (number > 0) disk.failCallNumber(number, err);
  Outcome outcome;
  StandardStreams streams(input.empty() ? "/dev/null" : dir / input);
  outcome.status = program(disk, args);
  streams.restore();
  outcome.out = streams.out();
  outcome.err = streams.err();
  outcome.calls = disk.calls();
  return outcome;
}

// Empty when `err` is one line of `program` that names the error in the
// host's words; else what is wrong.
std::string oneLineProblem(const std::string& program, const std::string& err,
                           int error) {
  if (err.rfind(program + ": ", 0) != 0 || err.find('\n') != err.size() - 1) {
    return "not one line of " + program + ": " + err;
  }
  if (err.find(std::strerror(error)) == std::string::npos) {
    return "the error's words are missing: " + err;
  }
  return "";
}

std::string callName(const Outcome& outcome, std::size_t i) {
  return "call " + std::to_string(i + 1) + " (" +
         FaultyDisk::name(outcome.calls[i]) + ")";
}

class ToolFaultSweepTest : public ::testing::TestWithParam<InjectedError> {};

// bbsview's reads: a file by a link, standard input, a page read ahead, a
// page too long for that, the counts, and a bulletin added to a history.
TEST_P(ToolFaultSweepTest, BbsviewShowsItAllOrSaysOneLine) {
  const std::string bulletin = golden_bulletin::bytes();
  std::string longFile;
  while (longFile.size() <= 64 * 1024) longFile += bulletin;
  const struct {
    const char* what;
    std::vector<std::string> args;
    const char* input;  // standard input, in the directory; "" for none
  } kCases[] = {
      {"shown through a link", {"--text", "LINK.BBS"}, ""},
      {"shown from standard input", {"--text", "-"}, "STATES.BBS"},
      {"its page", {"--html", "STATES.BBS"}, ""},
      {"the page of a long file", {"--html", "LONG.BBS"}, ""},
      {"its counts", {"--csv", "STATES.BBS"}, ""},
      {"added to a history", {"--history=HISTORY.DB", "--add", "LINK.BBS"}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The same written time in every directory, which the counts show.
    const auto fresh = [&](TempDir& dir) {
      dir.write("STATES.BBS", bulletin);
      dir.write("LONG.BBS", longFile);
      const struct timespec written[2] = {{1700000000, 0}, {1700000000, 0}};
      for (const char* name : {"STATES.BBS", "LONG.BBS"}) {
        ASSERT_EQ(utimensat(AT_FDCWD, (dir / name).c_str(), written, 0), 0);
      }
      ASSERT_EQ(symlink("STATES.BBS", (dir / "LINK.BBS").c_str()), 0);
    };
    TempDir cleanDir;
    ASSERT_NO_FATAL_FAILURE(fresh(cleanDir));
    const Outcome clean =
        runWithFault(bbsview, cleanDir, c.args, c.input, 0, 0);
    ASSERT_EQ(clean.status, 0) << clean.err;
    ASSERT_FALSE(clean.out.empty() && c.args[0].rfind("--history", 0) != 0);
    ASSERT_GT(clean.calls.size(), 3u);
    for (std::size_t i = 0; i < clean.calls.size(); ++i) {
      SCOPED_TRACE(callName(clean, i));
      TempDir dir;
      ASSERT_NO_FATAL_FAILURE(fresh(dir));
      const Snapshot before = Snapshot::of(dir.path());
      const Outcome faulty =
          runWithFault(bbsview, dir, c.args, c.input, static_cast<int>(i) + 1,
                       GetParam().err);
      if (faulty.status == 0) {
        EXPECT_EQ(faulty.out, clean.out);
        EXPECT_EQ(faulty.err, clean.err);
        continue;
      }
      EXPECT_EQ(faulty.status, 1);
      EXPECT_EQ(oneLineProblem("bbsview", faulty.err, GetParam().err), "");
      EXPECT_EQ(faulty.out, "");
      EXPECT_TRUE(Snapshot::of(dir.path()) == before)
          << before.differences(Snapshot::of(dir.path()));
    }
  }
}

// make-users making a file, replacing one, and refusing to replace one.
TEST_P(ToolFaultSweepTest, MakeUsersLeavesTheOldFileOrTheNew) {
  const std::string kOld = "the old user file";
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool old;  // a file is there before
  } kCases[] = {
      {"a new file", {"USERS.DAT", "300", "7"}, false},
      {"a file replaced", {"--force", "USERS.DAT", "300", "7"}, true},
      {"a file kept", {"USERS.DAT", "300", "7"}, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir cleanDir;
    if (c.old) cleanDir.write("USERS.DAT", kOld);
    const Outcome clean = runWithFault(makeUsers, cleanDir, c.args, "", 0, 0);
    const std::string made = cleanDir.read("USERS.DAT");
    ASSERT_EQ(made.size(),
              c.args[0] == "USERS.DAT" && c.old ? kOld.size() : 300u * 256);
    ASSERT_GT(clean.calls.size(), 3u);
    for (std::size_t i = 0; i < clean.calls.size(); ++i) {
      SCOPED_TRACE(callName(clean, i));
      TempDir dir;
      if (c.old) dir.write("USERS.DAT", kOld);
      const Outcome faulty = runWithFault(
          makeUsers, dir, c.args, "", static_cast<int>(i) + 1, GetParam().err);
      const std::set<std::string> names = dir.listing();
      if (names.empty()) {
        EXPECT_FALSE(c.old) << "the old file is gone";
        EXPECT_EQ(faulty.status, 1) << "no file, yet no failure";
      } else {
        EXPECT_EQ(names, std::set<std::string>{"USERS.DAT"});
        const std::string left = dir.read("USERS.DAT");
        EXPECT_TRUE(left == made || (c.old && left == kOld))
            << left.size() << " bytes";
        if (faulty.status == 0) {
          EXPECT_EQ(left, made);
        }
      }
      EXPECT_EQ(faulty.out, "");
      if (faulty.status == clean.status && faulty.err == clean.err) continue;
      EXPECT_EQ(faulty.status, 1);
      EXPECT_EQ(oneLineProblem("make-users", faulty.err, GetParam().err), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, ToolFaultSweepTest, ::testing::ValuesIn(kErrors),
    [](const ::testing::TestParamInfo<InjectedError>& param) {
      return std::string(param.param.name);
    });

}  // namespace
