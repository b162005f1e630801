#include "files/replacement_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "dos/refusal.h"
#include "platform/posix_disk.h"
#include "platform/process.h"
#include "tests/support/attributes.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/owners_disk.h"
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

// A bulletin name that is a FIFO or a link to a device. Renaming over it
// would put a plain file in the device's place, as root over /dev/null.
TEST(ReplacementFileTest, RefusesDevicesAndFifos) {
  TempDir dir;
  ASSERT_EQ(mkfifo((dir / "FIFO.BBS").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/null", (dir / "NULL.BBS").c_str()), 0);
  ASSERT_EQ(symlink("FIFO.BBS", (dir / "TOFIFO.BBS").c_str()), 0);
  struct stat before;
  ASSERT_EQ(lstat("/dev/null", &before), 0);
  InDirectory here(dir.path());
  PosixDisk posix;
  // If the refusal ever goes, /dev/null is still not replaced. The run then
  // ends with "Device I/O error" and the test fails.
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

// Owner, group and permissions are kept. Set-id bits are not, as a write
// drops them. A run as root must not make a set-user-ID file of root's.
// The file is its directory's owner's, as a board's files are.
TEST(ReplacementFileTest, KeepsTheOwnerAndGroupOfTheFileItReplaces) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root can give a file to another owner";
  }
  TempDir dir;
  dir.write("STATES.BBS", "old");
  ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown((dir / "STATES.BBS").c_str(), 65534, 65534), 0);
  // Set after the owner, because changing the owner clears set-user-ID.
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

// A user who may not give the file away keeps it as their own. Any other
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

// Each call of a replacement fails in turn. Either the new file is in place,
// or the old file is untouched and nothing else is left behind.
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

// The host may act between the walk and the last byte. A write may take
// nothing without an error, or the bulletin's directory may be removed
// before the new file is made. Neither puts a bulletin in place or leaves
// one behind.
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
// part, with ".." in the target, absolute, and in a chain. A loop is
// refused.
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
// other program. Such a link to a plain file does not reach that file, and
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

// The new file is on disk before it takes the old one's place. The
// directory, which holds the new name, is synced after. The new file's
// lock, on a second descriptor, is held through the rename. That
// descriptor then syncs the new file again under its new name, which is
// where FAT writes its entry. Only then is the earlier file let go and
// the directory synced again, which is where FAT frees its clusters.
TEST(ReplacementFileTest, SyncsTheFileThenRenamesThenSyncsTheDirectory) {
  TempDir dir;
  dir.makeDirectory("GEN");
  dir.write("GEN/STATES.BBS", "old");
  InDirectory here(dir.path());
  PosixDisk posix;
  PathLog disk(posix);
  ASSERT_FALSE(replace(disk, "GEN\\STATES.BBS", "new"));
  // The calls that make a replacement durable, with what they act on, from
  // the first sync on. The walk closes its other handles before that.
  std::vector<std::string> log;
  for (const PathLog::Entry& entry : disk.entries()) {
    if (entry.call == PathLog::Call::kSync ||
        (!log.empty() && (entry.call == PathLog::Call::kClose ||
                          entry.call == PathLog::Call::kRenameAt))) {
      log.push_back(std::string(PathLog::name(entry.call)) + " " + entry.path);
    }
  }
  // The log names a descriptor by the name it was opened under, so the new
  // file keeps its hidden name, which ends in a number. The directory is
  // opened for each sync, and its handle from the walk is closed last.
  const std::vector<std::string> kOrder = {"sync GEN/.STATES.BBS.",
                                           "close GEN/.STATES.BBS.",
                                           "renameAt GEN/.STATES.BBS.",
                                           "sync GEN",
                                           "close GEN",
                                           "sync GEN/.STATES.BBS.",
                                           "close GEN/.STATES.BBS.",
                                           "close GEN/STATES.BBS",
                                           "sync GEN",
                                           "close GEN",
                                           "close GEN"};
  ASSERT_EQ(log.size(), kOrder.size());
  for (std::size_t i = 0; i < kOrder.size(); ++i) {
    EXPECT_EQ(log[i].substr(0, kOrder[i].size()), kOrder[i]) << i;
  }
  // The directory itself, not a file in it.
  for (std::size_t i : {3, 8}) EXPECT_EQ(log[i], "sync GEN") << i;
  EXPECT_EQ(log[7], "close GEN/STATES.BBS");
}

// A replacement keeps what a write in place keeps: the ACL byte for byte,
// the attributes and the mode. The owning group's entry is not widened to
// the mask. A capability is dropped, as a write drops it. An ACL the new
// file got from its directory's default ACL goes, as the old file had none.
TEST(ReplacementFileTest, KeepsTheAclAndAttributesOfTheFileItReplaces) {
  TempDir dir;
  const std::string why = attributesUnusable(dir.path());
  if (!why.empty()) GTEST_SKIP() << why;
  const std::string kDefault = aclBytes({{AclEntry::kOwner, 6},
                                         {AclEntry::kUser, 6, 4242},
                                         {AclEntry::kOwningGroup, 4},
                                         {AclEntry::kMask, 6},
                                         {AclEntry::kOther, 4}});
  using Attributes = std::map<std::string, std::string>;
  const struct {
    const char* name;
    Attributes file;       // the old file's
    Attributes directory;  // its directory's
    Attributes dropped;    // the old file's that the new one lacks
    bool needsRoot;
  } kCases[] = {
      {"an ACL that grants and denies",
       {{kAccessAcl, sampleAcl()}},
       {},
       {},
       false},
      {"user attributes",
       {{"user.origin", "board"}, {"user.empty", ""}},
       {},
       {},
       false},
      {"no ACL, in a directory with a default one",
       {},
       {{kDefaultAcl, kDefault}},
       {},
       false},
      {"a capability",
       {{"user.origin", "board"}},
       {},
       {{"security.capability", sampleCapability()}},
       true},
  };
  PosixDisk disk;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && geteuid() != 0) continue;  // only root sets these
    dir.makeDirectory("GEN");
    dir.write("GEN/STATES.BBS", "old");
    const std::string bulletin = dir / "GEN/STATES.BBS";
    ASSERT_EQ(chmod(bulletin.c_str(), 0640), 0);
    Attributes all = c.file;
    all.insert(c.dropped.begin(), c.dropped.end());
    for (const auto& [name, value] : all) {
      ASSERT_EQ(setAttribute(bulletin, name, value), 0) << name;
    }
    for (const auto& [name, value] : c.directory) {
      ASSERT_EQ(setAttribute(dir / "GEN", name, value), 0) << name;
    }
    const unsigned mode = modeOf(bulletin);
    ASSERT_EQ(attributesOf(bulletin), all);
    {
      // Nothing is written, as a write would drop a capability by itself.
      InDirectory here(dir.path());
      ASSERT_FALSE(replace(disk, "GEN\\STATES.BBS", ""));
    }
    EXPECT_EQ(dir.read("GEN/STATES.BBS"), "");
    EXPECT_EQ(attributesOf(bulletin), c.file);
    EXPECT_EQ(modeOf(bulletin), mode);
    EXPECT_EQ(dir.listing(), (std::set<std::string>{"GEN", "GEN/STATES.BBS"}));
    ASSERT_EQ(std::remove(bulletin.c_str()), 0);
    ASSERT_EQ(rmdir((dir / "GEN").c_str()), 0);
  }
}

