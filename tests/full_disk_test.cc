// A real full disk: the bulletin's directory on a small tmpfs, filled so
// that the new bulletin cannot be written. Mounting needs root (CI runs as
// root); elsewhere the test is skipped, and the fault sweep covers ENOSPC.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "tests/support/board.h"
#include "tests/support/fill_disk.h"
#include "tests/support/process_runner.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"

namespace {

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    dir_.makeDirectory("BBS");
    dir_.makeDirectory("BULL");
    mountPoint_ = dir_ / "BULL";
    if (mount("tmpfs", mountPoint_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
              "size=64k,mode=0755") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    mounted_ = true;
    dir_.write("VORMAK.CFG", "Board\r\nSysop\r\nBBS\\\r\nBULL\\STATES\r\n");
    dir_.write("BBS/USERS.DAT", userRecords({"212", "416", "999"}));
    dir_.write("BULL/STATES.BBS", kEarlierBulletin);
  }
  void TearDown() override {
    if (mounted_) umount2(mountPoint_.c_str(), MNT_DETACH);
  }

  // Fills the tmpfs until a write is refused.
  void fill() { fillDisk(dir_ / "BULL/FILLER"); }

  TempDir dir_;
  std::string mountPoint_;
  bool mounted_ = false;
};

}  // namespace

TEST_F(FullDiskTest, DiskFullLeavesTheEarlierBulletin) {
  ASSERT_NO_FATAL_FAILURE(fill());
  const Snapshot before = Snapshot::of(dir_.path());
  ProgramResult result = runProgram(dir_.path(), {ORVALMERE_BIN});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, reportLine("Disk full", "3A08:00B6"));
  EXPECT_EQ(dir_.read("BULL/STATES.BBS"), kEarlierBulletin);
  const Snapshot after = Snapshot::of(dir_.path());
  EXPECT_TRUE(after == before) << before.differences(after);

  // Nothing is left over that would stop the next run, once there is room.
  ASSERT_EQ(unlink((dir_ / "BULL/FILLER").c_str()), 0);
  result = runProgram(dir_.path(), {ORVALMERE_BIN});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(dir_.read("BULL/STATES.BBS").size(), 3207u);
}
