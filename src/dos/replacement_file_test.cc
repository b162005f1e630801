#include "dos/replacement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "platform/disk.h"
#include "platform/process.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/path_log.h"
#include "tests/support/temp_dir.h"

namespace {

Refusal replace(Disk& disk, const std::string& dosPath,
                const std::string& bytes) {
  ReplacementFile file(disk, currentRunUser());
  if (Refusal r = file.create(dosPath)) return r;
  if (Refusal r = file.write(bytes.data(), bytes.size())) return r;
  return file.commit();
}

unsigned modeOf(const std::string& path) {
  struct stat st;
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

}  // namespace

TEST(ReplacementFileTest, CreatesAndReplacesWholeFiles) {
  TempDir dir;
  InDirectory here(dir.path());
  PosixDisk disk;
  ASSERT_FALSE(replace(disk, "STATES.BBS", "first"));
  EXPECT_EQ(dir.read("STATES.BBS"), "first");
  ASSERT_FALSE(replace(disk, "states.bbs", "second"));  // same file, any case
  EXPECT_EQ(dir.read("STATES.BBS"), "second");
  EXPECT_EQ(dir.listing(), std::set<std::string>{"STATES.BBS"});
}

TEST(ReplacementFileTest, KeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  dir.write("STATES.BBS", "old");
  chmod((dir / "STATES.BBS").c_str(), 0640);
  InDirectory here(dir.path());
  PosixDisk disk;
  ASSERT_FALSE(replace(disk, "STATES.BBS", "new"));
  EXPECT_EQ(modeOf(dir / "STATES.BBS"), 0640u);

  mode_t mask = umask(027);
  ASSERT_FALSE(replace(disk, "NEW.BBS", "new"));
  umask(mask);
  EXPECT_EQ(modeOf(dir / "NEW.BBS"), 0640u);
}

TEST(ReplacementFileTest, ReplacesWhatALinkPointsTo) {
  TempDir dir;
  dir.makeDirectory("real");
  dir.write("real/STATES.BBS", "old");
  ASSERT_EQ(symlink("real/STATES.BBS", (dir / "STATES.BBS").c_str()), 0);
  InDirectory here(dir.path());
  PosixDisk disk;
  ASSERT_FALSE(replace(disk, "STATES.BBS", "new"));
  EXPECT_EQ(dir.read("real/STATES.BBS"), "new");
  struct stat st;
  ASSERT_EQ(lstat((dir / "STATES.BBS").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dir.listing(),
            (std::set<std::string>{"STATES.BBS", "real", "real/STATES.BBS"}));
}

TEST(ReplacementFileTest, RefusesWhatMayNotBeReplaced) {
  TempDir dir;
  dir.write("LOCKED.BBS", "old");
  chmod((dir / "LOCKED.BBS").c_str(), 0444);
  dir.makeDirectory("DIR.BBS");
  InDirectory here(dir.path());
  PosixDisk disk;
  const struct {
    const char* dosPath;
    FailureCode code;
  } kCases[] = {
      {"LOCKED.BBS", FailureCode::kPathFileAccessError},
      {"DIR.BBS", FailureCode::kPathFileAccessError},
      {"NODIR\\STATES.BBS", FailureCode::kPathNotFound},
      {"STATES.TXT.BBS", FailureCode::kBadFileName},
      {"Q:STATES.BBS", FailureCode::kDeviceUnavailable},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(replace(disk, c.dosPath, "new"), Refusal(c.code)) << c.dosPath;
  }
  EXPECT_EQ(dir.read("LOCKED.BBS"), "old");
  EXPECT_EQ(dir.listing(), (std::set<std::string>{"DIR.BBS", "LOCKED.BBS"}));
}

// A bulletin name that is a FIFO or a link to a device: renaming over it
// would put a plain file in the device's place (as root, over /dev/null).
TEST(ReplacementFileTest, RefusesDevicesAndFifos) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "FIFO.BBS").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/null", (dir / "NULL.BBS").c_str()), 0);
  ASSERT_EQ(symlink("FIFO.BBS", (dir / "TOFIFO.BBS").c_str()), 0);
  struct stat before;
  ASSERT_EQ(lstat("/dev/null", &before), 0);
  InDirectory here(dir.path());
  PosixDisk posix;
  // Should the refusal ever go, /dev/null is still not replaced; the run
  // then ends with "Device I/O error" and the test fails.
  FaultyDisk disk(posix);
  disk.failEvery(FaultyDisk::Call::kRenameAt, EIO);
  for (const char* dosPath : {"FIFO.BBS", "NULL.BBS", "TOFIFO.BBS"}) {
    EXPECT_EQ(replace(disk, dosPath, "new"),
              Refusal(FailureCode::kPathFileAccessError))
        << dosPath;
  }
  struct stat after;
  ASSERT_EQ(lstat("/dev/null", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_EQ(after.st_rdev, before.st_rdev);
  ASSERT_EQ(lstat((dir / "FIFO.BBS").c_str(), &after), 0);
  EXPECT_TRUE(S_ISFIFO(after.st_mode));
  EXPECT_EQ(dir.listing(),
            (std::set<std::string>{"FIFO.BBS", "NULL.BBS", "TOFIFO.BBS"}));
}

// Owner, group and permissions are kept; set-id bits are not, as a write
// drops them: a run as root must not make a set-user-ID file of root's.
TEST(ReplacementFileTest, KeepsTheOwnerAndGroupOfTheFileItReplaces) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root can give a file to another owner";
  }
  TempDir dir;
  dir.write("STATES.BBS", "old");
  ASSERT_EQ(chown((dir / "STATES.BBS").c_str(), 65534, 65534), 0);
  // Set after the owner: changing the owner clears the set-user-ID bit.
  chmod((dir / "STATES.BBS").c_str(), 06750);
  InDirectory here(dir.path());
  PosixDisk disk;
  ASSERT_FALSE(replace(disk, "STATES.BBS", "new"));
  struct stat st;
  ASSERT_EQ(stat((dir / "STATES.BBS").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0750u);
  EXPECT_EQ(dir.read("STATES.BBS"), "new");
}

// A user who may not give the file away keeps it as their own; any other
// refusal to change the owner leaves the old file.
TEST(ReplacementFileTest, RefusedOwnerChange) {
  const struct {
    int err;
    Refusal refusal;
  } kCases[] = {
      {EPERM, std::nullopt},
      {EIO, FailureCode::kDeviceIoError},
      {EROFS, FailureCode::kPermissionDenied},
  };
  PosixDisk posix;
  for (const auto& c : kCases) {
    TempDir dir;
    dir.write("STATES.BBS", "old");
    InDirectory here(dir.path());
    FaultyDisk disk(posix);
    disk.failEvery(FaultyDisk::Call::kChangeOwner, c.err);
    EXPECT_EQ(replace(disk, "STATES.BBS", "new"), c.refusal) << c.err;
    EXPECT_EQ(dir.read("STATES.BBS"), c.refusal ? "old" : "new") << c.err;
    EXPECT_EQ(dir.listing(), std::set<std::string>{"STATES.BBS"}) << c.err;
  }
}

// Every call of a replacement, failed in turn: either the new file is in
// place, or the old one is untouched and nothing else is left behind.
TEST(ReplacementFileTest, AnyFailedCallLeavesTheOldFile) {
  TempDir dir;
  InDirectory here(dir.path());
  PosixDisk posix;
  int calls;
  {
    dir.write("STATES.BBS", "old");
    FaultyDisk counting(posix);
    ASSERT_FALSE(replace(counting, "STATES.BBS", "new"));
    calls = counting.callCount();
  }
  for (int err : {EIO, ENOSPC, EACCES, EROFS}) {
    for (int k = 1; k <= calls; ++k) {
      dir.write("STATES.BBS", "old");
      FaultyDisk disk(posix);
      disk.failCallNumber(k, err);
      Refusal refusal = replace(disk, "STATES.BBS", "new");
      const std::string now = dir.read("STATES.BBS");
      if (refusal) {
        EXPECT_EQ(now, "old") << "call " << k << " errno " << err;
      } else {
        EXPECT_EQ(now, "new") << "call " << k << " errno " << err;
      }
      EXPECT_EQ(dir.listing(), std::set<std::string>{"STATES.BBS"})
          << "call " << k << " errno " << err;
    }
  }
}

TEST(ReplacementFileTest, DiskFullWhileWritingIsDiskFull) {
  TempDir dir;
  dir.write("STATES.BBS", "old");
  InDirectory here(dir.path());
  PosixDisk posix;
  FaultyDisk disk(posix);
  disk.failEvery(FaultyDisk::Call::kWrite, ENOSPC);
  EXPECT_EQ(replace(disk, "STATES.BBS", "new"),
            Refusal(FailureCode::kDiskFull));
  EXPECT_EQ(dir.read("STATES.BBS"), "old");
}

// A disk that does one thing of its own at one call, and passes the rest.
class HookDisk : public ForwardingDisk {
 public:
  using Pass = ForwardingDisk::Pass;
  using Hook = std::function<long(const std::string& path, const Pass&)>;
  HookDisk(Disk& inner, Call call, Hook hook)
      : ForwardingDisk(inner), call_(call), hook_(std::move(hook)) {}

