#include "files/temporaries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix_disk.h"
#include "platform/process.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/owners_disk.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr long kOld = 120;  // seconds: well past the minute

// A handle on a test's directory, as a walk would hold it.
class DirectoryHandle {
 public:
  DirectoryHandle(Disk& disk, const std::string& path)
      : handle_(disk,
                disk.openAt(kCurrentDirectory, path, OpenFor::kHandle, 0)) {}
  int fd() const { return handle_.fd(); }

 private:
  FileHandle handle_;
};

// The notes of one sweep of the directory `handle` for the target
// STATES.BBS, as if the directory were GEN, at the host's time now.
std::vector<FailureDetail> sweep(Disk& disk, const DirectoryHandle& handle) {
  std::vector<FailureDetail> notes;
  removeLeftTemporaries(disk, {handle.fd(), "GEN", "STATES.BBS"}, getuid(),
                        realTimeNanoseconds(), &notes);
  return notes;
}

std::string shown(const std::vector<FailureDetail>& notes) {
  std::string text;
  for (const FailureDetail& note : notes) {
    text += note.path + ": " + note.reason + "\n";
  }
  return text;
}

}  // namespace

// The form temporaryName gives, and nothing near it: another case, another
// target, another end, a digit that is not one, or a part missing.
TEST(TemporaryNameTest, OnlyTheRunsOwnFormMatches) {
  const struct {
    const char* name;
    bool matches;
  } kCases[] = {
      {".STATES.BBS.4242.1a2b3c00.tmp", true},
      {".STATES.BBS.1.00063.tmp", true},
      {".STATES.BBS.4194304.3b9ac9ff63.tmp", true},
      {".STATES.BBS.7.000.tmp", true},
      {".states.bbs.4242.1a2b3c00.tmp", false},
      {".States.BBS.4242.1a2b3c00.tmp", false},
      {".STATES.BBS.4242.1A2B3C00.tmp", false},
      {".STATES.BBS.4242.1a2b3c00.TMP", false},
      {"STATES.BBS.4242.1a2b3c00.tmp", false},
      {".OTHER.BBS.4242.1a2b3c00.tmp", false},
      {".STATES.BBS.BAK.4242.1a2b3c00.tmp", false},
      {".STATES.BBS.4242.1a2b3c00.tmp~", false},
      {".STATES.BBS.4242.1a2b3c00.tmp.tmp", false},
      {".STATES.BBS.4242.1a2b3c00", false},
      {".STATES.BBS..1a2b3c00.tmp", false},
      {".STATES.BBS.4242..tmp", false},
      {".STATES.BBS.4242.tmp", false},
      {".STATES.BBS.0.1a2b3c00.tmp", false},
      {".STATES.BBS.04242.1a2b3c00.tmp", false},
      {".STATES.BBS.-4242.1a2b3c00.tmp", false},
      {".STATES.BBS.4242.1a.tmp", false},
      {".STATES.BBS.4242.1a2b3c00000.tmp", false},
      {".STATES.BBS.4242.1a2b3g00.tmp", false},
      {".STATES.BBS.4242.1a2b.3c00.tmp", false},
      {".STATES.BBS.4242.1a2b3c00 .tmp", false},
      {".STATES.BBS", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(isTemporaryName("STATES.BBS", c.name), c.matches) << c.name;
  }
  for (int attempt : {0, 1, 99}) {
    const std::string made = temporaryName("STATES.BBS", attempt);
    EXPECT_TRUE(isTemporaryName("STATES.BBS", made)) << made;
    EXPECT_FALSE(isTemporaryName("STATES.BB", made)) << made;
  }
}

// One sweep among everything that bears, or nearly bears, a temporary's
// name. Only the plain files of the run's user, a minute old, with one
// name and no lock, go. Each is noted. A link is not followed.
TEST(LeftTemporariesTest, RemovesOnlyWhatNoRunCanHold) {
  TempDir dir;
  const std::vector<std::string> kStale = {".STATES.BBS.4242.1a2b3c00.tmp",
                                           ".STATES.BBS.4243.1a2b3c01.tmp"};
  const std::string kHeld = ".STATES.BBS.4244.1a2b3c02.tmp";
  const std::string kYoung = ".STATES.BBS.4245.1a2b3c03.tmp";
  const std::string kOthers = ".STATES.BBS.4246.1a2b3c04.tmp";
  const std::string kLink = ".STATES.BBS.4247.1a2b3c05.tmp";
  const std::string kDirectory = ".STATES.BBS.4248.1a2b3c06.tmp";
  const std::string kFifo = ".STATES.BBS.4249.1a2b3c07.tmp";
  const std::string kSecondName = ".STATES.BBS.4250.1a2b3c08.tmp";
  const std::vector<std::string> kOtherForms = {
      ".states.bbs.4251.1a2b3c09.tmp", ".STATES.BBS.4251.1A2B3C09.tmp",
      "STATES.BBS.4251.1a2b3c09.tmp", ".OTHER.BBS.4251.1a2b3c09.tmp",
      ".STATES.BBS.4251.1a2b3c09.tmp~"};
  std::set<std::string> kept = {"STATES.BBS", "DATA", "OLD"};
  for (const std::string& name : kept) dir.write(name, name);
  for (const std::string& name : kStale) dir.write(name, "left");
  for (const std::string& name : kOtherForms) dir.write(name, "other");
  for (const std::string& name : {kHeld, kYoung, kOthers}) {
    dir.write(name, "kept");
  }
  ASSERT_EQ(symlink("OLD", (dir / kLink).c_str()), 0);
  dir.makeDirectory(kDirectory);
  ASSERT_EQ(mkfifo((dir / kFifo).c_str(), 0600), 0);
  ASSERT_EQ(link((dir / "DATA").c_str(), (dir / kSecondName).c_str()), 0);
  for (const std::string& name : dir.listing()) {
    if (name != kYoung) {
      ASSERT_TRUE(dir.age(name, kOld)) << name;
    }
  }
  kept.insert({kHeld, kYoung, kOthers, kLink, kDirectory, kFifo, kSecondName});
  kept.insert(kOtherForms.begin(), kOtherForms.end());
  const int held = open((dir / kHeld).c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  PosixDisk posix;
  OwnersDisk disk(posix, getuid());
  ASSERT_TRUE(disk.own(dir / kOthers, getuid() + 1));

  const std::vector<FailureDetail> notes =
      sweep(disk, DirectoryHandle(disk, dir.path()));
  close(held);
  EXPECT_EQ(dir.listing(), kept);
  EXPECT_EQ(dir.read("OLD"), "OLD");
  EXPECT_EQ(dir.read("DATA"), "DATA");
  std::set<std::string> noted;
  for (const FailureDetail& note : notes) {
    EXPECT_EQ(note.reason, "left by an earlier run, removed") << note.path;
    noted.insert(note.path);
  }
  EXPECT_EQ(noted,
            (std::set<std::string>{"GEN/" + kStale[0], "GEN/" + kStale[1]}));
  EXPECT_EQ(notes.size(), 2u);
}

// The minute counts from the last write: a temporary written a minute ago
// to the nanosecond may still be one that a live run is about to lock.
TEST(LeftTemporariesTest, AMinuteOldIsYoungAndANanosecondMoreIsNot) {
  TempDir dir;
  const std::string kName = ".STATES.BBS.4242.1a2b3c00.tmp";
  dir.write(kName, "left");
  struct stat st;
  ASSERT_EQ(stat((dir / kName).c_str(), &st), 0);
  const std::int64_t written =
      st.st_mtim.tv_sec * std::int64_t{1000000000} + st.st_mtim.tv_nsec;
  const std::int64_t kMinute = std::int64_t{60} * 1000000000;
  PosixDisk disk;
  DirectoryHandle handle(disk, dir.path());
  const TemporaryPlace place{handle.fd(), ".", "STATES.BBS"};
  for (std::int64_t now : {written - kMinute, written, written + kMinute}) {
    std::vector<FailureDetail> notes;
    removeLeftTemporaries(disk, place, getuid(), now, &notes);
    EXPECT_TRUE(notes.empty()) << shown(notes);
    EXPECT_TRUE(dir.exists(kName));
  }
  std::vector<FailureDetail> notes;
  removeLeftTemporaries(disk, place, getuid(), written + kMinute + 1, &notes);
  EXPECT_EQ(shown(notes), kName + ": left by an earlier run, removed\n");
  EXPECT_FALSE(dir.exists(kName));
}

// A call that fails keeps the temporary. The operator hears of a removal
// that failed, and of a lock that could not be tried; a look that fails
// says nothing, since the file may be anything. Nothing is thrown.
TEST(LeftTemporariesTest, AFailedCallKeepsTheTemporary) {
  const std::string kName = ".STATES.BBS.4242.1a2b3c00.tmp";
  const struct {
    FaultyDisk::Call call;
    int err;
    const char* note;
  } kCases[] = {
      {FaultyDisk::Call::kRemoveAt, EACCES,
       "left by an earlier run, and not removed (Permission denied)"},
      {FaultyDisk::Call::kRemoveAt, EROFS,
       "left by an earlier run, and not removed (Read-only file system)"},
      {FaultyDisk::Call::kLock, ENOLCK,
       "kept: its lock cannot be tried, so it may be a live run's (No locks "
       "available)"},
      {FaultyDisk::Call::kReadDirectory, EIO, nullptr},
      {FaultyDisk::Call::kOpenAt, EACCES, nullptr},
      {FaultyDisk::Call::kReopenForReading, EACCES, nullptr},
      {FaultyDisk::Call::kStatus, EIO, nullptr},
  };
  PosixDisk posix;
  for (const auto& c : kCases) {
    SCOPED_TRACE(FaultyDisk::name(c.call));
    TempDir dir;
    dir.write(kName, "left");
    ASSERT_TRUE(dir.age(kName, kOld));
    FaultyDisk disk(posix);
    DirectoryHandle handle(disk, dir.path());
    disk.failEvery(c.call, c.err);
    const std::vector<FailureDetail> notes = sweep(disk, handle);
    EXPECT_EQ(shown(notes),
              c.note ? "GEN/" + kName + ": " + c.note + "\n" : "");
    EXPECT_EQ(dir.read(kName), "left");
  }
}

namespace {

// A disk on which another run swaps the name for a new file of its own
// between the look at a temporary and its opening.
class SwappingDisk : public ForwardingDisk {
 public:
  SwappingDisk(Disk& inner, const TempDir& dir, std::string name)
      : ForwardingDisk(inner), dir_(dir), name_(std::move(name)) {}

 protected:
  long onCall(Call call, const std::string& path, const Pass& pass) override {
    if (call == Call::kReopenForReading && !swapped_) {
      swapped_ = true;
      std::remove((dir_ / name_).c_str());
      dir_.write(name_, "another run's");
      dir_.age(name_, kOld);
    }
    return ForwardingDisk::onCall(call, path, pass);
  }

 private:
  const TempDir& dir_;
  std::string name_;
  bool swapped_ = false;
};

}  // namespace

// What is opened is looked at again. The name now leads to a file that was
// never looked at, which stays.
TEST(LeftTemporariesTest, ATemporarySwappedWhileLookedAtIsKept) {
  TempDir dir;
  const std::string kName = ".STATES.BBS.4242.1a2b3c00.tmp";
  dir.write(kName, "left");
  ASSERT_TRUE(dir.age(kName, kOld));
  PosixDisk posix;
  SwappingDisk disk(posix, dir, kName);
  const std::vector<FailureDetail> notes =
      sweep(disk, DirectoryHandle(disk, dir.path()));
  EXPECT_EQ(shown(notes), "");
  EXPECT_EQ(dir.read(kName), "another run's");
}
