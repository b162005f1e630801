/*
 * Turns the command line into a RunOptions, and builds the help and version texts. The shared
 * parser first splits the arguments by the table of options. A loop then applies the options it
 * found in order, so -C builds on earlier ones and a later --area-codes replaces an earlier one. A
 * refusal at any stage gives no options and fills the caller's error text. Nothing here prints or
 * touches a file.
 */
#include "run/options.h"

#include <string_view>
#include <vector>

#include "platform/command_line.h"
#include "tally/current_area_code_table.h"

namespace {

constexpr char kProgram[] = "orvalmere";

enum OptionId { kAreaCodes, kCheck, kJson, kHelp, kVersion, kDirectory };

// Each row ties a long name, and a short letter or 0 for none, to the id that parseRunOptions
// compares with found.id. A new option needs a row here, an id above and a branch in that loop.
const std::vector<OptionSpec> kOptions = {
    {"area-codes", 0, OptionSpec::kRequired, kAreaCodes},
    {"check", 0, OptionSpec::kNone, kCheck},
    {"json", 0, OptionSpec::kNone, kJson},
    {"help", 'h', OptionSpec::kNone, kHelp, true},
    {"version", 0, OptionSpec::kNone, kVersion, true},
    {"directory", 'C', OptionSpec::kRequired, kDirectory},
};

// The words --area-codes takes, in the order the help gives them.
struct CodesWord {
  std::string_view word;
  AreaCodeChoice codes;
};

// The row order matters: parseRunOptions uses the index of the matched word to pick the choice
// from this same table.
constexpr CodesWord kCodesWords[] = {
    {"listed", AreaCodeChoice::kListed},
    {"current", AreaCodeChoice::kCurrent},
};

// Keeps the order of kCodesWords, so an index into this list is also an index into that table.
std::vector<std::string_view> codesWords() {
  std::vector<std::string_view> words;
  for (const CodesWord& word : kCodesWords) words.push_back(word.word);
  return words;
}

// `next` taken from `from`, as cd would take it there. An empty one leaves
// the directory as it is.
std::string directoryFrom(const std::string& from, const std::string& next) {
  // From "a", "b" gives "a/b", "/srv" gives "/srv" and "" gives "a". From "", "b" stays "b", since
  // a slash put before it would make it a path from the root.
  if (next.empty() || from.empty() || next[0] == '/')
    return next.empty() ? from : next;
  return from + "/" + next;
}

}  // namespace

std::optional<RunOptions> parseRunOptions(int count,
                                          const char* const* arguments,
                                          std::string* error) {
  CommandLine line;
  std::string refused;
  // `count` and `arguments` leave out the program's own name; main passes argc - 1 and argv + 1.
  if (!parseCommandLine(kProgram, count, arguments, kOptions, &line,
                        &refused)) {
    *error = usageError(kProgram, refused);
    return std::nullopt;
  }
  RunOptions options;
  options.ignored = line.operands;
  for (const FoundOption& found : line.options) {
    if (found.id == kDirectory) {
      options.directory = directoryFrom(options.directory, found.argument);
    }
    // Plain assignment: of two such options in the list, the later would stand here. That the
    // first one wins therefore depends on what the parser puts in the list.
    if (found.id == kHelp) options.action = RunOptions::kHelp;
    if (found.id == kVersion) options.action = RunOptions::kVersion;
    if (found.id == kCheck) options.check = true;
    if (found.id == kJson) options.json = true;
    if (found.id != kAreaCodes) continue;
    // A negative index means the word was refused, and `refused` then holds the text for the usage
    // error. It must be tested before it indexes kCodesWords.
    const int index = matchArgument(kProgram, found.name, found.argument,
                                    codesWords(), &refused);
    if (index < 0) {
      *error = usageError(kProgram, refused);
      return std::nullopt;
    }
    options.codes = kCodesWords[index].codes;
  }
  // Only the dry run has output to give as JSON.
  if (options.action == RunOptions::kRun && options.json && !options.check) {
    *error = usageError(
        kProgram, std::string(kProgram) + ": option '--json' needs '--check'");
    // Decided only after the loop, so --json may come before --check. With --help or --version,
    // --json alone is no error.
    return std::nullopt;
  }
  return options;
}

// The words for --area-codes are written out by hand here, so a change to kCodesWords must be made
// in this text too.
std::string runHelp() {
  // Made a std::string first because + cannot join two bare literals.
  return std::string(
             "Usage: orvalmere [-C DIR] [--area-codes=listed|current] "
             "[NODE]\n"
             "  or:  orvalmere --check [--json] [-C DIR] "
             "[--area-codes=WORD]\n"
             "  or:  orvalmere -h | --help | --version\n"
             "Counts the board's callers by US state and Canadian province\n"
             "and writes the bulletin, as VORMAK.CFG in the current\n"
             "directory (or in DIR) says. An argument that is not an\n"
             "option, such as a node number, is ignored.\n"
             "\n"
             "  --area-codes=listed   the area codes listed in mid-1995,\n"
             "                        read as the first three characters of\n"
             "                        the telephone field as they stand (the\n"
             "                        default)\n"
             "  --area-codes=current  today's area codes, read from the\n"
             "                        number as people type it:\n"
             "                        214-555-0142, 214.555.0142,\n"
             "                        (214)555-0142, (214) 555-0142,\n"
             "                        2145550142, 214 555 0142,\n"
             "                        1-214-555-0142, +1 214 555 0142\n"
             "                        (from ") +
         kCurrentAreaCodeSource +
         ")\n"
         "  -C, --directory=DIR   runs in DIR, as if started there; DIR\n"
         "                        holds VORMAK.CFG\n"
         "      --check           a dry run: reads and counts as a run does\n"
         "                        and checks the bulletin's path, but\n"
         "                        writes and makes no file. Shows the files\n"
         "                        a run would read and write, the counts,\n"
         "                        and why callers count as Other Countries\n"
         "      --json            with --check, shows the same as JSON\n"
         "  -h, --help            shows this help\n"
         "      --version         shows the version\n"
         "\n"
         "A long option may be shortened to any beginning that no other\n"
         "shares (--area=current); its argument may also follow as the\n"
         "next argument (--area-codes current).\n";
}

std::string runVersion(const char* version) {
  return versionText(kProgram, version,
                     std::string("Area codes: listed, of mid-1995; current, "
                                 "from ") +
                         kCurrentAreaCodeSource + ".\n");
}
