// The failure report. One line goes to standard output, followed by the
// prompt and the wait for a key when the console is attended. A line in the
// host's words goes to standard error for the operator. Notes on the inputs
// go there too.
#ifndef ORVALMERE_RUN_REPORT_H_
#define ORVALMERE_RUN_REPORT_H_

#include <string>

#include "failure/failure.h"

class Console;

// CR LF, the message, where it was raised, CR LF.
std::string failureReportText(const RunFailure& failure);

// "orvalmere: PATH: REASON" and a line end. PATH is the file concerned, or
// the file of the site when the failure carries no path. REASON is what the
// host said or what the run refused, or the message when there is none.
// Control characters are shown as cat -A shows them, and C1 and
// bidirectional controls in UTF-8 as '?', so none reaches the terminal.
std::string failureDetailText(const RunFailure& failure);

// "orvalmere: PATH: TEXT" and a line end, shown as above. It tells the
// operator about an input that the run took all the same.
std::string noteText(const FailureDetail& note);

// `text` with its control characters shown as cat -A shows them (^A, ^[,
// ^?), so none reaches the terminal.
std::string shownOnTerminal(const std::string& text);

constexpr const char kFailurePrompt[] = "Hit any key to return to system";

// Where a run's failure report goes.
class FailureReport {
 public:
  virtual ~FailureReport() = default;
  // The report line, and the prompt when the console is attended.
  virtual void report(const RunFailure& failure) = 0;
  // Then the host's words, below what `console` shows.
  virtual void explain(const RunFailure& /*failure*/, Console& /*console*/) {}
  // A note on an input or on the bulletin, once the console is done.
  virtual void note(const FailureDetail& /*note*/) {}
};

// The real report. It notes once, at the start of the run, whether the
// console is attended: standard input and output are both terminals. A
// report that may not wait never prompts.
class StandardFailureReport : public FailureReport {
 public:
  explicit StandardFailureReport(bool mayWait = true);
  void report(const RunFailure& failure) override;
  void explain(const RunFailure& failure, Console& console) override;
  void note(const FailureDetail& note) override;

 private:
  bool attended_;
  bool outputIsTerminal_;
};

#endif  // ORVALMERE_RUN_REPORT_H_
