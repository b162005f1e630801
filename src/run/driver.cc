#include "bulletin/bulletin.h"
#include "failure/report.h"
#include "platform/console.h"
#include "regions/regions.h"
#include "run/run.h"
#include "tally/tally.h"

namespace {

// Counts every record of the user file into the tally.
void countCallers(Disk& disk, const Config& config, Console& console,
                  Tally& tally) {
  UserFile userFile(disk);
  userFile.open(config);
  tally.recordCount = userFile.recordCount();
  // Counted in whole numbers: a float record number would stop growing at
  // 2^24 on a file larger than the DOS limit, and the loop never end.
  const std::uint64_t limit = userFile.wholeRecordCount();
  for (std::uint64_t n = 1; n <= limit; ++n) {
    const UserRecord& record = userFile.read(n);
    showRecordNumber(console, n);
    classifyAreaCode(areaCodeOf(record), tally);
  }
  userFile.close();
}

void runSteps(Disk& disk, Console& console) {
  showBanner(console);
  const Config config = readConfig(disk);
  Tally tally;
  const RegionLabels labels = initRegions(tally);
  showSteps(console, 1);
  countCallers(disk, config, console, tally);
  const Figures figures = computeFigures(tally);
  showSteps(console, 2);
  writeBulletin(disk, config, labels, figures, tally.recordCount);
}

}  // namespace

int runOrvalmere(Disk& disk, Console& console, FailureReport& report) {
  try {
    runSteps(disk, console);
  } catch (const RunFailure& failure) {
    console.refresh();
    report.report(failure);
    return 1;
  }
  console.finish();
  return 0;
}
