/*
 * Exercises ReplacementFile on real files in a temporary directory, through a helper that runs
 * create, write and commit in that order. The tests then compare contents, permission bits and the
 * directory listing, where a leftover temporary file would show as an extra name. The failure
 * tests wrap the real disk in FaultyDisk, which makes chosen calls fail with a given errno.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/disk.h"
#include "platform/faulty_disk.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace {

// Stops at the first refusal, so commit() runs only after create() and write() have succeeded. On
// an early return the file object is destroyed uncommitted.
Refusal replace(Disk& disk, const std::string& dosPath,
                const std::string& bytes) {
  ReplacementFile file(disk);
  if (Refusal r = file.create(dosPath)) return r;
  if (Refusal r = file.write(bytes.data(), bytes.size())) return r;
  return file.commit();
}

// The mask drops the file type, so the result compares directly with a value such as 0640.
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

  // A file that replaces nothing gets its mode from the umask: 0666 without the bits of 027 is
  // 0640. The umask belongs to the whole process, so it is put back at once.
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
  // lstat looks at the link itself. stat would follow it and could not tell whether the link had
  // survived.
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

// Every call of a replacement, failed in turn: either the new file is in
// place, or the old one is untouched and nothing else is left behind.
TEST(ReplacementFileTest, AnyFailedCallLeavesTheOldFile) {
  TempDir dir;
  InDirectory here(dir.path());
  PosixDisk posix;
  int calls;
  {
    // A run without faults counts the disk calls of one replacement, which sets the range of k
    // below.
    dir.write("STATES.BBS", "old");
    FaultyDisk counting(posix);
    ASSERT_FALSE(replace(counting, "STATES.BBS", "new"));
    calls = counting.callCount();
  }
  for (int err : {EIO, ENOSPC, EACCES, EROFS}) {
    for (int k = 1; k <= calls; ++k) {
      // An earlier round may have put the new contents in place, so each round starts from the old
      // ones again.
      dir.write("STATES.BBS", "old");
      FaultyDisk disk(posix);
      disk.failCallNumber(k, err);
      Refusal refusal = replace(disk, "STATES.BBS", "new");
      const std::string now = dir.read("STATES.BBS");
      // A failed call need not refuse the replacement, but without a refusal the new contents must
      // be there.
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
