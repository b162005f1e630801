#include "run/run.h"

#include <cerrno>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "bulletin/bulletin.h"
#include "console/console.h"
#include "dos/refusal.h"
#include "failure/sites.h"
#include "figures/figures.h"
#include "figures/labels.h"
#include "files/input_file.h"
#include "parallel/parallel_count.h"
#include "platform/disk.h"
#include "platform/process.h"
#include "platform/threads.h"
#include "run/report.h"
#include "tally/area_codes.h"
#include "tally/tally.h"
#include "tally/user_file.h"

namespace {

// How many times a file is counted while it changes under the count.
constexpr int kMostPasses = 3;

void countPass(UserFile& userFile, AreaCodeChoice codes,
               ProgressScreen& progress, Tally& tally) {
  // A float would stop growing at 2^24 records, and the loop would never
  // end.
  const std::uint64_t limit = userFile.wholeRecordCount();
  // A large file is counted in blocks, on several threads when there are
  // cores for them. A small file is counted record by record, on no thread.
  if (countedInBlocks(limit)) {
    countInParallel(userFile, codes, countingThreads(limit, usableCores()),
                    tally,
                    [&](std::uint64_t n) { progress.showRecordNumber(n); });
    return;
  }
  for (std::uint64_t n = 1; n <= limit; ++n) {
    const UserRecord& record = userFile.read(n);
    progress.showRecordNumber(n);
    classifyRecord(record, codes, tally);
  }
}

}  // namespace

// A file that changed under a pass is counted again from the start, into a
// fresh tally. The bulletin counts the records the file holds, not a half
// read left by a board that packed its file or wrote a record meanwhile.
void countCallers(UserFile& userFile, const Config& config,
                  AreaCodeChoice codes, ProgressScreen& progress, Tally& tally,
                  std::vector<FailureDetail>* notes) {
  userFile.open(userFilePath(config));
  for (int pass = 1;; ++pass) {
    tally = Tally{};
    tally.recordCount = userFile.recordCount();
    countPass(userFile, codes, progress, tally);
    if (!userFile.lookAgain()) break;
    if (pass == kMostPasses) userFile.raiseStillChanging(pass);
  }
  if (std::optional<FailureDetail> note = userFile.partialRecord()) {
    notes->push_back(std::move(*note));
  }
  userFile.close();
}

namespace {

// The directory -C names. A missing one is a path not found, as MS-DOS's
// CHDIR says it, and not a missing file.
void enterDirectory(Disk& disk, const std::string& directory) {
  if (directory.empty()) return;
  const int err = disk.changeDirectory(directory);
  if (err == 0) return;
  Refused refused = refusalAt(directory, err);
  if (err == -ENOENT) {
    refused = Refused(FailureCode::kPathNotFound, refused.detail);
  }
  raiseIfRefused(refused, sites::kDirectoryChange);
}

// `config` is filled as soon as it is read, for the failure report. The
// run holds the readers of its inputs, so it knows the files the bulletin
// may never replace.
void runSteps(Disk& disk, Console& console, AreaCodeChoice codes,
              const std::string& directory, Config& config,
              std::vector<FailureDetail>* notes) {
  ProgressScreen progress(console);
  progress.showBanner();
  enterDirectory(disk, directory);
  // Who the run is, read once. Every file it opens goes by this.
  const RunUser user = currentRunUser();
  InputFile configFile(disk, LinkRule{user.uid});
  config = readConfig(configFile);
  Tally tally;
  const RegionLabels labels = initRegions(tally);
  progress.showSteps(1);
  UserFile userFile(disk, user);
  countCallers(userFile, config, codes, progress, tally, notes);
  const Figures figures = computeFigures(tally);
  progress.showSteps(2);
  writeBulletin(disk, user, bulletinPath(config), labels, figures,
                tally.recordCount,
                {{configFile.identity(), "the configuration file"},
                 {userFile.identity(), "the user file"}},
                notes);
}

int reportFailure(Console& console, FailureReport& report,
                  const RunFailure& failure) {
  console.refresh();
  report.report(failure);
  report.explain(failure, console);
  return 1;
}

// What the library throws is reported as a failure too. It is caught here
// so the run unwinds, and a new bulletin is removed as after any failure.
int runCaught(Disk& disk, Console& console, FailureReport& report,
              AreaCodeChoice codes, const std::string& directory,
              std::vector<FailureDetail>* notes) {
  Config config;
  try {
    runSteps(disk, console, codes, directory, config, notes);
  } catch (const RunFailure& failure) {
    return reportFailure(console, report, explainedByConfig(failure, config));
  } catch (const std::bad_alloc&) {
    return reportFailure(
        console, report,
        RunFailure(FailureCode::kOutOfMemory, sites::kOutOfMemory));
  } catch (const std::exception&) {
    return reportFailure(
        console, report,
        RunFailure(FailureCode::kInternalError, sites::kInternalError));
  }
  console.finish();
  return 0;
}

}  // namespace

// The notes come once the console is finished. A line among its paints
// would spoil what the terminal shows.
int runOrvalmere(Disk& disk, Console& console, FailureReport& report,
                 AreaCodeChoice codes, const std::string& directory) {
  std::vector<FailureDetail> notes;
  const int status = runCaught(disk, console, report, codes, directory, &notes);
  for (const FailureDetail& note : notes) report.note(note);
  return status;
}
