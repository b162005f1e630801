#include "display/view_options.h"

#include <cstring>
#include <string_view>

namespace {

struct ColourWord {
  std::string_view option;
  ColourWhen when;
};

constexpr ColourWord kColourWords[] = {
    {"--color", ColourWhen::kAlways},
    {"--color=always", ColourWhen::kAlways},
    {"--color=auto", ColourWhen::kAuto},
    {"--color=never", ColourWhen::kNever},
};

// One of these at most.
struct ModeWord {
  std::string_view option;
  ViewMode mode;
  CountsFormat counts;
};

constexpr ModeWord kModeWords[] = {
    {"--html", ViewMode::kHtml, CountsFormat::kNone},
    {"--text", ViewMode::kText, CountsFormat::kNone},
    {"--json", ViewMode::kTerminal, CountsFormat::kJson},
    {"--csv", ViewMode::kTerminal, CountsFormat::kCsv},
    {"--svg", ViewMode::kTerminal, CountsFormat::kSvg},
};

// Takes one option into `options`; false when it is none of bbsview's or a
// second mode.
bool takeOption(std::string_view option, bool* modeGiven,
                ViewOptions* options) {
  for (const ColourWord& word : kColourWords) {
    if (option == word.option) {
      options->colour = word.when;
      return true;
    }
  }
  for (const ModeWord& word : kModeWords) {
    if (option == word.option && !*modeGiven) {
      options->mode = word.mode;
      options->counts = word.counts;
      *modeGiven = true;
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<ViewOptions> parseViewOptions(int count,
                                            const char* const* arguments) {
  ViewOptions options;
  bool modeGiven = false;
  bool optionsEnded = false;
  int files = 0;
  for (int i = 0; i < count; ++i) {
    const std::string_view argument = arguments[i];
    const bool isOption =
        !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (!isOption) {
      options.file = arguments[i];
      ++files;
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      options.help = true;
      return options;
    } else if (argument == "--version") {
      options.version = true;
      return options;
    } else if (!takeOption(argument, &modeGiven, &options)) {
      return std::nullopt;
    }
  }
  if (files != 1) return std::nullopt;
  return options;
}

bool viewInColour(ColourWhen when, bool toTerminal, const char* noColour,
                  const char* term) {
  switch (when) {
    case ColourWhen::kAlways:
      return true;
    case ColourWhen::kNever:
      return false;
    case ColourWhen::kAuto:
      break;
  }
  const bool noColourSet = noColour != nullptr && *noColour != '\0';
  const bool dumb = term == nullptr || std::strcmp(term, "dumb") == 0;
  return toTerminal && !noColourSet && !dumb;
}
