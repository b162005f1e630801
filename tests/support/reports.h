// For tests: the failure report's text, and a report that keeps the
// failures and notes it is given instead of writing them.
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
  void note(const FailureDetail& detail) override { notes.push_back(detail); }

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

  // The notes' texts, without their paths.
  std::vector<std::string> noteReasons() const {
    std::vector<std::string> reasons;
    for (const FailureDetail& detail : notes) reasons.push_back(detail.reason);
    return reasons;
  }

  std::vector<RunFailure> failures;
  std::vector<FailureDetail> notes;
};

#endif  // ORVALMERE_TESTS_SUPPORT_REPORTS_H_
