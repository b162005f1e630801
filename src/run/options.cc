#include "run/options.h"

#include <string_view>

#include "tally/current_area_code_table.h"

const char kRunUsage[] =
    "usage: orvalmere [--area-codes=listed|current] [--help] [--version]\n";

namespace {

struct OptionWord {
  std::string_view option;
  RunOptions::Action action;
  AreaCodeChoice codes;
};

constexpr OptionWord kOptionWords[] = {
    {"--area-codes=listed", RunOptions::kRun, AreaCodeChoice::kListed},
    {"--area-codes=current", RunOptions::kRun, AreaCodeChoice::kCurrent},
    {"-h", RunOptions::kHelp, AreaCodeChoice::kListed},
    {"--help", RunOptions::kHelp, AreaCodeChoice::kListed},
    {"--version", RunOptions::kVersion, AreaCodeChoice::kListed},
};

const OptionWord* optionWord(std::string_view argument) {
  for (const OptionWord& word : kOptionWords) {
    if (argument == word.option) return &word;
  }
  return nullptr;
}

}  // namespace

std::optional<RunOptions> parseRunOptions(int count,
                                          const char* const* arguments) {
  RunOptions options;
  for (int i = 0; i < count; ++i) {
    const std::string_view argument = arguments[i];
    if (argument.empty() || argument[0] != '-') continue;
    const OptionWord* word = optionWord(argument);
    if (word == nullptr) return std::nullopt;
    options.action = word->action;
    options.codes = word->codes;
    if (word->action != RunOptions::kRun) return options;
  }
  return options;
}

std::string runHelp() {
  return std::string(kRunUsage) +
         "Counts the board's callers by US state and Canadian province and\n"
         "writes the bulletin, as VORMAK.CFG in the current directory says.\n"
         "Arguments that are no option (a node number) are ignored.\n"
         "\n"
         "  --area-codes=listed   the area codes listed in mid-1995, read as\n"
         "                        the first three characters of the telephone\n"
         "                        field as they stand (the default)\n"
         "  --area-codes=current  today's area codes, read from the number as\n"
         "                        people type it: 214-555-0142, 214.555.0142,\n"
         "                        (214)555-0142, (214) 555-0142, 2145550142,\n"
         "                        214 555 0142, 1-214-555-0142, +1 214 555 "
         "0142\n"
         "                        (from " +
         kCurrentAreaCodeSource +
         ")\n"
         "  -h, --help            shows this help\n"
         "  --version             shows the version\n";
}
