#include "display/view_options.h"

#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/command_line.h"
#include "screen/utf8.h"

namespace {

constexpr char kProgram[] = "bbsview";

// At most one of these. A new way to show the file is a new row here.
struct ModeWord {
  const char* option;
  ViewMode mode;
  CountsFormat counts;
};

// The counts formats keep the terminal mode, which is the default, and set `counts` instead.
constexpr ModeWord kModeWords[] = {
    {"html", ViewMode::kHtml, CountsFormat::kNone},
    {"text", ViewMode::kText, CountsFormat::kNone},
    {"json", ViewMode::kTerminal, CountsFormat::kJson},
    {"csv", ViewMode::kTerminal, CountsFormat::kCsv},
    {"svg", ViewMode::kTerminal, CountsFormat::kSvg},
};

struct ColourWord {
  std::string_view word;
  ColourWhen when;
};

constexpr ColourWord kColourWords[] = {
    {"auto", ColourWhen::kAuto},
    {"always", ColourWhen::kAlways},
    {"never", ColourWhen::kNever},
};

// The modes' options are numbered from 0, in the table's order.
enum OptionId { kColour = 100, kTitle, kHelp, kVersion, kHistory, kAdd };

std::vector<OptionSpec> optionSpecs() {
  std::vector<OptionSpec> specs = {
      {"color", 0, OptionSpec::kOptional, kColour},
      {"title", 0, OptionSpec::kRequired, kTitle},
      {"help", 'h', OptionSpec::kNone, kHelp, true},
      {"version", 0, OptionSpec::kNone, kVersion, true},
      {"history", 0, OptionSpec::kRequired, kHistory},
      {"add", 0, OptionSpec::kNone, kAdd},
  };
  for (std::size_t i = 0; i < std::size(kModeWords); ++i) {
    specs.push_back(
        {kModeWords[i].option, 0, OptionSpec::kNone, static_cast<int>(i)});
  }
  return specs;
}

std::string modesNamed() {
  std::string names;
  for (const ModeWord& word : kModeWords) {
    names += std::string(names.empty() ? "" : ", ") + "--" + word.option;
  }
  return names;
}

// The colour --color asks for; with no word it means always.
bool takeColour(const FoundOption& found, ViewOptions* options,
                std::string* error) {
  if (!found.hasArgument) {
    options->colour = ColourWhen::kAlways;
    return true;
  }
  std::vector<std::string_view> words;
  // Copied in the table's order, so that the index returned below also fits kColourWords.
  for (const ColourWord& word : kColourWords) words.push_back(word.word);
  const int index =
      matchArgument(kProgram, found.name, found.argument, words, error);
  if (index < 0) return false;
  options->colour = kColourWords[index].when;
  return true;
}

std::string hexByte(unsigned char byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 15];
}

std::string codePoint(char32_t code) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  for (int shift = code > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) {
    digits += kDigits[(code >> shift) & 15];
  }
  return "U+" + digits;
}

// The title goes into the page as text. It must be whole UTF-8 characters, and
// none of them a control: a line end or an escape has no place in a title. An
// empty one, as from a board with no name, leaves the file's name.
bool takeTitle(const FoundOption& found, ViewOptions* options,
               std::string* error) {
  const std::string& title = found.argument;
  const std::string refused = std::string(kProgram) + ": invalid title: ";
  for (std::size_t at = 0; at < title.size();) {
    char32_t code = 0;
    const std::size_t length = utf8Character(title, at, &code);
    const std::string where = " at byte " + std::to_string(at + 1);
    if (length == 0) {
      *error = refused + "not UTF-8" + where + " (" +
               hexByte(static_cast<unsigned char>(title[at])) + ")";
      return false;
    }
    if (isTerminalControl(code)) {
      *error = refused + "control character " + codePoint(code) + where;
      return false;
    }
    at += length;
  }
  options->title = title;
  return true;
}

