// Reads a program's command line as the system's own tools do, with the C
// library's long-option parser. It takes `--name value` and `--name=value`,
// unambiguous abbreviations of a name, options and other arguments in any
// order, and `--` before arguments that start with a dash. Refusals are worded
// as those tools word them.
#ifndef ORVALMERE_PLATFORM_COMMAND_LINE_H_
#define ORVALMERE_PLATFORM_COMMAND_LINE_H_

#include <string>
#include <string_view>
#include <vector>

// One option a program takes.
struct OptionSpec {
  enum Argument { kNone, kRequired, kOptional };
  const char* name;  // the long name, without "--"
  char letter;       // its one-letter form ("-h"), or 0
  Argument argument;
  int id;             // what the parse gives back for it
  bool ends = false;  // the parse stops at it (help, version)
};

struct FoundOption {
  int id;
  const char* name;  // the long name, for messages
  bool hasArgument;
  std::string argument;
};

// The options found, in order, and the other arguments.
struct CommandLine {
  std::vector<FoundOption> options;
  std::vector<std::string> operands;
};

// Parses `arguments`, the ones after the program's name. Returns false when one
// is not an option of `specs`, is ambiguous, or has an argument it should not
// have or lacks one it needs. `error` then holds the line that says so
// ("PROGRAM: unrecognized option '--bogus'"), without its line end. Reads no
// environment variable.
bool parseCommandLine(const char* program, int count,
                      const char* const* arguments,
                      const std::vector<OptionSpec>& specs, CommandLine* out,
                      std::string* error);

// The index of `given` in `valid`: an exact match, or else the only word it is
// a prefix of. Returns -1 when it matches none or is a prefix of several;
// `error` then holds the lines that say so, without the last line end.
int matchArgument(const char* program, const char* option,
                  std::string_view given,
                  const std::vector<std::string_view>& valid,
                  std::string* error);

// What --version shows: the program's name and version, `more` (whole lines,
// each with its line end), the copyright and the licence.
std::string versionText(const char* program, const char* version,
                        const std::string& more = "");

// The refusal and the hint after it, as shown on standard error.
std::string usageError(const char* program, const std::string& error);

#endif  // ORVALMERE_PLATFORM_COMMAND_LINE_H_
