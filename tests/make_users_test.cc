// Runs the built make-users tool and checks the user files it writes.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tally/area_codes.h"
#include "tally/user_file.h"
#include "tests/support/process_runner.h"
#include "tests/support/syscall_trace.h"
#include "tests/support/temp_dir.h"

namespace {

using Arguments = std::vector<std::string>;

class MakeUsersTest : public ::testing::Test {
 protected:
  // The exit status of make-users run with the given arguments; what it
  // says on standard error is kept in err_.
  int run(Arguments arguments) {
    arguments.insert(arguments.begin(),
                     std::string(ORVALMERE_TOOLS_DIR) + "/make-users");
    const ProgramResult result = runProgram(dir_.path(), arguments);
    err_ = result.err;
    return result.status;
  }

  std::string make(const std::string& name, Arguments arguments) {
    arguments.insert(arguments.begin(), dir_ / name);
    EXPECT_EQ(run(arguments), 0);
    return dir_.read(name);
  }

  TempDir dir_;
  std::string err_;
};

TEST_F(MakeUsersTest, WholeRecordsTheSameForASeed) {
  const std::string a = make("a.dat", {"1000", "7"});
  EXPECT_EQ(a.size(), 1000 * kRecordSize);
  EXPECT_EQ(make("b.dat", {"1000", "7"}), a);
  EXPECT_NE(make("c.dat", {"1000", "8"}), a);
  EXPECT_EQ(make("d.dat", {"0"}).size(), 0u);
  // A longer file starts with the same records.
  EXPECT_EQ(make("e.dat", {"20000", "7"}).substr(0, a.size()), a);
}

TEST_F(MakeUsersTest, MostlyListedCodesWithEveryOtherKindPresent) {
  const std::string file = make("users.dat", {"4000", "3"});
  ASSERT_EQ(file.size(), 4000 * kRecordSize);
  int listed = 0, unlistedDigits = 0, blank = 0, zero = 0, other = 0;
  for (std::size_t at = 0; at < file.size(); at += kRecordSize) {
    UserRecord record;
    std::copy(file.begin() + at, file.begin() + at + kRecordSize,
              record.bytes.begin());
    const AreaCode code = areaCodeOf(record);
    const std::string text(code.data(), code.size());
    if (regionOfAreaCode(code).kind != AreaCodeRegion::kNone) {
      ++listed;
    } else if (text.find_first_not_of("0123456789") == std::string::npos) {
      ++unlistedDigits;
    } else if (text == "   ") {
      ++blank;
    } else if (text == std::string(3, '\0')) {
      ++zero;
    } else {
      ++other;
    }
    const std::string name = file.substr(at, 25);
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ "),
              std::string::npos)
        << "record " << at / kRecordSize + 1;
    EXPECT_NE(name[0], ' ');
  }
  EXPECT_GT(listed, 3200);
  EXPECT_GT(unlistedDigits, 100);
  EXPECT_GT(blank, 10);
  EXPECT_GT(zero, 10);
  EXPECT_GT(other, 50);
}

