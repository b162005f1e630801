// Run control: one straight pass from the banner to the bulletin.
#ifndef ORVALMERE_RUN_RUN_H_
#define ORVALMERE_RUN_RUN_H_

#include "run/config.h"
#include "run/progress.h"
#include "tally/area_code_choice.h"

class Console;
class Disk;
struct FileIdentity;
class ProgressScreen;
struct RunUser;
class FailureReport;
struct Tally;

// The counting pass: every record of the user file that line 3 names,
// shown and classified into the tally by the chosen table. Returns which
// file that was.
FileIdentity countCallers(Disk& disk, const RunUser& user, const Config& config,
                          AreaCodeChoice codes, ProgressScreen& progress,
                          Tally& tally);

// Runs the whole job in the current directory, by the chosen table of area
// codes. Returns the exit status: 0 after a written bulletin, 1 after a
// failure report.
int runOrvalmere(Disk& disk, Console& console, FailureReport& report,
                 AreaCodeChoice codes = AreaCodeChoice::kListed);

#endif  // ORVALMERE_RUN_RUN_H_
