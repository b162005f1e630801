#include "run/report.h"

#include <gtest/gtest.h>

TEST(FailureReportTest, ReportIsOneLineBetweenLineEnds) {
  RunFailure failure(FailureCode::kFileNotFound, FailureSite{0x1A2B, 0x003C});
  EXPECT_EQ(failureReportText(failure),
            "\r\nFile not found in line No line number in module VORMAK15 at "
            "address 1A2B:003C\r\n");
}
