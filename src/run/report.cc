#include "run/report.h"

#include "platform/process.h"

std::string failureReportText(const RunFailure& failure) {
  return std::string("\r\n") + failureMessage(failure.code()) +
         " in line No line number in module VORMAK15 at address " +
         failureAddress(failure.site()) + "\r\n";
}

StandardFailureReport::StandardFailureReport()
    : attended_(standardInputIsTerminal() && standardOutputIsTerminal()) {}

void StandardFailureReport::report(const RunFailure& failure) {
  writeStandardOutput(failureReportText(failure));
  if (!attended_) return;
  writeStandardOutput(std::string("\r\n") + kFailurePrompt);
  waitForKey();
  writeStandardOutput("\r\n");
}
