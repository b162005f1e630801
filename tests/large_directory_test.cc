// The built program with its bulletin in a directory of 200,000 long names,
// none of them the bulletin's: the names are read one at a time, so the
// run's peak memory is what it is beside an empty directory, give or take
// a little, and not the size of the listing (about 50 MB here).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/board.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kNames = 200000;
constexpr long kSlackKilobytes = 16 * 1024;

// The peak resident size of the program run in `dir`, in kilobytes, or -1.
long peakKilobytes(const std::string& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(dir.c_str()) != 0) _exit(127);
    for (int fd : {0, 1, 2}) dup2(null, fd);
    execl(ORVALMERE_BIN, ORVALMERE_BIN, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// A board whose line 4 is .\GEN\STATES.
void makeBoard(const TempDir& dir) {
  dir.write("VORMAK.CFG", "Board\r\nSysop\r\n.\\\r\n.\\GEN\\STATES\r\n");
  dir.write("USERS.DAT", userRecords({"212", "416", "999"}));
  dir.makeDirectory("GEN");
}

}  // namespace

TEST(LargeDirectoryTest, ALookupHoldsNoListing) {
  TempDir empty;
  makeBoard(empty);
  TempDir large;
  makeBoard(large);
  const std::string gen = large / "GEN";
  const int dirFd = open(gen.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dirFd, 0);
  const std::string padding(200, 'n');
  for (int i = 0; i < kNames; ++i) {
    const std::string name = padding + std::to_string(i);
    const int fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }
  close(dirFd);
  const long baseline = peakKilobytes(empty.path());
  const long peak = peakKilobytes(large.path());
  ASSERT_GT(baseline, 0);
  ASSERT_GT(peak, 0);
  EXPECT_LT(peak, baseline + kSlackKilobytes)
      << "peak " << peak << " kB beside " << baseline << " kB";
  EXPECT_EQ(large.read("GEN/STATES.BBS").size(), 3207u);
  RecordProperty("peak_kilobytes", std::to_string(peak));
  RecordProperty("baseline_kilobytes", std::to_string(baseline));
}
