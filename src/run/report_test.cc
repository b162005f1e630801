#include "run/report.h"

#include <gtest/gtest.h>

#include "failure/sites.h"
#include "tests/support/reports.h"

TEST(FailureReportTest, ReportIsOneLineBetweenLineEnds) {
  RunFailure failure(FailureCode::kFileNotFound, FailureSite{0x1A2B, 0x003C});
  EXPECT_EQ(failureReportText(failure),
            reportLine("File not found", "1A2B:003C"));
}

// The line on standard error says what the failure carries. When it carries
// nothing, the line gives the file of its site and the message.
TEST(FailureReportTest, DetailLineInTheHostsWords) {
  const struct {
    FailureCode code;
    FailureSite site;
    FailureDetail detail;
    const char* line;
  } kCases[] = {
      {FailureCode::kPathFileAccessError,
       sites::kBulletinCreate,
       {"/srv/bbs/GEN/STATES.BBS", "Permission denied"},
       "orvalmere: /srv/bbs/GEN/STATES.BBS: Permission denied\n"},
      {FailureCode::kIllegalFunctionCall,
       sites::kCountField,
       {"",
        "the Canada total is 10,000, more than a count field holds "
        "(9,999)"},
       "orvalmere: the Canada total is 10,000, more than a count field holds "
       "(9,999)\n"},
      {FailureCode::kPathNotFound,
       sites::kUserFileOpen,
       {"/srv/bbs/BULLET~1", ""},
       "orvalmere: /srv/bbs/BULLET~1: Path not found\n"},
      {FailureCode::kInputPastEndOfFile,
       sites::kConfigPastEnd,
       {},
       "orvalmere: VORMAK.CFG: Input past end of file\n"},
      {FailureCode::kDeviceIoError,
       sites::kUserFileRead,
       {},
       "orvalmere: the user file: Device I/O error\n"},
      {FailureCode::kOutOfMemory,
       sites::kOutOfMemory,
       {},
       "orvalmere: Out of memory\n"},
      {FailureCode::kBadFileName,
       sites::kBulletinCreate,
       {"", "C:\\BBS\\\x1b[2JX\x7f: not a name MS-DOS allows"},
       "orvalmere: C:\\BBS\\^[[2JX^?: not a name MS-DOS allows\n"},
      // A zero byte is shown too, and ends nothing.
      {FailureCode::kBadFileName,
       sites::kUserFileOpen,
       {"", std::string("C:\\B\0BS\\", 8) + "USERS.DAT: not a name"},
       "orvalmere: C:\\B^@BS\\USERS.DAT: not a name\n"},
      // A right-to-left override and a C1 CSI in UTF-8 are not obeyed. Code
      // page 437's letters (0x8E, 0x99) and other UTF-8 stay.
      {FailureCode::kPathNotFound,
       sites::kBulletinCreate,
       {"/srv/bbs/\xe2\x80\xaeSBB.\xc2\x9b"
        "2J\x8e\x99\xc3\xa9",
        "x"},
       "orvalmere: /srv/bbs/???SBB.??2J\x8e\x99\xc3\xa9: x\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(failureDetailText(RunFailure(c.code, c.site, c.detail)), c.line);
  }
}