// An attribute that cannot be read from the old file or given to the new
// one fails the replacement, and the refusal names it. The old file stays
// with all it had, and no new file is left.
TEST(ReplacementFileTest, AnAttributeThatCannotBeKeptFailsAndIsNamed) {
  TempDir dir;
  const std::string why = attributesUnusable(dir.path());
  if (!why.empty()) GTEST_SKIP() << why;
  const struct {
    FaultyDisk::Call call;
    int err;
    FailureCode code;
    const char* reason;
  } kCases[] = {
      {FaultyDisk::Call::kWriteAttribute, ENOTSUP,
       FailureCode::kPathFileAccessError,
       "its ACL (system.posix_acl_access) could not be kept: Operation not "
       "supported"},
      {FaultyDisk::Call::kWriteAttribute, ENOSPC, FailureCode::kDiskFull,
       "its ACL (system.posix_acl_access) could not be kept: No space left "
       "on device"},
      {FaultyDisk::Call::kReadAttribute, EACCES,
       FailureCode::kPathFileAccessError,
       "its ACL (system.posix_acl_access) could not be read: Permission "
       "denied"},
  };
  dir.write("STATES.BBS", "old");
  ASSERT_EQ(setAttribute(dir / "STATES.BBS", kAccessAcl, sampleAcl()), 0);
  const auto before = attributesOf(dir / "STATES.BBS");
  InDirectory here(dir.path());
  PosixDisk posix;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reason);
    FaultyDisk disk(posix);
    disk.failEvery(c.call, c.err);
    const Refusal refusal = replace(disk, "STATES.BBS", "new");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, c.code);
    EXPECT_EQ(refusal->detail.path, "STATES.BBS");
    EXPECT_EQ(refusal->detail.reason, c.reason);
    EXPECT_EQ(dir.read("STATES.BBS"), "old");
    EXPECT_EQ(attributesOf(dir / "STATES.BBS"), before);
    EXPECT_EQ(dir.listing(), std::set<std::string>{"STATES.BBS"});
  }
}

