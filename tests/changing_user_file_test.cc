// The board keeps running while the bulletin is made: the user file may
// grow, shrink or be written under a run. A file that changed while it was
// counted is counted again from the start, at its length then, up to three
// passes in all; records appended after it was opened are never counted.
// One still changing after three passes stops the run, and the earlier
// bulletin stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <mutex>

#include "console/console.h"
#include "failure/sites.h"
#include "platform/posix_disk.h"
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

// The real disk, but the user file is changed in each of the first `times`
// passes: right after the pass has taken its length (on opening, or on the
// look after the pass before), or right after the pass's first read. Reads
// come from several threads at once on a large file.
class ChangingDisk : public ForwardingDisk {
 public:
  ChangingDisk(Disk& inner, When when, int times, std::function<void()> change)
      : ForwardingDisk(inner),
        when_(when),
        left_(times),
        change_(std::move(change)) {}

  int changes() const { return changes_; }

 protected:
  long onCall(Call call, const std::string& path, const Pass& pass) override {
    const long result = pass();
    if (!isUserFile(path)) return result;
    std::lock_guard<std::mutex> lock(mutex_);
    // The length is that of the file opened for reading, which is looked at
    // once reopened from the walk's handle, and again after each pass.
    if (call == Call::kReopenForReading) reopened_ = true;
    if (call == Call::kStatus && reopened_) armed_ = true;
    const Call after =
        when_ == When::kAfterLength ? Call::kStatus : Call::kReadAt;
    if (call == after && armed_ && left_ > 0) {
      armed_ = false;
      --left_;
      ++changes_;
      change_();
    }
    return result;
  }

 private:
  static bool isUserFile(const std::string& path) {
    return path.size() >= 9 &&
           path.compare(path.size() - 9, 9, "USERS.DAT") == 0;
  }

  std::mutex mutex_;
  When when_;
  int left_;
  std::function<void()> change_;
  bool reopened_ = false;
  bool armed_ = false;
  int changes_ = 0;
};

// The count a bulletin shows beside a label.
int shownCount(const std::string& bulletin, const std::string& label) {
  const std::string key = label + "@X1E";
  const std::size_t at = bulletin.find(key);
  if (at == std::string::npos) return -1;
  return std::stoi(bulletin.substr(at + key.size(), 6));
}

const std::string kOntario = " Ontario              ";
const std::string kOther = " Other Countries      ";
const std::string kTotal = " Total                ";

const std::string kUserPath = "BBS/USERS.DAT";

// A board whose user file holds `records` records of New York, British
// Columbia and no place in turn (so that no count passes its field), and an
// earlier bulletin.
void makeStatesBoard(const TempDir& dir, int records) {
  dir.write("VORMAK.CFG", "Board\r\nSysop\r\nBBS\\\r\nBBS\\STATES\r\n");
  dir.makeDirectory("BBS");
  const std::string kCodes[] = {"212", "604", "999"};
  std::vector<std::string> codes;
  for (int i = 0; i < records; ++i) codes.push_back(kCodes[i % 3]);
  dir.write(kUserPath, userRecords(codes));
  dir.write("BBS/STATES.BBS", kEarlierBulletin);
}

// Writes the first record again as one of 416 (Ontario), in place, and
// moves the time of last write on by a second, as a file system with
// coarse times might not.
void rewriteFirstRecord(const std::string& hostPath) {
  const std::string record = userRecords({"416"});
  const int fd = open(hostPath.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, record.data(), record.size(), 0),
            static_cast<ssize_t>(record.size()));
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  const struct timespec times[2] = {
      st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
  ASSERT_EQ(futimens(fd, times), 0);
  close(fd);
}

void appendOntario(const std::string& hostPath, int records) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::app);
  out << userRecords(std::vector<std::string>(records, "416"));
}

constexpr int kBlock = static_cast<int>(UserFile::kBlockRecords);
// Counted on several threads, where there are cores for them.
constexpr int kLarge = 20000;

}  // namespace

