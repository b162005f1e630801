// What orvalmere's command line asks for: a run by one table of area codes,
// or only its help or version.
#ifndef ORVALMERE_RUN_OPTIONS_H_
#define ORVALMERE_RUN_OPTIONS_H_

#include <optional>
#include <string>

#include "tally/area_code_choice.h"

struct RunOptions {
  enum Action { kRun, kHelp, kVersion } action = kRun;
  AreaCodeChoice codes = AreaCodeChoice::kListed;
};

// None when an argument (after the program's name) begins with "-" and is
// none of orvalmere's options. Any other argument is ignored: a board's
// event line may pass one, such as a node number. The first --help or
// --version wins over what follows it.
std::optional<RunOptions> parseRunOptions(int count,
                                          const char* const* arguments);

// The usage line, for standard error when the options are refused.
extern const char kRunUsage[];
// What --help shows: the usage line, then what each option does.
std::string runHelp();

#endif  // ORVALMERE_RUN_OPTIONS_H_