// The host decides who may write the old file. Where it cannot say, the
// mode bits decide for the run's user, who is not root here.
TEST(ReplacementFileTest, TheHostSaysWhoMayReplaceAFile) {
  const struct {
    const char* name;
    long hostSays;  // 1: what the disk itself says
    unsigned mode;
    Refusal refusal;
  } kCases[] = {
      {"host says yes", 1, 0644, std::nullopt},
      {"host says no, whatever the bits", -EACCES, 0666,
       FailureCode::kPathFileAccessError},
      {"host cannot say, the others' bits allow", -ENOSYS, 0646, std::nullopt},
      {"host cannot say, only the owner's allow", -ENOSYS, 0644,
       FailureCode::kPathFileAccessError},
  };
  RunUser other = currentRunUser();
  other.uid = other.gid = 4242;
  other.groups.clear();
  TempDir dir;
  InDirectory here(dir.path());
  PosixDisk posix;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    dir.write("STATES.BBS", "old");
    ASSERT_EQ(chmod((dir / "STATES.BBS").c_str(), c.mode), 0);
    HookDisk disk(posix, ForwardingDisk::Call::kMayWrite,
                  [&c](const std::string&, const HookDisk::Pass& pass) {
                    return c.hostSays == 1 ? pass() : c.hostSays;
                  });
    const Refusal refusal = [&] {
      ReplacementFile file(disk, c.hostSays == 1 ? currentRunUser() : other);
      Refusal r = file.create("STATES.BBS");
      if (!r) r = file.write("new", 3);
      if (!r) r = file.commit();
      return r;
    }();
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(dir.read("STATES.BBS"), c.refusal ? "old" : "new");
    EXPECT_EQ(dir.listing(), std::set<std::string>{"STATES.BBS"});
  }
}

// A disk on which one path seems to have the flags chattr sets. It counts
// the new files made.
class GuardedDisk : public ForwardingDisk {
 public:
  GuardedDisk(Disk& inner, std::string path, FileGuards given)
      : ForwardingDisk(inner), path_(std::move(path)), given_(given) {}
  int guards(int handle, FileGuards* guards) override {
    const int result = ForwardingDisk::guards(handle, guards);
    if (result == 0 && pathOf(handle) == path_) *guards = given_;
    return result;
  }
  int openAt(int dir, const std::string& name, OpenFor purpose,
             unsigned mode) override {
    if (purpose == OpenFor::kNewFile) ++newFiles;
    return ForwardingDisk::openAt(dir, name, purpose, mode);
  }
  int newFiles = 0;

 private:
  std::string path_;
  FileGuards given_;
};

// An append-only or immutable directory lets a new file be made, but never
// put in place or removed again. A bulletin there cannot be replaced. Both
// are refused before anything is made.
TEST(ReplacementFileTest, AnAppendOnlyOrImmutablePlaceIsRefusedFirst) {
  const struct {
    const char* path;
    FileGuards guards;
    const char* reason;
  } kCases[] = {
      {"GEN",
       {true, false},
       "an append-only (chattr +a) directory, so no file in it can be "
       "replaced or removed"},
      {"GEN",
       {false, true},
       "an immutable (chattr +i) directory, so no file in it can be replaced "
       "or removed"},
      {"GEN/STATES.BBS",
       {true, false},
       "an append-only (chattr +a) file, which cannot be replaced"},
  };
  TempDir dir;
  dir.makeDirectory("GEN");
  dir.write("GEN/STATES.BBS", "old");
  InDirectory here(dir.path());
  PosixDisk posix;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reason);
    GuardedDisk disk(posix, c.path, c.guards);
    const Refusal refusal = replace(disk, "GEN\\STATES.BBS", "new");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, FailureCode::kPathFileAccessError);
    EXPECT_EQ(refusal->detail.path, c.path);
    EXPECT_EQ(refusal->detail.reason, c.reason);
    EXPECT_EQ(disk.newFiles, 0);
  }
  EXPECT_EQ(dir.read("GEN/STATES.BBS"), "old");
}