TEST(ChangingUserFileTest, CountsTheFileAsItIsOnceAPassFindsItUnchanged) {
  // Two read blocks: the cuts land in the second, after the first is read.
  constexpr int kRecords = kBlock + kBlock / 2;
  constexpr int kCut = kBlock + kBlock / 4;  // a record of the second block
  enum Change { kAppend, kTruncate, kRewrite };
  const struct {
    const char* name;
    int records;
    When when;
    Change change;
    long newLength;  // of a cut
    int total;
    int ontario;
    const char* note;  // on the bytes after the last record, or ""
  } kCases[] = {
      {"appended after opening", kRecords, When::kAfterLength, kAppend, 0,
       kRecords, 0, ""},
      {"emptied after opening", kRecords, When::kAfterLength, kTruncate, 0, 0,
       0, ""},
      {"cut inside a record's telephone", kRecords, When::kAfterFirstBlock,
       kTruncate, kCut * 256L + 80, kCut, 0,
       "41,040 bytes is not a whole number of 256-byte records; the last 80 "
       "bytes are not counted"},
      {"cut after a record's telephone", kRecords, When::kAfterFirstBlock,
       kTruncate, kCut * 256L + 100, kCut, 0,
       "41,060 bytes is not a whole number of 256-byte records; the last 100 "
       "bytes are not counted"},
      {"cut to the records already read", kRecords, When::kAfterFirstBlock,
       kTruncate, kBlock * 256L, kBlock, 0, ""},
      {"a record read already written again", kRecords, When::kAfterFirstBlock,
       kRewrite, 0, kRecords, 1, ""},
      {"appended after opening, on threads", kLarge, When::kAfterLength,
       kAppend, 0, kLarge, 0, ""},
      {"appended while the threads count", kLarge, When::kAfterFirstBlock,
       kAppend, 0, kLarge, 0, ""},
      {"cut while the threads count", kLarge, When::kAfterFirstBlock, kTruncate,
       17000 * 256L, 17000, 0, ""},
      {"cut below the threads' size", kLarge, When::kAfterFirstBlock, kTruncate,
       9000 * 256L, 9000, 0, ""},
      {"a record written again while the threads count", kLarge,
       When::kAfterFirstBlock, kRewrite, 0, kLarge, 1, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    makeStatesBoard(dir, c.records);
    const std::string hostPath = dir / kUserPath;
    PosixDisk posix;
    ChangingDisk disk(posix, c.when, 1, [&] {
      switch (c.change) {
        case kAppend:
          appendOntario(hostPath, 500);
          break;
        case kTruncate:
          ASSERT_EQ(truncate(hostPath.c_str(), c.newLength), 0);
          break;
        case kRewrite:
          rewriteFirstRecord(hostPath);
          break;
      }
    });
    InDirectory here(dir.path());
    Console console;
    RecordedReports reports;
    const int status = runOrvalmere(disk, console, reports);
    EXPECT_EQ(reports.messages(), std::vector<std::string>{});
    ASSERT_EQ(status, 0);
    ASSERT_EQ(disk.changes(), 1);
    const std::string bulletin = dir.read("BBS/STATES.BBS");
    ASSERT_EQ(bulletin.size(), 3207u);
    EXPECT_EQ(shownCount(bulletin, kTotal), c.total);
    EXPECT_EQ(shownCount(bulletin, kOntario), c.ontario);
    EXPECT_EQ(shownCount(bulletin, kOther), c.total / 3);
    const std::vector<std::string> notes =
        *c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{};
    EXPECT_EQ(reports.noteReasons(), notes);
  }
}

// Each pass finds the file one record shorter than it began. Two changes
// leave the third pass to count it; a third stops the run at the records'
// address, before the bulletin is made.
TEST(ChangingUserFileTest, AFileStillChangingAfterThreePassesStopsTheRun) {
  for (int records : {kBlock + kBlock / 2, kLarge}) {
    for (int times : {2, 3}) {
      SCOPED_TRACE(std::to_string(records) + " records, " +
                   std::to_string(times) + " changes");
      TempDir dir;
      makeStatesBoard(dir, records);
      const std::string hostPath = dir / kUserPath;
      long length = records * 256L;
      PosixDisk posix;
      ChangingDisk disk(posix, When::kAfterFirstBlock, times, [&] {
        length -= 256;
        ASSERT_EQ(truncate(hostPath.c_str(), length), 0);
      });
      InDirectory here(dir.path());
      Console console;
      RecordedReports reports;
      const int status = runOrvalmere(disk, console, reports);
      EXPECT_EQ(disk.changes(), times);
      if (times < 3) {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(reports.messages(), std::vector<std::string>{});
        EXPECT_EQ(shownCount(dir.read("BBS/STATES.BBS"), kTotal),
                  records - times);
        continue;
      }
      EXPECT_EQ(status, 1);
      ASSERT_EQ(reports.failures.size(), 1u);
      const RunFailure& failure = reports.failures[0];
      EXPECT_EQ(failure.code(), FailureCode::kPathFileAccessError);
      EXPECT_EQ(failureAddress(failure.site()), "2C41:0047");
      EXPECT_EQ(failure.detail().reason,
                "changed while it was counted, in each of 3 passes: " +
                    groupedNumber(static_cast<std::uint64_t>(records)) +
                    " records at opening, " +
                    groupedNumber(static_cast<std::uint64_t>(records - 3)) +
                    " now");
      EXPECT_EQ(dir.read("BBS/STATES.BBS"), kEarlierBulletin);
      EXPECT_TRUE(reports.notes.empty());
    }
  }
}
