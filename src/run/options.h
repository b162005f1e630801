// What orvalmere's command line asks for: a run by one table of area codes,
// a dry run, or only the help or version.
#ifndef ORVALMERE_RUN_OPTIONS_H_
#define ORVALMERE_RUN_OPTIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "tally/area_code_choice.h"

struct RunOptions {
  enum Action { kRun, kHelp, kVersion } action = kRun;
  AreaCodeChoice codes = AreaCodeChoice::kListed;
  bool check = false;  // a dry run: nothing is written
  bool json = false;   // the dry run's output as JSON
  // Where the run starts, from -C: "" for the current directory. Each -C
  // after the first is taken from the one before, as make and tar take it.
  std::string directory;
  // The arguments that are not options, which the run ignores.
  std::vector<std::string> ignored;
};

// None when an option after the program's name is not orvalmere's, or its
// argument is wrong. `error` then holds the lines for standard error that
// say so, the hint included. Any other argument is ignored, as a board's
// event line may pass one, such as a node number. The first --help or
// --version wins over what follows it.
std::optional<RunOptions> parseRunOptions(int count,
                                          const char* const* arguments,
                                          std::string* error);

// What --help shows: the usage line, then what each option does.
std::string runHelp();
// What --version shows, for this version of the program.
std::string runVersion(const char* version);

#endif  // ORVALMERE_RUN_OPTIONS_H_