 protected:
  long onCall(Call call, const std::string& path, const Pass& pass) override {
    return call == call_ ? hook_(path, pass) : pass();
  }

 private:
  Call call_;
  Hook hook_;
};

// What the host may do between the walk and the last byte: a write that
// takes nothing without an error, the bulletin's directory removed before
// the new file is made. Neither puts a bulletin in place or leaves one.
TEST(ReplacementFileTest, AWriteOfNothingOrAVanishedDirectoryFails) {
  TempDir dir;
  InDirectory here(dir.path());
  PosixDisk posix;
  const struct {
    const char* name;
    ForwardingDisk::Call call;
    HookDisk::Hook hook;
    FailureCode code;
    const char* path;
    const char* reason;
  } kCases[] = {
      {"a write of nothing", ForwardingDisk::Call::kWrite,
       [](const std::string&, const HookDisk::Pass&) { return 0L; },
       FailureCode::kDiskFull, "GEN/STATES.BBS", "the disk took no more bytes"},
      {"the directory removed", ForwardingDisk::Call::kOpenAt,
       [&dir](const std::string& path, const HookDisk::Pass& pass) {
         // Once the walk is done, when the new file is made.
         if (path.rfind("GEN/.STATES.BBS.", 0) == 0) {
           std::remove((dir / "GEN/STATES.BBS").c_str());
           rmdir((dir / "GEN").c_str());
         }
         return pass();
       },
       FailureCode::kPathNotFound, "GEN", "removed during the run"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    dir.makeDirectory("GEN");
    dir.write("GEN/STATES.BBS", "old");
    HookDisk disk(posix, c.call, c.hook);
    const Refusal refusal = [&] {
      ReplacementFile file(disk, currentRunUser());
      Refusal r = file.create("GEN\\STATES.BBS");
      if (!r) r = file.write("new", 3);
      if (!r) r = file.commit();
      return r;
    }();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, c.code);
    EXPECT_EQ(refusal->detail.path, c.path);
    EXPECT_EQ(refusal->detail.reason, c.reason);
    if (c.code == FailureCode::kDiskFull) {
      EXPECT_EQ(dir.listing(),
                (std::set<std::string>{"GEN", "GEN/STATES.BBS"}));
      EXPECT_EQ(dir.read("GEN/STATES.BBS"), "old");
      ASSERT_EQ(std::remove((dir / "GEN/STATES.BBS").c_str()), 0);
      ASSERT_EQ(rmdir((dir / "GEN").c_str()), 0);
    }
    EXPECT_EQ(dir.listing(), std::set<std::string>{});
  }
}

// Links anywhere on the way are followed a part at a time: in a directory
// part, with ".." in the target, absolute, in a chain. A loop is refused.
TEST(ReplacementFileTest, FollowsLinksOnTheWholeWay) {
  TempDir dir;
  dir.makeDirectory("real");
  dir.makeDirectory("real/GEN");
  ASSERT_EQ(symlink("real/GEN", (dir / "GEN").c_str()), 0);
  ASSERT_EQ(symlink("../other/B.BBS", (dir / "real/GEN/A.BBS").c_str()), 0);
  dir.makeDirectory("other");
  ASSERT_EQ(
      symlink((dir / "other/C.BBS").c_str(), (dir / "other/B.BBS").c_str()), 0);
  ASSERT_EQ(symlink("LOOP.BBS", (dir / "LOOP.BBS").c_str()), 0);
  InDirectory here(dir.path());
  PosixDisk disk;
  // GEN/A.BBS -> real/GEN/A.BBS -> real/other/B.BBS: no such directory.
  EXPECT_EQ(replace(disk, "GEN\\A.BBS", "new"),
            Refusal(FailureCode::kPathNotFound));
  ASSERT_EQ(symlink("../../other/B.BBS", (dir / "real/GEN/D.BBS").c_str()), 0);
  ASSERT_FALSE(replace(disk, "GEN\\D.BBS", "new"));
  EXPECT_EQ(dir.read("other/C.BBS"), "new");
  EXPECT_EQ(replace(disk, "LOOP.BBS", "new"),
            Refusal(FailureCode::kPathFileAccessError));
  EXPECT_EQ(dir.listing(),
            (std::set<std::string>{"GEN", "LOOP.BBS", "other", "other/B.BBS",
                                   "other/C.BBS", "real", "real/GEN",
                                   "real/GEN/A.BBS", "real/GEN/D.BBS"}));
}

// A link whose text ends in a slash names a directory, as it does for every
// other program: one that leads to a plain file is no way to that file, and
// the board could never show what was written there.
TEST(ReplacementFileTest, ALinkEndingInASlashNamesADirectory) {
  TempDir dir;
  dir.write("OTHER.BBS", "old");
  dir.makeDirectory("GEN");
  ASSERT_EQ(symlink("OTHER.BBS/", (dir / "STATES.BBS").c_str()), 0);
  ASSERT_EQ(symlink("GEN/", (dir / "DIR.BBS").c_str()), 0);
  InDirectory here(dir.path());
  PosixDisk disk;
  EXPECT_EQ(replace(disk, "STATES.BBS", "new"),
            Refusal(FailureCode::kPathNotFound));
  EXPECT_EQ(replace(disk, "DIR.BBS", "new"),
            Refusal(FailureCode::kPathFileAccessError));
  EXPECT_EQ(dir.read("OTHER.BBS"), "old");
  EXPECT_EQ(dir.listing(), (std::set<std::string>{"DIR.BBS", "GEN", "OTHER.BBS",
                                                  "STATES.BBS"}));
}

// A replaced file must be one the caller does not read from.
TEST(ReplacementFileTest, RefusesToReplaceAnInput) {
  TempDir dir;
  dir.write("INPUT.DAT", "input");
  ASSERT_EQ(symlink("INPUT.DAT", (dir / "STATES.BBS").c_str()), 0);
  struct stat st;
  ASSERT_EQ(stat((dir / "INPUT.DAT").c_str(), &st), 0);
  const FileIdentity input{static_cast<std::uint64_t>(st.st_dev),
                           static_cast<std::uint64_t>(st.st_ino)};
  InDirectory here(dir.path());
  PosixDisk disk;
  ReplacementFile file(disk, currentRunUser());
  EXPECT_EQ(file.create("STATES.BBS",
                        {{FileIdentity{}, "a file"}, {input, "the input"}}),
            Refusal(FailureCode::kPathFileAccessError));
  EXPECT_EQ(dir.read("INPUT.DAT"), "input");
  EXPECT_EQ(dir.listing(), (std::set<std::string>{"INPUT.DAT", "STATES.BBS"}));
}

// The new file is on disk before it takes the old one's place, and the
// directory, which holds the new name, after.
TEST(ReplacementFileTest, SyncsTheFileThenRenamesThenSyncsTheDirectory) {
  TempDir dir;
  dir.makeDirectory("GEN");
  dir.write("GEN/STATES.BBS", "old");
  InDirectory here(dir.path());
  PosixDisk posix;
  PathLog disk(posix);
  ASSERT_FALSE(replace(disk, "GEN\\STATES.BBS", "new"));
  // The calls that make a replacement durable, with what they act on, from
  // the first sync on (the walk closes its handles before).
  std::vector<std::string> log;
  for (const PathLog::Entry& entry : disk.entries()) {
    if (entry.call == PathLog::Call::kSync ||
        (!log.empty() && (entry.call == PathLog::Call::kClose ||
                          entry.call == PathLog::Call::kRenameAt))) {
      log.push_back(std::string(PathLog::name(entry.call)) + " " + entry.path);
    }
  }
  // Each entry begins with this; the new file's name ends in a number. The
  // directory is opened to be synced, and its handle closed last.
  const std::vector<std::string> kOrder = {"sync GEN/.STATES.BBS.",
                                           "close GEN/.STATES.BBS.",
                                           "renameAt GEN/.STATES.BBS.",
                                           "sync GEN",
                                           "close GEN",
                                           "close GEN"};
  ASSERT_EQ(log.size(), kOrder.size());
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    EXPECT_EQ(log[i].substr(0, kOrder[i].size()), kOrder[i]) << i;
  }
  // The directory itself, not a file in it.
  EXPECT_EQ(log[3], "sync GEN");
  EXPECT_EQ(log[4], "close GEN");
}
