#include "run/report.h"

#include <gtest/gtest.h>

#include "failure/sites.h"
#include "tests/support/reports.h"

TEST(FailureReportTest, ReportIsOneLineBetweenLineEnds) {
  RunFailure failure(FailureCode::kFileNotFound, FailureSite{0x1A2B, 0x003C});
  EXPECT_EQ(failureReportText(failure),
            reportLine("File not found", "1A2B:003C"));
}

// The line on standard error says what the failure carries, and where it
// carries nothing, the file its site concerns and the message.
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
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(failureDetailText(RunFailure(c.code, c.site, c.detail)), c.line);
  }
}
