// The failure report: one line on the standard output, then, when the
// console is attended, the prompt and the wait for a key; and a line in the
// host's words on standard error, for the operator. Notes on the inputs go
// there too.
#ifndef ORVALMERE_RUN_REPORT_H_
#define ORVALMERE_RUN_REPORT_H_

#include <string>

#include "failure/failure.h"

class Console;

// CR LF, the message, where it was raised, CR LF.
std::string failureReportText(const RunFailure& failure);

// "orvalmere: PATH: REASON" and a line end: the file concerned and what the
// host said, or what the run refused. Where the failure carries no path, the
// file its site concerns; where no reason, the message. Control characters
// are shown as cat -A shows them, and C1 and bidirectional controls in UTF-8
// as '?', so none reaches the terminal.
std::string failureDetailText(const RunFailure& failure);

// "orvalmere: PATH: TEXT" and a line end, shown as above: what the operator
// should know of an input that the run took all the same.
std::string noteText(const FailureDetail& note);

constexpr const char kFailurePrompt[] = "Hit any key to return to system";

// Where a run's failure report goes.
class FailureReport {
 public:
  virtual ~FailureReport() = default;
  // The report line, and the prompt when the console is attended.
  virtual void report(const RunFailure& failure) = 0;
  // After it, the host's words, below what `console` shows.
  virtual void explain(const RunFailure& /*failure*/, Console& /*console*/) {}
  // A note on an input, once the console is done with.
  virtual void note(const FailureDetail& /*note*/) {}
};

// The real one. Whether the console is attended (standard input and output
// both terminals) is noted once, when it is made at the start of the run.
class StandardFailureReport : public FailureReport {
 public:
  StandardFailureReport();
  void report(const RunFailure& failure) override;
  void explain(const RunFailure& failure, Console& console) override;
  void note(const FailureDetail& note) override;

 private:
  bool attended_;
  bool outputIsTerminal_;
};

#endif  // ORVALMERE_RUN_REPORT_H_