// A new file that cannot be removed after a failure is named for the
// operator to remove.
TEST(ReplacementFileTest, ANewFileLeftBehindIsNamed) {
  TempDir dir;
  dir.write("STATES.BBS", "old");
  InDirectory here(dir.path());
  PosixDisk posix;
  FaultyDisk disk(posix);
  disk.failEvery(FaultyDisk::Call::kWrite, EIO);
  disk.failEvery(FaultyDisk::Call::kRemoveAt, EPERM);
  const Refusal refusal = replace(disk, "STATES.BBS", "new");
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, FailureCode::kDeviceIoError);
  std::set<std::string> listing = dir.listing();
  listing.erase("STATES.BBS");
  ASSERT_EQ(listing.size(), 1u);
  const std::string left = *listing.begin();
  EXPECT_EQ(refusal->detail.reason, "Input/output error; the new file " + left +
                                        " beside it is left (Operation not "
                                        "permitted)");
  EXPECT_EQ(dir.read("STATES.BBS"), "old");
}

// Where the host cannot say who may write, the mode bits decide as the
// kernel would: the owner's bits for the owner, the group's for a member of
// the file's group by either the run's own group or a supplementary one,
// and the others' bits only for the rest.
TEST(ReplacementFileTest, TheModeBitsCountEveryGroupOfTheRun) {
  TempDir dir;
  dir.write("STATES.BBS", "old");
  struct stat st;
  ASSERT_EQ(stat((dir / "STATES.BBS").c_str(), &st), 0);
  const unsigned group = st.st_gid;
  const unsigned kNotTheFiles[] = {4242, 4243};
  ASSERT_TRUE(group != kNotTheFiles[0] && group != kNotTheFiles[1]);
  const struct {
    const char* name;
    unsigned mode;
    unsigned gid;
    std::vector<unsigned> groups;
    Refusal refusal;
  } kCases[] = {
      {"the file's group among the supplementary ones",
       0664,
       4242,
       {4243, group},
       std::nullopt},
      {"the file's group the run's own", 0664, group, {4243}, std::nullopt},
      {"in no group of the file, others may only read",
       0664,
       4242,
       {4243},
       FailureCode::kPathFileAccessError},
      {"a member whose group may not, though others may",
       0646,
       4242,
       {group},
       FailureCode::kPathFileAccessError},
  };
  InDirectory here(dir.path());
  PosixDisk posix;
  FaultyDisk disk(posix);
  disk.failEvery(FaultyDisk::Call::kMayWrite, ENOSYS);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(chmod((dir / "STATES.BBS").c_str(), c.mode), 0);
    RunUser user = currentRunUser();
    user.uid = 4242;
    user.gid = c.gid;
    user.groups = c.groups;
    {
      ReplacementFile file(disk, user);
      EXPECT_EQ(file.create("STATES.BBS"), c.refusal);
    }
    EXPECT_EQ(dir.read("STATES.BBS"), "old");
    EXPECT_EQ(dir.listing(), std::set<std::string>{"STATES.BBS"});
  }
}

namespace {

// Replaces as `user`, and adds the notes of a replacement that went well.
Refusal replaceAs(Disk& disk, const RunUser& user, const std::string& dosPath,
                  std::vector<FailureDetail>* notes) {
  ReplacementFile file(disk, user);
  Refusal r = file.create(dosPath);
  if (!r) r = file.write("new", 3);
  if (!r) r = file.commit();
  if (!r) *notes = file.notes();
  return r;
}

}  // namespace

