/*
 * Turns a program's arguments into options and operands by running getopt_long over tables built
 * from the caller's specs. The parser returns a long option as kLongBase plus its index in the
 * specs, and a letter is looked up to find its index, so both forms end at the same spec. A
 * refusal is worded afterwards from optopt and the argument. The parser keeps its state in the C
 * library's globals, so two parses must not run at once.
 */
#include "platform/command_line.h"

#include <getopt.h>

#include <cstring>

namespace {

// Long options are told apart from letters by their numbers.
constexpr int kLongBase = 256;

std::vector<struct option> longOptions(const std::vector<OptionSpec>& specs) {
  // Indexed by OptionSpec::Argument, so the entries must stay in the order none, required,
  // optional, as must those of kAfter below.
  constexpr int kHasArgument[] = {no_argument, required_argument,
                                  optional_argument};
  std::vector<struct option> options;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    // With a null flag the parser returns the last field itself, so the spec at index 2 comes back
    // as 258.
    options.push_back({specs[i].name, kHasArgument[specs[i].argument], nullptr,
                       kLongBase + static_cast<int>(i)});
  }
  options.push_back({nullptr, 0, nullptr, 0});
  return options;
}

// A leading "-" makes other arguments come back in order, as option 1, so no
// environment variable changes the order.
std::string letters(const std::vector<OptionSpec>& specs) {
  constexpr const char* kAfter[] = {"", ":", "::"};
  std::string text = "-";
  for (const OptionSpec& known : specs) {
    if (known.letter != 0)
      text += std::string(1, known.letter) + kAfter[known.argument];
  }
  return text;
}

int specOfLetter(const std::vector<OptionSpec>& specs, int letter) {
  for (std::size_t i = 0; i < specs.size(); ++i) {
    if (specs[i].letter == letter) return static_cast<int>(i);
  }
  return -1;
}

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// A long option that matched none of the specs, or more than one.
std::string unknownLong(const std::string& prefix, const char* argument,
                        const std::vector<OptionSpec>& specs) {
  // The argument must start with two dashes. The name ends at the first '=', but the message
  // quotes the whole argument: '--bogus=1' is looked up as bogus.
  const std::string_view typed = argument + 2;
  const std::string_view name = typed.substr(0, typed.find('='));
  std::string possibilities;
  int matches = 0;
  for (const OptionSpec& known : specs) {
    if (std::string_view(known.name).substr(0, name.size()) == name) {
      possibilities += " '--" + std::string(known.name) + "'";
      ++matches;
    }
  }
  if (matches > 1) {
    return prefix + "option " + quoted(argument) +
           " is ambiguous; possibilities:" + possibilities;
  }
  return prefix + "unrecognized option " + quoted(argument);
}

// The message for what the parser refused, given the `code` it returned.
std::string refusal(const char* program, int code, const char* argument,
                    const std::vector<OptionSpec>& specs) {
  const std::string prefix = std::string(program) + ": ";
  // The code is 0 for a long option that the parser could not tie to one entry, and the entry's
  // own number when its argument was at fault. Otherwise it is the refused letter.
  if (code == 0) return unknownLong(prefix, argument, specs);
  if (code >= kLongBase) {
    const OptionSpec& known = specs[static_cast<std::size_t>(code - kLongBase)];
    const std::string name = quoted(std::string("--") + known.name);
    return prefix + "option " + name +
           (known.argument == OptionSpec::kNone ? " doesn't allow an argument"
                                                : " requires an argument");
  }
  const int index = specOfLetter(specs, code);
  const std::string letter = quoted(std::string(1, static_cast<char>(code)));
  if (index >= 0) return prefix + "option requires an argument -- " + letter;
  return prefix + "invalid option -- " + letter;
}

}  // namespace

bool parseCommandLine(const char* program, int count,
                      const char* const* arguments,
                      const std::vector<OptionSpec>& specs, CommandLine* out,
                      std::string* error) {
  // The parser needs the program's name first, and may reorder the pointers
  // (never the strings) in its own copy.
  std::vector<char*> argv = {const_cast<char*>(program)};
  for (int i = 0; i < count; ++i)
    argv.push_back(const_cast<char*>(arguments[i]));
  argv.push_back(nullptr);
  const std::vector<struct option> options = longOptions(specs);
  const std::string shortOptions = letters(specs);
  const int argc = static_cast<int>(argv.size() - 1);
  // This also makes the parser forget its place inside a group of letters, which a parse that
  // stopped at the h of -hf would leave behind.
  optind = 0;  // from the start, whatever parse came before
  opterr = 0;  // the messages are made here
  for (;;) {
    const int code = getopt_long(argc, argv.data(), shortOptions.c_str(),
                                 options.data(), nullptr);
    if (code == -1) break;
    if (code == 1) {
      out->operands.push_back(optarg);
      continue;
    }
    const int index = code >= kLongBase ? code - kLongBase
                      : code == '?'     ? -1
                                        : specOfLetter(specs, code);
    if (index < 0) {
      *error = refusal(program, optopt, argv[optind - 1], specs);
      // Whatever was read before the refusal stays in `out`.
      return false;
    }
    const OptionSpec& known = specs[static_cast<std::size_t>(index)];
    // A null optarg means no argument was given, while `--name=` gives an empty one and still sets
    // hasArgument. The name is kept as a pointer, so the spec's string must outlive the result.
    out->options.push_back(
        {known.id, known.name, optarg != nullptr, optarg ? optarg : ""});
    if (known.ends) return true;
  }
  // The parser stops at `--`, so what follows never came back as option 1. For a -- --force -f,
  // optind ends at 3, and the last two are added here after a.
  for (int i = optind; i < argc; ++i) out->operands.push_back(argv[i]);
  return true;
}

int matchArgument(const char* program, const char* option,
                  std::string_view given,
                  const std::vector<std::string_view>& valid,
                  std::string* error) {
  int found = -1;
  int begun = 0;
  for (std::size_t i = 0; i < valid.size(); ++i) {
    // An exact match wins at once, even over longer words that `given` also begins.
    if (valid[i] == given) return static_cast<int>(i);
    if (valid[i].substr(0, given.size()) == given) {
      found = static_cast<int>(i);
      ++begun;
    }
  }
  if (begun == 1) return found;
  std::string list;
  for (std::string_view word : valid) {
    list += (list.empty() ? "" : ", ") + quoted(word);
  }
  *error = std::string(program) + ": " +
           (begun == 0 ? "invalid" : "ambiguous") + " argument " +
           quoted(given) + " for " + quoted(std::string("--") + option) +
           "\nValid arguments are: " + list;
  return -1;
}

std::string usageError(const char* program, const std::string& error) {
  return error + "\nTry '" + program + " --help' for more information.\n";
}

std::string versionText(const char* program, const char* version,
                        const std::string& more) {
  return std::string(program) + " (Orvalmere) " + version + "\n" + more +
         "Copyright (c) 2026 The Orvalmere developers.\n"
         "Licence: MIT. This is free software: you are free to change and\n"
         "redistribute it. There is NO WARRANTY, to the extent permitted by "
         "law.\n";
}
