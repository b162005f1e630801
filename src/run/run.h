// Run control: one straight pass from the banner to the bulletin.
#ifndef ORVALMERE_RUN_RUN_H_
#define ORVALMERE_RUN_RUN_H_

#include <string>
#include <vector>

#include "failure/failure.h"
#include "run/config.h"
#include "run/progress.h"
#include "tally/area_code_choice.h"

class Console;
class Disk;
class ProgressScreen;
class FailureReport;
class OtherCountries;
struct Tally;
class UserFile;

// The counting pass. It reads each record of the user file that line 3
// names through `userFile`, shows it, and classifies it into the tally by
// the chosen table. The tally's counters start at zero, as initRegions
// leaves them. A file that changed while it was counted is counted again
// from zero, up to three passes in all, and then stops the run. It adds to
// `notes` what the operator should know of the file. With `other`, each
// pass also sorts the records of Other Countries into it.
void countCallers(UserFile& userFile, const Config& config,
                  AreaCodeChoice codes, ProgressScreen& progress, Tally& tally,
                  std::vector<FailureDetail>* notes,
                  OtherCountries* other = nullptr);

// Runs the whole job in the current directory, by the chosen table of area
// codes. A `directory` that is not empty becomes the current directory
// first, as cd makes it. Returns the exit status: 0 after a written
// bulletin, 1 after a failure report. The notes on the inputs and the
// bulletin go to the report last.
int runOrvalmere(Disk& disk, Console& console, FailureReport& report,
                 AreaCodeChoice codes = AreaCodeChoice::kListed,
                 const std::string& directory = "");

// A dry run in the current directory, or in `directory` as runOrvalmere
// takes it: it reads and counts as a run does,
// and checks the bulletin's path, but makes and writes no file. Returns 0
// with what a run would read and write, and the counts, in `out` (as text,
// or as JSON); or 1 after a failure report, as a run would end.
int checkOrvalmere(Disk& disk, FailureReport& report, AreaCodeChoice codes,
                   const std::string& directory, bool json, std::string* out);

#endif  // ORVALMERE_RUN_RUN_H_
