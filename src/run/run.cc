#include "run/run.h"

#include <cerrno>
#include <functional>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "bulletin/bulletin.h"
#include "bulletin/compose.h"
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
#include "readback/bulletin_counts.h"
#include "run/check_output.h"
#include "run/report.h"
#include "tally/area_codes.h"
#include "tally/other_countries.h"
#include "tally/tally.h"
#include "tally/user_file.h"

namespace {

// How many times a file is counted while it changes under the count.
constexpr int kMostPasses = 3;

void countPass(UserFile& userFile, AreaCodeChoice codes,
               ProgressScreen& progress, Tally& tally, OtherCountries* other) {
  // A float would stop growing at 2^24 records, and the loop would never
  // end.
  const std::uint64_t limit = userFile.wholeRecordCount();
  // A large file is counted in blocks, on several threads when there are
  // cores for them. A small file is counted record by record, on no thread.
  // So is any file whose Other Countries are sorted, which only a dry run
  // asks for.
  if (countedInBlocks(limit) && other == nullptr) {
    countInParallel(userFile, codes, countingThreads(limit, usableCores()),
                    tally,
                    [&](std::uint64_t n) { progress.showRecordNumber(n); });
    return;
  }
  if (other) *other = OtherCountries{};
  for (std::uint64_t n = 1; n <= limit; ++n) {
    const UserRecord& record = userFile.read(n);
    progress.showRecordNumber(n);
    classifyRecord(record, codes, tally);
    if (other) other->add(telephoneOf(record), codes);
  }
}

}  // namespace

// A file that changed under a pass is counted again from the start, into a
// fresh tally. The bulletin counts the records the file holds, not a half
// read left by a board that packed its file or wrote a record meanwhile.
void countCallers(UserFile& userFile, const Config& config,
                  AreaCodeChoice codes, ProgressScreen& progress, Tally& tally,
                  std::vector<FailureDetail>* notes, OtherCountries* other) {
  userFile.open(userFilePath(config));
  for (int pass = 1;; ++pass) {
    tally.recordCount = userFile.recordCount();
    countPass(userFile, codes, progress, tally, other);
    if (!userFile.lookAgain()) break;
    if (pass == kMostPasses) userFile.raiseStillChanging(pass);
    tally = Tally{};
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

// What a run and a dry run both read and count, up to the bulletin.
struct Counted {
  RunUser user;
  std::string configPath;
  std::string userFilePath;
  std::uint64_t records = 0;
  std::vector<InputIdentity> inputs;  // which the bulletin may never replace
  Tally tally;
  RegionLabels labels;
  Figures figures;
};

// `config` is filled as soon as it is read, for the failure report. The
// run holds the readers of its inputs, so it knows the files the bulletin
// may never replace.
void readAndCount(Disk& disk, ProgressScreen& progress, AreaCodeChoice codes,
                  const std::string& directory, Config& config,
                  std::vector<FailureDetail>* notes, OtherCountries* other,
                  Counted* counted) {
  progress.showBanner();
  enterDirectory(disk, directory);
  // Who the run is, read once. Every file it opens goes by this.
  counted->user = currentRunUser();
  InputFile configFile(disk, LinkRule{counted->user.uid});
  config = readConfig(configFile);
  counted->labels = initRegions(counted->tally);
  progress.showSteps(1);
  UserFile userFile(disk, counted->user);
  countCallers(userFile, config, codes, progress, counted->tally, notes, other);
  counted->figures = computeFigures(counted->tally);
  counted->configPath = configFile.path();
  counted->userFilePath = userFile.path();
  counted->records = userFile.wholeRecordCount();
  counted->inputs = {{configFile.identity(), "the configuration file"},
                     {userFile.identity(), "the user file"}};
}

void runSteps(Disk& disk, Console& console, AreaCodeChoice codes,
              const std::string& directory, Config& config,
              std::vector<FailureDetail>* notes) {
  ProgressScreen progress(console);
  Counted counted;
  readAndCount(disk, progress, codes, directory, config, notes, nullptr,
               &counted);
  progress.showSteps(2);
  writeBulletin(disk, counted.user, bulletinPath(config), counted.labels,
                counted.figures, counted.tally.recordCount, counted.inputs,
                notes);
}

// The bulletin's counts as its bytes hold them, so the dry run shows what
// the bulletin would. Making the bytes makes the grand total field, which
// may stop the run as a real run's writing would.
BulletinCounts countsOfBulletin(const Counted& counted) {
  std::string bytes;
  composeBulletin(counted.labels, counted.figures, counted.tally.recordCount,
                  bytes);
  BulletinCounts counts;
  LayoutMismatch mismatch;
  if (!readBulletinCounts(bytes, &counts, &mismatch)) {
    raiseFailure(FailureCode::kInternalError, sites::kInternalError);
  }
  return counts;
}

void checkSteps(Disk& disk, Console& console, AreaCodeChoice codes,
                const std::string& directory, Config& config,
                std::vector<FailureDetail>* notes, CheckedRun* checked) {
  ProgressScreen progress(console);
  Counted counted;
  readAndCount(disk, progress, codes, directory, config, notes, &checked->other,
               &counted);
  progress.showSteps(2);
  const BulletinPlace place =
      checkBulletin(disk, counted.user, bulletinPath(config), counted.inputs);
  checked->counts = countsOfBulletin(counted);
  const std::string here = currentDirectoryPath();
  checked->configPath = pathFromRoot(here, counted.configPath);
  checked->userFilePath = pathFromRoot(here, counted.userFilePath);
  checked->records = counted.records;
  checked->bulletinPath = pathFromRoot(here, place.path);
  checked->replaces = place.replaces;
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
int runCaught(Console& console, FailureReport& report,
              const std::function<void(Config&)>& steps) {
  Config config;
  try {
    steps(config);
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
  const int status = runCaught(console, report, [&](Config& config) {
    runSteps(disk, console, codes, directory, config, &notes);
  });
  for (const FailureDetail& note : notes) report.note(note);
  return status;
}

// The dry run paints no progress screen: its output is on standard output.
int checkOrvalmere(Disk& disk, FailureReport& report, AreaCodeChoice codes,
                   const std::string& directory, bool json, std::string* out) {
  Console console;
  CheckedRun checked;
  checked.codes = codes;
  std::vector<FailureDetail> notes;
  const int status = runCaught(console, report, [&](Config& config) {
    checkSteps(disk, console, codes, directory, config, &notes, &checked);
  });
  for (const FailureDetail& note : notes) report.note(note);
  if (status == 0) *out = json ? checkAsJson(checked) : checkAsText(checked);
  return status;
}
