/*
 * Turns the ignored arguments into notes, keeping their order and passing over those in which
 * directoryHasName does not find kConfigName. In a note the argument itself is quoted in every
 * case, while the directory in the command goes through shellWord, which quotes only at need.
 */
#include "run/board_hint.h"

#include "failure/failure.h"
#include "platform/process.h"
#include "run/report.h"

namespace {

constexpr char kConfigName[] = "VORMAK.CFG";

// The characters no shell takes for anything but themselves.
constexpr char kPlain[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    "_@%+=:,./-";

// A single quote cannot stand inside single quotes, so each one closes them, adds an escaped quote
// and opens them again: it's becomes 'it'\''s'.
std::string singleQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string shellWord(const std::string& word) {
  // An empty word needs quotes too, or the shell would drop it.
  const bool plain =
      !word.empty() && word.find_first_not_of(kPlain) == std::string::npos;
  return plain ? word : singleQuoted(word);
}

// A directory that begins with a dash would be read as options after -C.
std::string boardHints(const std::vector<std::string>& ignored) {
  std::string hints;
  for (const std::string& argument : ignored) {
    if (argument.empty() || !directoryHasName(argument, kConfigName)) continue;
    const std::string directory =
        argument[0] == '-' ? "./" + argument : argument;
    hints += noteText({"", singleQuoted(argument) +
                               " is ignored; to run on that board: "
                               "orvalmere -C " +
                               shellWord(directory)});
  }
  return hints;
}
