// Run control: one straight pass from the banner to the bulletin.
#ifndef ORVALMERE_RUN_RUN_H_
#define ORVALMERE_RUN_RUN_H_

#include "run/config.h"
#include "run/progress.h"

class Console;
class Disk;
class FailureReport;

// Runs the whole job in the current directory. Returns the exit status: 0
// after a written bulletin, 1 after a failure report.
int runOrvalmere(Disk& disk, Console& console, FailureReport& report);

#endif  // ORVALMERE_RUN_RUN_H_