// Help and version on standard output; a refusal is its line and the hint,
// and makes no file.
TEST_F(MakeUsersTest, CommandLines) {
  const std::string path = dir_ / "x.dat";
  const std::string kTry = "Try 'make-users --help' for more information.\n";
  const struct {
    Arguments arguments;
    int status;
    std::string out;  // its first line
    std::string err;  // its first line; "" for none
  } kCases[] = {
      {{"--help"}, 0, "Usage: make-users [--force] FILE N [SEED]\n", ""},
      {{"-h", path, "10"},
       0,
       "Usage: make-users [--force] FILE N [SEED]\n",
       ""},
      {{"--vers"}, 0, "make-users (Orvalmere) " ORVALMERE_VERSION "\n", ""},
      {{}, 2, "", "make-users: missing operand\n"},
      {{path}, 2, "", "make-users: missing operand after '" + path + "'\n"},
      {{path, "12x"}, 2, "", "make-users: invalid number of records: '12x'\n"},
      {{path, "-1"}, 2, "", "make-users: invalid option -- '1'\n"},
      {{path, "10", "seed"}, 2, "", "make-users: invalid seed: 'seed'\n"},
      {{path, "10", "1", "2"}, 2, "", "make-users: extra operand '2'\n"},
      {{path, "18446744073709551616"},
       2,
       "",
       "make-users: invalid number of records: '18446744073709551616'\n"},
      {{"--forc=1", path, "10"},
       2,
       "",
       "make-users: option '--force' doesn't allow an argument\n"},
      {{"--bogus", path, "10"},
       2,
       "",
       "make-users: unrecognized option '--bogus'\n"},
      {{dir_ / "missing/x.dat", "10"},
       1,
       "",
       "make-users: " + (dir_ / "missing/x.dat") +
           ": No such file or directory\n"},
  };
  for (const auto& c : kCases) {
    const std::string shown = ::testing::PrintToString(c.arguments);
    Arguments arguments = c.arguments;
    arguments.insert(arguments.begin(),
                     std::string(ORVALMERE_TOOLS_DIR) + "/make-users");
    const ProgramResult result = runProgram(dir_.path(), arguments);
    EXPECT_EQ(result.status, c.status) << shown;
    EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1), c.out) << shown;
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), c.err) << shown;
    if (c.status == 2) {
      EXPECT_EQ(result.err, c.err + kTry) << shown;
    }
    EXPECT_FALSE(dir_.exists("x.dat")) << shown;
  }
}

TEST_F(MakeUsersTest, ReplacesAFileOnlyWithForce) {
  const std::string path = dir_ / "USERS.DAT";
  dir_.write("USERS.DAT", "the board's own callers");
  EXPECT_EQ(run({path, "10", "1"}), 1);
  EXPECT_EQ(err_,
            "make-users: " + path + " exists; give --force to replace it\n");
  EXPECT_EQ(dir_.read("USERS.DAT"), "the board's own callers");

  EXPECT_EQ(run({"--force", path, "10", "1"}), 0);
  EXPECT_EQ(err_, "");
  EXPECT_EQ(dir_.read("USERS.DAT").size(), 10 * kRecordSize);
}

// The file is written beside the old one and put in its place whole: a
// reader sees the old file or the new one, never a part; no hidden file is
// left, and the file keeps its mode.
TEST_F(MakeUsersTest, ReplacesTheFileWholeOrNotAtAll) {
  const std::string path = dir_ / "USERS.DAT";
  const std::string old = "the board's own callers";
  dir_.write("USERS.DAT", old);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  constexpr long kRecords = 200000;
  std::atomic<bool> done{false};
  std::set<long long> sizes;
  std::thread reader([&] {
    while (!done.load()) {
      struct stat st;
      if (stat(path.c_str(), &st) == 0) sizes.insert(st.st_size);
    }
  });
  const int status = run({"--force", path, std::to_string(kRecords), "5"});
  done.store(true);
  reader.join();
  EXPECT_EQ(status, 0) << err_;
  const long long whole = kRecords * static_cast<long long>(kRecordSize);
  for (long long size : sizes) {
    EXPECT_TRUE(size == static_cast<long long>(old.size()) || size == whole)
        << "a reader saw " << size << " bytes";
  }
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_size, whole);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir_.listing(), std::set<std::string>{"USERS.DAT"});
}

// A name ending in "/" (or "/.") is a directory, never the file before it.
TEST_F(MakeUsersTest, RefusesADirectoryNameAsTheFile) {
  dir_.write("USERS.DAT", "the board's own callers");
  for (const char* name : {"USERS.DAT/", "USERS.DAT/.", "NEW.DAT/"}) {
    EXPECT_EQ(run({"--force", dir_ / name, "10"}), 1) << name;
    EXPECT_EQ(err_,
              "make-users: " + (dir_ / name) + ": a directory, not a file\n");
  }
  EXPECT_EQ(dir_.read("USERS.DAT"), "the board's own callers");
  EXPECT_EQ(dir_.listing(), std::set<std::string>{"USERS.DAT"});
}

