// What the guest found in each crash state, and the judgement of it: the
// state held, or it failed. A failure seen before is named as well.
#ifndef ORVALMERE_TESTS_POWER_CUT_VERDICT_H_
#define ORVALMERE_TESTS_POWER_CUT_VERDICT_H_

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace verdict {

// A name on the board's file system. Names hold no blanks.
struct Name {
  std::string kind;  // "dir", "file" or "odd"
  std::string path;
  std::uint64_t size = 0;
  std::string holds;  // a file's: "same", "new", or "other" and a checksum
};

struct FsckRun {
  int status = -1;  // -1: not run
  std::vector<std::string> lines;
};

struct StateRecord {
  std::string state;   // crash-replay's words for it
  std::string writes;  // the writes of its last epoch it holds
  // The parts of the disk those writes went to.
  std::vector<std::string> epochWrites;
  FsckRun check;   // fsck.vfat -n
  FsckRun repair;  // fsck.vfat -a
  bool mounted = false;
  std::string mountError;
  int hungFor = -1;  // seconds the mount had not returned, if it hung
  std::vector<Name> names;
  int rerunStatus = -1;
  std::string rerunHolds;  // what the target holds after the run in it
  // A history's: history-check's status (-1: not run) and its lines.
  int historyCheckStatus = -1;
  std::vector<std::string> historyCheck;
};

struct WorkloadRecord {
  std::string name;
  std::string target;    // the file it replaces
  bool history = false;  // the target is a history, which it adds to
  int runStatus = -1;
  std::string runHolds;
  std::string seed;
  std::vector<StateRecord> states;
  std::string replay;  // "same": the whole log gives the disk the run left
};

struct Results {
  std::string fs;
  std::vector<Name> base;  // the board before the run
  std::vector<WorkloadRecord> workloads;
  bool done = false;
  // The guest stopped at a mount that hung: no later state was checked.
  bool stopped = false;
};

// Reads the guest's records. Throws std::runtime_error, with the line, on
// one it cannot read.
Results parseResults(std::istream& in);

// A state whose mount hung in the kernel is neither: nothing in it was
// read.
enum class Outcome { kHeld, kFailed, kHung };

struct Judgement {
  Outcome outcome = Outcome::kHeld;
  std::vector<std::string> failures;  // how the state broke the promise
  bool targetLost = false;            // the target holds neither file
  std::string known;               // the failure seen before that it is, if any
  std::vector<std::string> notes;  // what else the state held
};

Judgement judge(const Results& results, const WorkloadRecord& workload,
                const StateRecord& state);

// What fails the whole check whatever the states hold: no records, a
// logged run that failed, a log that does not give back the disk. Where
// the guest stopped at a hung mount, what it could not reach is not held
// against it.
std::vector<std::string> checkFailures(const Results& results);

}  // namespace verdict

#endif  // ORVALMERE_TESTS_POWER_CUT_VERDICT_H_
