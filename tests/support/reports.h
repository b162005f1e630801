// For tests: the failure report's text, and a report that keeps the
// failures it is given instead of writing them.
#ifndef ORVALMERE_TESTS_SUPPORT_REPORTS_H_
#define ORVALMERE_TESTS_SUPPORT_REPORTS_H_

#include <string>
#include <vector>

#include "run/report.h"

// What stands between the message and the address in a report line.
constexpr char kReportWhere[] =
    " in line No line number in module VORMAK15 at address ";

// The report line a failure writes.
inline std::string reportLine(const std::string& message,
                              const std::string& address) {
  return "\r\n" + message + kReportWhere + address + "\r\n";
}

class RecordedReports : public FailureReport {
 public:
  void report(const RunFailure& failure) override {
    failures.push_back(failure);
  }

  std::vector<FailureCode> codes() const {
    std::vector<FailureCode> codes;
    for (const RunFailure& failure : failures) codes.push_back(failure.code());
    return codes;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> messages;
    for (const RunFailure& failure : failures) {
      messages.push_back(failureMessage(failure.code()));
    }
    return messages;
  }

  std::vector<RunFailure> failures;
};

#endif  // ORVALMERE_TESTS_SUPPORT_REPORTS_H_