// The old file gives its mode and attributes only when it is the run's
// user's, root's or its directory's owner's. Anyone else may have put it
// there. The new file then gets what any new file gets.
TEST(ReplacementFileTest, OnlyATrustedOwnersFileGivesWhatItHad) {
  TempDir dir;
  const std::string why = attributesUnusable(dir.path());
  if (!why.empty()) GTEST_SKIP() << why;
  constexpr unsigned kRunUser = 4242;
  constexpr unsigned kDirectoryOwner = 4343;
  const struct {
    const char* name;
    unsigned owner;
    bool kept;
  } kCases[] = {
      {"the run's user's", kRunUser, true},
      {"root's", 0, true},
      {"the directory owner's", kDirectoryOwner, true},
      {"another user's", 4444, false},
  };
  RunUser user = currentRunUser();
  user.uid = kRunUser;
  user.umask = 027;
  InDirectory here(dir.path());
  PosixDisk posix;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    dir.makeDirectory("GEN");
    dir.write("GEN/STATES.BBS", "old");
    const std::string bulletin = dir / "GEN/STATES.BBS";
    ASSERT_EQ(chmod(bulletin.c_str(), 0604), 0);
    ASSERT_EQ(setAttribute(bulletin, "user.origin", "planted"), 0);
    // Every other file seems the directory owner's.
    OwnersDisk disk(posix, kDirectoryOwner);
    ASSERT_TRUE(disk.own(bulletin, c.owner));
    std::vector<FailureDetail> notes;
    ASSERT_FALSE(replaceAs(disk, user, "GEN\\STATES.BBS", &notes));
    EXPECT_EQ(dir.read("GEN/STATES.BBS"), "new");
    EXPECT_EQ(modeOf(bulletin), c.kept ? 0604u : 0640u);
    EXPECT_EQ(attributesOf(bulletin).count("user.origin"), c.kept ? 1u : 0u);
    EXPECT_TRUE(notes.empty());
    ASSERT_EQ(std::remove(bulletin.c_str()), 0);
    ASSERT_EQ(rmdir((dir / "GEN").c_str()), 0);
  }
}

namespace {

// A disk on which the host refuses to set a file's owner with its group
// (`ownerErr`), or its group alone (`groupErr`), as it refuses a user
// other than root.
class OwnerRefusingDisk : public ForwardingDisk {
 public:
  OwnerRefusingDisk(Disk& inner, int ownerErr, int groupErr)
      : ForwardingDisk(inner), ownerErr_(ownerErr), groupErr_(groupErr) {}
  int changeOwner(int fd, unsigned uid, unsigned gid) override {
    const int err = uid == kUnchangedId ? groupErr_ : ownerErr_;
    return err != 0 ? -err : ForwardingDisk::changeOwner(fd, uid, gid);
  }

 private:
  int ownerErr_;
  int groupErr_;
};

}  // namespace

// A user who may not give the file away still keeps its group, where the
// user is in it. Where the group cannot be kept either, the group the new
// file has instead gets no access: no group bits, or, with an ACL, nothing
// in the group's entry. The mask, which is the mode's group bits then, and
// the named entries stay. The operator is told.
TEST(ReplacementFileTest, KeepsTheGroupOrClearsItsAccess) {
  TempDir dir;
  const bool hasAcls = attributesUnusable(dir.path()).empty();
  const std::string kWithoutGroup = aclBytes({{AclEntry::kOwner, 6},
                                              {AclEntry::kUser, 4, 4242},
                                              {AclEntry::kUser, 0, 4243},
                                              {AclEntry::kOwningGroup, 0},
                                              {AclEntry::kMask, 6},
                                              {AclEntry::kOther, 0}});
  const struct {
    const char* name;
    int ownerErr;
    int groupErr;
    bool acl;
    unsigned mode;        // the new file's
    std::string keptAcl;  // the new file's, where the old had one
    bool told;            // a note says the group was not kept
    Refusal refusal;
  } kCases[] = {
      {"both may be set", 0, 0, false, 0664, "", false, std::nullopt},
      {"the group alone", EPERM, 0, false, 0664, "", false, std::nullopt},
      {"the group alone, with an ACL", EPERM, 0, true, 0660, sampleAcl(), false,
       std::nullopt},
      {"neither", EPERM, EPERM, false, 0604, "", true, std::nullopt},
      {"neither, with an ACL", EPERM, EPERM, true, 0660, kWithoutGroup, true,
       std::nullopt},
      {"the group's call fails", EPERM, EIO, false, 0664, "", false,
       FailureCode::kDeviceIoError},
  };
  InDirectory here(dir.path());
  PosixDisk posix;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.acl && !hasAcls) continue;
    dir.write("STATES.BBS", "old");
    ASSERT_EQ(chmod((dir / "STATES.BBS").c_str(), 0664), 0);
    if (c.acl) {
      ASSERT_EQ(setAttribute(dir / "STATES.BBS", kAccessAcl, sampleAcl()), 0);
    }
    OwnerRefusingDisk disk(posix, c.ownerErr, c.groupErr);
    std::vector<FailureDetail> notes;
    const Refusal refusal =
        replaceAs(disk, currentRunUser(), "STATES.BBS", &notes);
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(dir.listing(), std::set<std::string>{"STATES.BBS"});
    if (refusal) {
      EXPECT_EQ(dir.read("STATES.BBS"), "old");
      EXPECT_EQ(modeOf(dir / "STATES.BBS"), 0664u);
      continue;
    }
    EXPECT_EQ(dir.read("STATES.BBS"), "new");
    EXPECT_EQ(modeOf(dir / "STATES.BBS"), c.mode);
    const auto attributes = attributesOf(dir / "STATES.BBS");
    const auto acl = attributes.find(kAccessAcl);
    EXPECT_EQ(acl == attributes.end() ? "" : acl->second, c.keptAcl);
    ASSERT_EQ(notes.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(notes[0].path, "STATES.BBS");
      EXPECT_EQ(notes[0].reason, "its group " + describeGroup(getegid()) +
                                     " could not be kept, so the group's "
                                     "access is cleared");
    }
    ASSERT_EQ(std::remove((dir / "STATES.BBS").c_str()), 0);
  }
}

