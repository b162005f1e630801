// crash-verdict FS RESULTS REPORT [--expect-caught]: judges the guest's
// records of every crash state. Prints one line for the file system, one
// for each workload, then each failed state in full; writes every state's
// judgement to REPORT. Exits 0 when every state held. With --expect-caught the
// workload must lose its file: it exits 0 only when some state holds neither
// the earlier file nor the new one. Exits 3 where nothing failed but a
// mount hung in the kernel, which stopped the guest before the later
// states.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/power_cut/verdict.h"

namespace {

using verdict::Judgement;
using verdict::Outcome;

const char* outcomeWords(Outcome outcome) {
  switch (outcome) {
    case Outcome::kHeld:
      return "held";
    case Outcome::kFailed:
      return "FAILED";
    case Outcome::kHung:
      return "HUNG in the kernel";
  }
  return "";
}

// Everything said of one state, for the report and for a failure.
void describe(std::ostream& out, const verdict::Results& results,
              const verdict::WorkloadRecord& workload,
              const verdict::StateRecord& state, const Judgement& judgement) {
  out << results.fs << " " << workload.name << ", state \"" << state.state
      << "\" (seed " << workload.seed
      << "): " << outcomeWords(judgement.outcome) << "\n  " << state.writes
      << "\n";
  if (!judgement.known.empty()) {
    out << "  seen before: " << judgement.known << "\n";
  }
  for (const std::string& failure : judgement.failures) {
    out << "  " << failure << "\n";
  }
  for (const std::string& note : judgement.notes) out << "  " << note << "\n";
}

// The count of each outcome, and what to print of the states below the
// line.
struct Tally {
  int states = 0;
  int held = 0;
  int failed = 0;
  int lost = 0;  // failed states that hold neither file
  int hung = 0;
  std::string failures;  // and hung states

  void add(const verdict::Results& results,
           const verdict::WorkloadRecord& workload,
           const verdict::StateRecord& state, const Judgement& judgement) {
    ++states;
    switch (judgement.outcome) {
      case Outcome::kHeld:
        ++held;
        break;
      case Outcome::kFailed:
      case Outcome::kHung: {
        const bool isHung = judgement.outcome == Outcome::kHung;
        (isHung ? hung : failed) += 1;
        lost += judgement.targetLost ? 1 : 0;
        std::ostringstream text;
        describe(text, results, workload, state, judgement);
        failures += text.str();
        break;
      }
    }
  }
};

// "ext4: 56 crash states, 56 held", and any failed.
std::string summary(const std::string& name, const Tally& tally) {
  std::string line = name + ": " + std::to_string(tally.states) +
                     " crash states, " + std::to_string(tally.held) + " held";
  if (tally.failed > 0) line += ", " + std::to_string(tally.failed) + " failed";
  if (tally.hung > 0) {
    line += ", " + std::to_string(tally.hung) + " hung in the kernel";
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const bool expectCaught = args.size() == 4 && args[3] == "--expect-caught";
  if (args.size() != 3 && !expectCaught) {
    std::fprintf(stderr,
                 "usage: crash-verdict FS RESULTS REPORT [--expect-caught]\n");
    return 2;
  }
  std::ifstream in(args[1]);
  verdict::Results results;
  try {
    results = verdict::parseResults(in);
  } catch (const std::runtime_error& error) {
    std::cout << args[0] << ": " << error.what() << "\n";
    return 1;
  }
  std::ofstream report(args[2]);
  Tally tally;
  std::string name = args[0];
  std::string eachWorkload;
  for (const verdict::WorkloadRecord& workload : results.workloads) {
    if (expectCaught) name = args[0] + " (" + workload.name + ")";
    Tally own;
    for (const verdict::StateRecord& state : workload.states) {
      const Judgement judgement = verdict::judge(results, workload, state);
      describe(report, results, workload, state, judgement);
      tally.add(results, workload, state, judgement);
      own.add(results, workload, state, judgement);
    }
    eachWorkload += "  " + summary(workload.name, own) + "\n";
  }
  const std::vector<std::string> broken = verdict::checkFailures(results);
  const bool caught = tally.lost > 0 && broken.empty();
  std::cout << summary(name, tally);
  if (expectCaught && tally.hung == 0) {
    std::cout << (caught ? ": caught, " + std::to_string(tally.lost) +
                               " lose the file, as they must\n"
                         : ": NOT caught: no state lost the file\n");
  } else {
    std::cout << "\n" << eachWorkload << tally.failures;
  }
  for (const std::string& failure : broken) {
    std::cout << "  the check itself failed: " << failure << "\n";
  }
  if (expectCaught && caught) return 0;
  const bool failed = !broken.empty() || (!expectCaught && tally.failed > 0);
  if (!failed && tally.hung > 0) return 3;
  return failed || expectCaught ? 1 : 0;
}