// A signal that ends make-users, wherever it comes, ends it as the signal
// would and leaves the earlier file whole and no new file beside it; after
// the rename, the new file stands. strace sends the signal at a chosen call.
TEST_F(MakeUsersTest, AnEndingSignalLeavesNoNewFile) {
  const std::string why = straceUnusable();
  if (!why.empty()) GTEST_SKIP() << why;
  constexpr int kRecords = 40000;  // three blocks, three writes
  const struct {
    const char* call;
    int nth;
    bool committed;
  } kStops[] = {{"write", 1, false},
                {"write", 3, false},
                {"fsync", 1, false},
                {"renameat", 1, true}};
  const std::string old = "the board's own callers";
  const std::string path = dir_ / "USERS.DAT";
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (const auto& stop : kStops) {
      const std::string shown = std::string(stop.call) + " " +
                                std::to_string(stop.nth) + ", signal " +
                                std::to_string(signal);
      dir_.write("USERS.DAT", old);
      std::vector<std::string> argv = tracedCommand(
          "/dev/null", {"-e", std::string("inject=") + stop.call +
                                  ":signal=" + std::to_string(signal) +
                                  ":when=" + std::to_string(stop.nth)});
      argv.back() = std::string(ORVALMERE_TOOLS_DIR) + "/make-users";
      for (const char* arg : {"--force", "USERS.DAT", "40000"}) {
        argv.push_back(arg);
      }
      const ProgramResult result = runProgram(dir_.path(), argv);
      EXPECT_EQ(result.status, 128 + signal) << shown << ": " << result.err;
      EXPECT_EQ(dir_.listing(), std::set<std::string>{"USERS.DAT"}) << shown;
      EXPECT_EQ(dir_.read("USERS.DAT").size(),
                stop.committed ? kRecords * kRecordSize : old.size())
          << shown;
    }
  }
}

// A make-users killed outright leaves its new file. The next one that puts
// a file in place removes it and says so, once it is a minute old. A
// young one may be a live make-users's that is not locked yet, and stays.
TEST_F(MakeUsersTest, RemovesTheNewFileOfAKilledOne) {
  const std::string kLeft = ".USERS.DAT.4242.1a2b3c00.tmp";
  const std::string kYoung = ".USERS.DAT.4243.1a2b3c00.tmp";
  dir_.write(kLeft, "half a user file");
  dir_.write(kYoung, "half a user file");
  ASSERT_TRUE(dir_.age(kLeft, 120));
  EXPECT_EQ(run({"USERS.DAT", "10"}), 0);
  EXPECT_EQ(err_,
            "make-users: " + kLeft + ": left by an earlier run, removed\n");
  EXPECT_EQ(dir_.listing(), (std::set<std::string>{"USERS.DAT", kYoung}));
}

// Another user's link is not followed, --force or not: it could lead the
// tool to replace any file its user may write.
TEST_F(MakeUsersTest, FollowsNoLinkOfAnotherUser) {
  if (geteuid() != 0)
    GTEST_SKIP() << "giving a link to another user needs root";
  dir_.write("victim", "root's own file");
  const std::string path = dir_ / "USERS.DAT";
  ASSERT_EQ(symlink("victim", path.c_str()), 0);
  ASSERT_EQ(lchown(path.c_str(), 65534, static_cast<gid_t>(-1)), 0);
  EXPECT_EQ(run({"--force", path, "10", "1"}), 1);
  // Named as the system names the user, where it does.
  const struct passwd* entry = getpwuid(65534);
  const std::string owner = entry ? std::string(entry->pw_name) + " (uid 65534)"
                                  : "another user (uid 65534)";
  EXPECT_EQ(
      err_.rfind("make-users: " + path + ": a link of " + owner + ": ", 0), 0u)
      << err_;
  EXPECT_EQ(dir_.read("victim"), "root's own file");
  EXPECT_EQ(dir_.listing(), (std::set<std::string>{"USERS.DAT", "victim"}));
}

}  // namespace
