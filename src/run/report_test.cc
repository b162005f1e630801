#include "run/report.h"

#include <gtest/gtest.h>

#include "tests/support/reports.h"

TEST(FailureReportTest, ReportIsOneLineBetweenLineEnds) {
  RunFailure failure(FailureCode::kFileNotFound, FailureSite{0x1A2B, 0x003C});
  EXPECT_EQ(failureReportText(failure),
            reportLine("File not found", "1A2B:003C"));
}