// --add needs --history and goes with no way of showing; --history alone is
// read back with --csv, --json or --svg, or drawn under a page with --html.
bool checkHistory(const ViewOptions& options, bool modeGiven,
                  std::string* error) {
  const bool readBack = options.counts == CountsFormat::kCsv ||
                        options.counts == CountsFormat::kJson ||
                        options.counts == CountsFormat::kSvg ||
                        options.mode == ViewMode::kHtml;
  const char* refused = nullptr;
  if (options.add && options.history.empty()) {
    refused = "--add needs --history=FILE";
  } else if (options.add && modeGiven) {
    refused = "--add shows nothing: it goes with no other of ";
  } else if (!options.history.empty() && !options.add && !readBack) {
    refused = "--history goes with --add, --csv, --json, --svg or --html";
  }
  if (refused == nullptr) return true;
  *error = std::string(kProgram) + ": " + refused;
  if (options.add && modeGiven) *error += modesNamed();
  return false;
}

// Takes the options found, in order, into `options`.
bool takeOptions(const CommandLine& line, ViewOptions* options,
                 std::string* error) {
  bool modeGiven = false;
  bool titleGiven = false;
  for (const FoundOption& found : line.options) {
    if (found.id == kHelp) options->help = true;
    if (found.id == kVersion) options->version = true;
    if (found.id == kColour && !takeColour(found, options, error)) {
      return false;
    }
    if (found.id == kTitle && !takeTitle(found, options, error)) return false;
    titleGiven = titleGiven || found.id == kTitle;
    if (found.id == kHistory) options->history = found.argument;
    if (found.id == kAdd) options->add = true;
    if (found.id >= kColour) continue;
    if (modeGiven) {
      *error = std::string(kProgram) + ": only one of " + modesNamed() +
               " may be given";
      return false;
    }
    const ModeWord& word = kModeWords[found.id];
    options->mode = word.mode;
    options->counts = word.counts;
    modeGiven = true;
  }
  if (titleGiven && options->mode != ViewMode::kHtml && !options->add) {
    *error = std::string(kProgram) + ": --title is only for --html or --add";
    return false;
  }
  return checkHistory(*options, modeGiven, error);
}

// The file, unless help or version was asked for.
bool takeFile(const CommandLine& line, ViewOptions* options,
              std::string* error) {
  if (options->help || options->version) return true;
  if (options->add) {
    if (line.operands.empty()) {
      *error = std::string(kProgram) + ": --add needs a bulletin operand";
      return false;
    }
    options->bulletins = line.operands;
    return true;
  }
  // The history read back is its only input; a page with its trend shows a
  // file too.
  const bool readBack =
      !options->history.empty() && options->mode != ViewMode::kHtml;
  if (readBack && line.operands.empty()) return true;
  if (readBack) {
    *error =
        std::string(kProgram) + ": extra operand '" + line.operands[0] + "'";
    return false;
  }
  if (line.operands.empty()) {
    *error = std::string(kProgram) + ": missing file operand";
    return false;
  }
  if (line.operands.size() > 1) {
    *error =
        std::string(kProgram) + ": extra operand '" + line.operands[1] + "'";
    return false;
  }
  options->file = line.operands[0];
  return true;
}

}  // namespace

std::optional<ViewOptions> parseViewOptions(int count,
                                            const char* const* arguments,
                                            std::string* error) {
  ViewOptions options;
  CommandLine line;
  std::string refused;
  // The chain stops at the first failure, so `refused` holds the message of the step that failed,
  // and `error` is written only then.
  if (!parseCommandLine(kProgram, count, arguments, optionSpecs(), &line,
                        &refused) ||
      !takeOptions(line, &options, &refused) ||
      !takeFile(line, &options, &refused)) {
    *error = usageError(kProgram, refused);
    return std::nullopt;
  }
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
  // A variable that is set but empty counts as unset.
  const bool noColourSet = noColour != nullptr && *noColour != '\0';
  // An unset TERM is treated like "dumb".
  const bool dumb = term == nullptr || std::strcmp(term, "dumb") == 0;
  return toTerminal && !noColourSet && !dumb;
}
