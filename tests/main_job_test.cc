// The built program doing its whole job on a board in a temporary directory.
#include <gtest/gtest.h>

#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> repeated(const std::string& code, int times) {
  // A negative count must not reach this cast, which would turn it into a huge size; the failure
  // table's -1 is tested for before the call.
  return std::vector<std::string>(static_cast<std::size_t>(times), code);
}

void append(std::vector<std::string>& to,
            const std::vector<std::string>& more) {
  // The two vectors must be distinct, since inserting a vector's own range into itself is
  // undefined.
  to.insert(to.end(), more.begin(), more.end());
}

// The count shown in the cell of a label, as the bulletin writes it.
std::string cell(const std::string& label, const std::string& field) {
  // The field must be six characters, the count right-aligned in five columns and then a space: 37
  // is "   37 ".
  return label + "@X1E" + field + "@X19\xb3";
}

class MainJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.makeDirectory("BBS");
    dir_.makeDirectory("BBS/GEN");
    dir_.write("VORMAK.CFG", "Board\r\nSysop\r\nBBS\\\r\nBBS\\GEN\\STATES\r\n");
  }
  ProgramResult run() { return runProgram(dir_.path(), {ORVALMERE_BIN}); }

  TempDir dir_;
};

}  // namespace

TEST_F(MainJobTest, CountsTheTypicalBoard) {
  // 412 in New York, 37 in Ontario, 548 elsewhere listed, 3 in no list.
  const char* kOtherListed[] = {"205", "907", "714", "303", "904", "808",
                                "618", "604", "403", "902", "514", "306"};
  std::vector<std::string> codes = repeated("212", 412);
  append(codes, repeated("416", 37));
  // 548 is 45 rounds of the twelve codes and 8 more, so the first eight codes occur 46 times and
  // the last four 45 times.
  for (int i = 0; i < 548; ++i) codes.push_back(kOtherListed[i % 12]);
  // The length 3 is needed for the zero bytes: without it the string would end at the first one
  // and be empty.
  append(codes, {"999", "   ", std::string("\0\0\0", 3)});
  dir_.write("BBS/USERS.DAT", userRecords(codes));

  ProgramResult result = run();
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.out, "");
  const std::string bulletin = dir_.read("BBS/GEN/STATES.BBS");
  // Counts are padded to a fixed width, so a board of 1000 callers gives the same size as an empty
  // one.
  EXPECT_EQ(bulletin.size(), 3207u);
  EXPECT_NE(bulletin.find(cell(" NY ", "  412 ")), std::string::npos);
  EXPECT_NE(bulletin.find(cell(" Ontario" + std::string(14, ' '), "   37 ")),
            std::string::npos);
  EXPECT_NE(bulletin.find(cell(" Other Countries      ", "    3 ")),
            std::string::npos);
  EXPECT_NE(bulletin.find(" Total                @X1E 1000 @X19\xb3"),
            std::string::npos);
  EXPECT_EQ(bulletin.substr(bulletin.size() - 2), "\r\n");
  // The full listing also shows that the run leaves no working file behind.
  EXPECT_EQ(dir_.listing(),
            (std::set<std::string>{"BBS", "BBS/GEN", "BBS/GEN/STATES.BBS",
                                   "BBS/USERS.DAT", "VORMAK.CFG"}));
}

TEST_F(MainJobTest, CountsWholeRecordsOnly) {
  const struct {
    std::size_t bytes;
    const char* total;
  } kCases[] = {{0, "    0"}, {255, "    0"}, {256, "    1"}, {1000, "    3"}};
  for (const auto& c : kCases) {
    // Four records make 1024 bytes, cut here to the case's length: 1000 bytes hold three records
    // of 256 and 232 bytes over, which are not counted.
    dir_.write("BBS/USERS.DAT",
               userRecords(repeated("216", 4)).substr(0, c.bytes));
    ProgramResult result = run();
    ASSERT_EQ(result.status, 0) << c.bytes;
    const std::string bulletin = dir_.read("BBS/GEN/STATES.BBS");
    EXPECT_EQ(bulletin.size(), 3207u) << c.bytes;
    EXPECT_NE(bulletin.find(std::string(" Total                @X1E") +
                            c.total + " "),
              std::string::npos)
        << c.bytes;
  }
}

TEST_F(MainJobTest, RunningTwiceGivesTheSameFile) {
  dir_.write("BBS/USERS.DAT", userRecords({"216", "902", "999"}));
  ASSERT_EQ(run().status, 0);
  const std::string first = dir_.read("BBS/GEN/STATES.BBS");
  // This run starts with a bulletin already in place, so one that added to it would give a
  // different file.
  ASSERT_EQ(run().status, 0);
  EXPECT_EQ(dir_.read("BBS/GEN/STATES.BBS"), first);
}

// Each of these stops the run with its report, and leaves the board's files
// exactly as they were, the earlier bulletin included.
TEST_F(MainJobTest, FailuresLeaveEveryFileAsItWas) {
  const struct {
    const char* name;
    const char* line3;
    const char* line4;
    int records;  // of area code 212; -1: no user file
    const char* message;
  } kCases[] = {
      {"missing user file", "BBS\\", "BBS\\GEN\\STATES", -1, "File not found"},
      // BBS + USERS.DAT names BBSUSERS.DAT beside the directory.
      {"line 3 without backslash", "BBS", "BBS\\GEN\\STATES", 1,
       "File not found"},
      {"line 3 long, no backslash", "BOARD", "BBS\\GEN\\STATES", 1,
       "Bad file name"},
      {"missing user directory", "NONE\\", "BBS\\GEN\\STATES", 1,
       "Path not found"},
      {"empty line 4", "BBS\\", "", 1, "Bad file name"},
      {"line 4 ends in backslash", "BBS\\", "BBS\\GEN\\", 1, "Bad file name"},
      {"line 4 has a dot", "BBS\\", "BBS\\GEN\\STATES.TXT", 1, "Bad file name"},
      {"line 4 nine characters", "BBS\\", "BBS\\GEN\\STATESNOW", 1,
       "Bad file name"},
      {"missing bulletin directory", "BBS\\", "BBS\\NONE\\STATES", 1,
       "Path not found"},
      {"a state of 10000", "BBS\\", "BBS\\GEN\\STATES", 10000,
       "Illegal function call"},
  };
  for (const auto& c : kCases) {
    // A new directory for each case keeps one case's files out of the next one's listing.
    TempDir dir;
    dir.makeDirectory("BBS");
    dir.makeDirectory("BBS/GEN");
    dir.write("VORMAK.CFG",
              std::string("A\r\nB\r\n") + c.line3 + "\r\n" + c.line4 + "\r\n");
    if (c.records >= 0)
      dir.write("BBS/USERS.DAT", userRecords(repeated("212", c.records)));
    // With a bulletin already there, a run that emptied or removed it before failing would be
    // caught.
    dir.write("BBS/GEN/STATES.BBS", "earlier bulletin");
    const std::set<std::string> before = dir.listing();
    ProgramResult result = runProgram(dir.path(), {ORVALMERE_BIN});
    EXPECT_EQ(result.status, 1) << c.name;
    // Only the start of the report is compared: 2 counts the CR and LF before the message, and
    // what follows the message is left open.
    EXPECT_EQ(result.out.substr(0, 2 + std::string(c.message).size()),
              std::string("\r\n") + c.message)
        << c.name << ": " << result.out;
    EXPECT_EQ(dir.listing(), before) << c.name;
    // The listing compares names only, so the content needs its own check.
    EXPECT_EQ(dir.read("BBS/GEN/STATES.BBS"), "earlier bulletin") << c.name;
  }
}