// The new file's own attributes are listed, and those the old file lacks
// are taken away: here the ACL the new file got from its directory's
// default ACL. Either call failing fails the replacement.
TEST(ReplacementFileTest, AFailedAttributeCallOnTheNewFileFails) {
  TempDir dir;
  const std::string why = attributesUnusable(dir.path());
  if (!why.empty()) GTEST_SKIP() << why;
  const struct {
    ForwardingDisk::Call call;
    int err;
    FailureCode code;
    const char* reason;
  } kCases[] = {
      {ForwardingDisk::Call::kAttributeNames, EIO, FailureCode::kDeviceIoError,
       "Input/output error"},
      {ForwardingDisk::Call::kRemoveAttribute, EPERM,
       FailureCode::kPathFileAccessError,
       "its ACL (system.posix_acl_access) could not be taken from the new "
       "file: Operation not permitted"},
  };
  dir.makeDirectory("GEN");
  // The old file has no ACL, as it was made before the default ACL.
  dir.write("GEN/STATES.BBS", "old");
  ASSERT_EQ(setAttribute(dir / "GEN", kDefaultAcl,
                         aclBytes({{AclEntry::kOwner, 6},
                                   {AclEntry::kUser, 6, 4242},
                                   {AclEntry::kOwningGroup, 4},
                                   {AclEntry::kMask, 6},
                                   {AclEntry::kOther, 4}})),
            0);
  InDirectory here(dir.path());
  PosixDisk posix;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reason);
    HookDisk disk(posix, c.call,
                  [&c](const std::string& path, const HookDisk::Pass& pass) {
                    const bool onNewFile =
                        path.rfind("GEN/.STATES.BBS.", 0) == 0;
                    return onNewFile ? -c.err : pass();
                  });
    const Refusal refusal = replace(disk, "GEN\\STATES.BBS", "new");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, c.code);
    EXPECT_EQ(refusal->detail.path, "GEN/STATES.BBS");
    EXPECT_EQ(refusal->detail.reason, c.reason);
    EXPECT_EQ(dir.read("GEN/STATES.BBS"), "old");
    EXPECT_EQ(dir.listing(), (std::set<std::string>{"GEN", "GEN/STATES.BBS"}));
  }
}

// In a sticky directory that others may write, only the run's user's or
// the directory owner's file is replaced. Root's file there, in a
// directory of another user's, is refused to a run as nobody before any
// new file is made.
TEST(ReplacementFileTest, AStickyDirectoryRefusesBeforeAnythingIsMade) {
  TempDir dir;
  dir.makeDirectory("GEN");
  ASSERT_EQ(chmod((dir / "GEN").c_str(), 01777), 0);
  dir.write("GEN/STATES.BBS", "old");
  ASSERT_EQ(chmod((dir / "GEN/STATES.BBS").c_str(), 0666), 0);
  InDirectory here(dir.path());
  PosixDisk posix;
  int newFiles = 0;
  HookDisk counting(
      posix, ForwardingDisk::Call::kOpenAt,
      [&newFiles](const std::string& path, const HookDisk::Pass& pass) {
        if (path.rfind("GEN/.STATES.BBS.", 0) == 0) ++newFiles;
        return pass();
      });
  OwnersDisk disk(counting, 4242);
  ASSERT_TRUE(disk.own(dir / "GEN/STATES.BBS", 0));
  RunUser nobody = currentRunUser();
  nobody.uid = nobody.gid = 65534;
  nobody.groups.clear();
  std::vector<FailureDetail> notes;
  const Refusal refusal = replaceAs(disk, nobody, "GEN\\STATES.BBS", &notes);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, FailureCode::kPathFileAccessError);
  EXPECT_EQ(refusal->detail.path, "GEN/STATES.BBS");
  EXPECT_EQ(refusal->detail.reason,
            "a file of root (uid 0) in a sticky directory that others may "
            "write");
  EXPECT_EQ(newFiles, 0);
  EXPECT_EQ(dir.read("GEN/STATES.BBS"), "old");
  EXPECT_EQ(dir.listing(), (std::set<std::string>{"GEN", "GEN/STATES.BBS"}));
}

