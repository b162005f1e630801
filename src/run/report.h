// The failure report: one line on the standard output, then, when the
// console is attended, the prompt and the wait for a key.
#ifndef ORVALMERE_RUN_REPORT_H_
#define ORVALMERE_RUN_REPORT_H_

#include <string>

#include "failure/failure.h"

// CR LF, the message, where it was raised, CR LF.
std::string failureReportText(const RunFailure& failure);

constexpr const char kFailurePrompt[] = "Hit any key to return to system";

// Where a run's failure report goes.
class FailureReport {
 public:
  virtual ~FailureReport() = default;
  virtual void report(const RunFailure& failure) = 0;
};

// The real one. Whether the console is attended (standard input and output
// both terminals) is noted once, when it is made at the start of the run.
class StandardFailureReport : public FailureReport {
 public:
  StandardFailureReport();
  void report(const RunFailure& failure) override;

 private:
  bool attended_;
};

#endif  // ORVALMERE_RUN_REPORT_H_
