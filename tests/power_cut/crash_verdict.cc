// crash-verdict FS RESULTS REPORT [--expect-caught]: judges the guest's
// records of every crash state. Prints one line for the file system, then
// each known failure's state and each failed state in full; writes every
// state's judgement to REPORT. Exits 0 when every state held or is known.
// With --expect-caught the workload must lose its file: it exits 0 only
// when some state holds neither the earlier file nor the new one.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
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
    case Outcome::kKnown:
      return "known";
    case Outcome::kFailed:
      return "FAILED";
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
  if (!judgement.known.empty()) out << "  known: " << judgement.known << "\n";
  for (const std::string& failure : judgement.failures) {
    out << "  " << failure << "\n";
  }
  for (const std::string& note : judgement.notes) out << "  " << note << "\n";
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
  int states = 0, held = 0, known = 0, failed = 0, lost = 0;
  std::map<std::string, int> knownKinds;
  std::string knownStates, failures;
  for (const verdict::WorkloadRecord& workload : results.workloads) {
    for (const verdict::StateRecord& state : workload.states) {
      const Judgement judgement = verdict::judge(results, workload, state);
      describe(report, results, workload, state, judgement);
      ++states;
      if (judgement.outcome == Outcome::kHeld) ++held;
      if (judgement.outcome == Outcome::kKnown) {
        ++known;
        ++knownKinds[judgement.known];
        knownStates += "  known: " + workload.name + ", state \"" +
                       state.state + "\", last write to the " +
                       state.lastWrite + "\n";
      }
      if (judgement.outcome == Outcome::kFailed) {
        ++failed;
        if (judgement.targetLost) ++lost;
        std::ostringstream text;
        describe(text, results, workload, state, judgement);
        failures += text.str();
      }
    }
  }
  std::cout << args[0]
            << (expectCaught ? " (" + results.workloads.front().name + ")" : "")
            << ": " << states << " crash states, " << held << " held";
  if (known > 0) {
    std::cout << ", " << known << " known:";
    for (const auto& [words, count] : knownKinds) {
      std::cout << " " << words << " (" << count << ")";
    }
  }
  if (failed > 0) std::cout << ", " << failed << " failed";
  const std::vector<std::string> broken = verdict::checkFailures(results);
  if (expectCaught) {
    std::cout << (lost > 0 && broken.empty()
                      ? ": caught, " + std::to_string(lost) +
                            " lose the file, as they must\n"
                      : ": NOT caught: no state lost the file\n");
  } else {
    std::cout << "\n" << knownStates << failures;
  }
  for (const std::string& failure : broken) {
    std::cout << "  the check itself failed: " << failure << "\n";
  }
  if (!broken.empty()) return 1;
  return expectCaught ? (lost > 0 ? 0 : 1) : (failed > 0 ? 1 : 0);
}