// A new file takes its directory's default ACL, cut to mode 0666. When the
// default ACL cannot be read, or the new file cannot be given it, nothing
// is put in place and nothing is left.
TEST(ReplacementFileTest, ANewFileThatCannotTakeTheDefaultAclFails) {
  TempDir dir;
  const std::string why = attributesUnusable(dir.path());
  if (!why.empty()) GTEST_SKIP() << why;
  const struct {
    ForwardingDisk::Call call;
    const char* on;  // the path the call fails on
    int err;
    FailureCode code;
    const char* path;
    const char* reason;
  } kCases[] = {
      {ForwardingDisk::Call::kReadAttribute, "GEN", EIO,
       FailureCode::kDeviceIoError, "GEN", "Input/output error"},
      {ForwardingDisk::Call::kWriteAttribute, "GEN/.STATES.BBS.", ENOTSUP,
       FailureCode::kPathFileAccessError, "GEN/STATES.BBS",
       "its directory's default ACL could not be given to it: Operation not "
       "supported"},
  };
  dir.makeDirectory("GEN");
  ASSERT_EQ(setAttribute(dir / "GEN", kDefaultAcl, sampleAcl()), 0);
  InDirectory here(dir.path());
  PosixDisk posix;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.reason);
    HookDisk disk(posix, c.call,
                  [&c](const std::string& path, const HookDisk::Pass& pass) {
                    return path.rfind(c.on, 0) == 0 ? -c.err : pass();
                  });
    const Refusal refusal = replace(disk, "GEN\\STATES.BBS", "new");
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, c.code);
    EXPECT_EQ(refusal->detail.path, c.path);
    EXPECT_EQ(refusal->detail.reason, c.reason);
    EXPECT_EQ(dir.listing(), std::set<std::string>{"GEN"});
  }
}

namespace {

constexpr char kLeft[] = ".STATES.BBS.4242.1a2b3c00.tmp";

// A new file that a killed run left in GEN, long ago.
void leaveTemporary(const TempDir& dir, const std::string& in = "GEN") {
  const std::string name = in + "/" + kLeft;
  dir.write(name, "left");
  ASSERT_TRUE(dir.age(name, 120));
}

// True when an exclusive lock on the file at `path` is held elsewhere.
bool isLocked(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

}  // namespace

// What earlier runs left goes only once the new file is in place, and the
// operator is told. A replacement that fails leaves it, as it leaves every
// file. A removal that fails is told too, and the replacement stands.
TEST(ReplacementFileTest, OnlyACommitRemovesWhatEarlierRunsLeft) {
  const struct {
    const char* name;
    FaultyDisk::Call call;
    int err;
    bool committed;
    const char* note;
  } kCases[] = {
      {"committed", FaultyDisk::Call::kReadLinkAt, 0, true,
       "left by an earlier run, removed"},
      {"a write fails", FaultyDisk::Call::kWrite, EIO, false, nullptr},
      {"the rename fails", FaultyDisk::Call::kRenameAt, EIO, false, nullptr},
      {"the removal fails", FaultyDisk::Call::kRemoveAt, EACCES, true,
       "left by an earlier run, and not removed (Permission denied)"},
  };
  PosixDisk posix;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.makeDirectory("GEN");
    dir.write("GEN/STATES.BBS", "old");
    leaveTemporary(dir);
    InDirectory here(dir.path());
    FaultyDisk disk(posix);
    if (c.err != 0) disk.failEvery(c.call, c.err);
    std::vector<FailureDetail> notes;
    const Refusal refusal =
        replaceAs(disk, currentRunUser(), "GEN\\STATES.BBS", &notes);
    EXPECT_EQ(!refusal, c.committed);
    EXPECT_EQ(dir.read("GEN/STATES.BBS"), c.committed ? "new" : "old");
    const bool removed = c.committed && c.err == 0;
    EXPECT_EQ(dir.exists(std::string("GEN/") + kLeft), !removed);
    ASSERT_EQ(notes.size(), c.note ? 1u : 0u);
    if (c.note) {
      EXPECT_EQ(notes[0].path, std::string("GEN/") + kLeft);
      EXPECT_EQ(notes[0].reason, c.note);
    }
  }
}

