// The board keeps running while the bulletin is made: the user file may
// grow or shrink under a run. Records appended after the file was opened
// are not read; records that a shrinking file no longer has read as zero
// bytes and count as Other Countries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "console/console.h"
#include "platform/disk.h"
#include "run/report.h"
#include "run/run.h"
#include "tally/user_file.h"
#include "tests/support/board.h"
#include "tests/support/forwarding_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"

namespace {

enum class When { kAfterLength, kAfterFirstBlock };

// The real disk, but the user file is changed once: right after its length
// has been taken, or right after the first block of records has been read.
class ChangingDisk : public ForwardingDisk {
 public:
  ChangingDisk(Disk& inner, When when, std::function<void()> change)
      : ForwardingDisk(inner), when_(when), change_(std::move(change)) {}

  bool changed() const { return changed_; }

 protected:
  long onCall(Call call, const std::string& path, const Pass& pass) override {
    const long result = pass();
    const Call after =
        when_ == When::kAfterLength ? Call::kStatus : Call::kReadAt;
    // The length is that of the file opened for reading, which is looked at
    // once reopened from the walk's handle.
    if (call == Call::kReopenForReading && isUserFile(path)) reopened_ = true;
    if (call == after && reopened_ && isUserFile(path) && !changed_) {
      changed_ = true;
      change_();
    }
    return result;
  }

 private:
  static bool isUserFile(const std::string& path) {
    return path.size() >= 9 &&
           path.compare(path.size() - 9, 9, "USERS.DAT") == 0;
  }

  When when_;
  std::function<void()> change_;
  bool reopened_ = false;
  bool changed_ = false;
};

// The count a bulletin shows beside a label.
int shownCount(const std::string& bulletin, const std::string& label) {
  const std::string key = label + "@X1E";
  const std::size_t at = bulletin.find(key);
  if (at == std::string::npos) return -1;
  return std::stoi(bulletin.substr(at + key.size(), 6));
}

const std::string kNewYork = " NY ";
const std::string kOntario = " Ontario              ";
const std::string kOther = " Other Countries      ";
const std::string kTotal = " Total                ";

}  // namespace

TEST(ChangingUserFileTest, CountsTheRecordsTheFileHadWhenOpened) {
  // Two read blocks: the cuts land in the second, after the first is read.
  constexpr int kBlock = static_cast<int>(UserFile::kBlockRecords);
  constexpr int kRecords = kBlock + kBlock / 2;
  constexpr int kCut = kBlock + kBlock / 4;  // a record of the second block
  const std::string userPath = "BBS/USERS.DAT";
  const struct {
    const char* name;
    When when;
    long newLength;  // -1: append 500 records of 416 (Ontario) instead
    int newYork;
    int other;
  } kCases[] = {
      {"appended after opening", When::kAfterLength, -1, kRecords, 0},
      {"emptied after opening", When::kAfterLength, 0, 0, kRecords},
      {"cut inside a record's telephone", When::kAfterFirstBlock,
       kCut * 256L + 80, kCut, kRecords - kCut},
      {"cut after a record's telephone", When::kAfterFirstBlock,
       kCut * 256L + 100, kCut + 1, kRecords - kCut - 1},
      {"cut to the records already read", When::kAfterFirstBlock, kBlock * 256L,
       kBlock, kRecords - kBlock},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("VORMAK.CFG", "Board\r\nSysop\r\nBBS\\\r\nBBS\\STATES\r\n");
    dir.makeDirectory("BBS");
    dir.write(userPath, userRecords(std::vector<std::string>(kRecords, "212")));
    const std::string hostPath = dir / userPath;
    PosixDisk posix;
    ChangingDisk disk(posix, c.when, [&] {
      if (c.newLength < 0) {
        std::ofstream out(hostPath, std::ios::binary | std::ios::app);
        out << userRecords(std::vector<std::string>(500, "416"));
      } else {
        ASSERT_EQ(truncate(hostPath.c_str(), c.newLength), 0);
      }
    });
    InDirectory here(dir.path());
    Console console;
    RecordedReports reports;
    const int status = runOrvalmere(disk, console, reports);
    EXPECT_EQ(reports.messages(), std::vector<std::string>{});
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(disk.changed());
    const std::string bulletin = dir.read("BBS/STATES.BBS");
    ASSERT_EQ(bulletin.size(), 3207u);
    EXPECT_EQ(shownCount(bulletin, kNewYork), c.newYork);
    EXPECT_EQ(shownCount(bulletin, kOntario), 0);
    EXPECT_EQ(shownCount(bulletin, kOther), c.other);
    EXPECT_EQ(shownCount(bulletin, kTotal), kRecords);
  }
}