namespace {

// A disk that notes, at each write and at the rename, whether the new file
// is locked by then.
class LockWatchingDisk : public ForwardingDisk {
 public:
  using ForwardingDisk::ForwardingDisk;
  std::vector<std::string> seen;

 protected:
  long onCall(Call call, const std::string& path, const Pass& pass) override {
    if (call == Call::kWrite || call == Call::kRenameAt) {
      seen.push_back(std::string(name(call)) +
                     (isLocked(path) ? " locked" : " unlocked"));
    }
    return pass();
  }
};

}  // namespace

// The new file is locked from its first write through its rename, so no
// other run takes it for a killed run's. The lock goes with the rename.
TEST(ReplacementFileTest, TheNewFileIsLockedUntilItsRename) {
  TempDir dir;
  dir.makeDirectory("GEN");
  dir.write("GEN/STATES.BBS", "old");
  InDirectory here(dir.path());
  PosixDisk posix;
  LockWatchingDisk disk(posix);
  ReplacementFile file(disk, currentRunUser());
  ASSERT_FALSE(file.create("GEN\\STATES.BBS"));
  ASSERT_FALSE(file.write("new", 3));
  ASSERT_FALSE(file.write("er", 2));
  ASSERT_FALSE(file.commit());
  EXPECT_EQ(disk.seen, (std::vector<std::string>{"write locked", "write locked",
                                                 "renameAt locked"}));
  EXPECT_FALSE(isLocked(dir / "GEN/STATES.BBS"));
  EXPECT_EQ(dir.read("GEN/STATES.BBS"), "newer");
}

// A host that gives no lock, or no second descriptor, still gets its file.
TEST(ReplacementFileTest, AFileWithoutALockIsStillPutInPlace) {
  const struct {
    FaultyDisk::Call call;
    int err;
  } kCases[] = {{FaultyDisk::Call::kLock, ENOLCK},
                {FaultyDisk::Call::kLock, EBADF},
                {FaultyDisk::Call::kDuplicate, EMFILE}};
  PosixDisk posix;
  for (const auto& c : kCases) {
    SCOPED_TRACE(FaultyDisk::name(c.call));
    TempDir dir;
    dir.write("STATES.BBS", "old");
    InDirectory here(dir.path());
    FaultyDisk disk(posix);
    disk.failEvery(c.call, c.err);
    EXPECT_FALSE(replace(disk, "STATES.BBS", "new"));
    EXPECT_EQ(dir.read("STATES.BBS"), "new");
    EXPECT_EQ(dir.listing(), std::set<std::string>{"STATES.BBS"});
  }
}

// The directory is the one the walk reached. Moved away during the run,
// it still gets the new file, and what was left there goes. A directory
// that took its name meanwhile is not touched.
TEST(ReplacementFileTest, RemovesWhatWasLeftInTheDirectoryTheWalkReached) {
  TempDir dir;
  dir.makeDirectory("GEN");
  dir.write("GEN/STATES.BBS", "old");
  leaveTemporary(dir);
  InDirectory here(dir.path());
  PosixDisk posix;
  HookDisk disk(posix, ForwardingDisk::Call::kRenameAt,
                [&dir](const std::string&, const HookDisk::Pass& pass) {
                  std::rename((dir / "GEN").c_str(), (dir / "MOVED").c_str());
                  dir.makeDirectory("GEN");
                  leaveTemporary(dir);
                  return pass();
                });
  std::vector<FailureDetail> notes;
  ASSERT_FALSE(replaceAs(disk, currentRunUser(), "GEN\\STATES.BBS", &notes));
  EXPECT_EQ(dir.read("MOVED/STATES.BBS"), "new");
  EXPECT_EQ(dir.listing(),
            (std::set<std::string>{"GEN", std::string("GEN/") + kLeft, "MOVED",
                                   "MOVED/STATES.BBS"}));
  EXPECT_EQ(notes.size(), 1u);
}
