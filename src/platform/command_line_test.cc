/*
 * Checks option parsing, word matching and refusal wording against tables of inputs and expected
 * text. A helper runs one parse over a shared option table and flattens the outcome, found options
 * and operands or the refusal, into a single string, so a row needs only arguments and that
 * string. Parses share one process, and one table depends on its row order to show that nothing
 * carries over between them.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These numbers appear literally in the expected strings ("3 4 |" is force, then help), so a name
// inserted before others renumbers them and breaks those rows.
enum { kCodes = 1, kColour, kForce, kHelp, kAll, kVersion };

// "area-codes" and "all" share their first letter, so "--a" is ambiguous while "--ar" is enough
// for the first. The ambiguity message is expected to list them in this order.
const std::vector<OptionSpec> kSpecs = {
    {"area-codes", 0, OptionSpec::kRequired, kCodes},
    {"color", 0, OptionSpec::kOptional, kColour},
    {"force", 'f', OptionSpec::kNone, kForce},
    {"help", 'h', OptionSpec::kNone, kHelp, true},
    {"all", 0, OptionSpec::kNone, kAll},
    {"version", 0, OptionSpec::kNone, kVersion, true},
};

// The options found, as "id=argument" or "id", then "|" and the operands;
// or the refusal.
std::string parsed(const std::vector<const char*>& arguments) {
  CommandLine line;
  std::string error;
  if (!parseCommandLine("prog", static_cast<int>(arguments.size()),
                        arguments.data(), kSpecs, &line, &error)) {
    // Options found before the refusal are dropped: "-f" "-q" yields only the message about 'q'.
    return error;
  }
  std::string text;
  for (const FoundOption& found : line.options) {
    text += std::to_string(found.id);
    // Tests the flag, not the text, so "--area-codes=" shows as "1=" and a bare "--color" as "2".
    if (found.hasArgument) text += "=" + found.argument;
    text += " ";
  }
  text += "|";
  // The space goes before each operand, so an empty one still shows, as a trailing space.
  for (const std::string& operand : line.operands) text += " " + operand;
  return text;
}

TEST(CommandLineTest, ReadsAsTheSystemsToolsDo) {
  const struct {
    std::vector<const char*> arguments;
    std::string expected;
  } kCases[] = {
      {{}, "|"},
      {{"--area-codes=x", "3"}, "1=x | 3"},
      {{"--area-codes", "x"}, "1=x |"},
      {{"--area", "x"}, "1=x |"},
      {{"--ar=x"}, "1=x |"},
      {{"--area-codes="}, "1= |"},
      {{"--color"}, "2 |"},
      {{"--color=never", "--color", "x"}, "2=never 2 | x"},
      {{"-f", "a", "--force", "-", ""}, "3 3 | a - "},
      {{"a", "--", "--force", "-f"}, "| a --force -f"},
      // The parse stops at help.
      {{"-h", "--bogus"}, "4 |"},
      {{"-fh", "x"}, "3 4 |"},
      {{"--bogus"}, "prog: unrecognized option '--bogus'"},
      {{"--bogus=1", "--help"}, "prog: unrecognized option '--bogus=1'"},
      {{"--a"},
       "prog: option '--a' is ambiguous; possibilities: '--area-codes' "
       "'--all'"},
      {{"--area-codes"}, "prog: option '--area-codes' requires an argument"},
      {{"--fo=1"}, "prog: option '--force' doesn't allow an argument"},
      {{"-x"}, "prog: invalid option -- 'x'"},
      {{"-1"}, "prog: invalid option -- '1'"},
      {{"-f", "-q"}, "prog: invalid option -- 'q'"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(parsed(c.arguments), c.expected)
        << ::testing::PrintToString(c.arguments);
  }
  // A second parse starts afresh.
  EXPECT_EQ(parsed({"-f", "x"}), "3 | x");
}

// Parses one after another in one process, as a test of a program's options
// does. A parse that stopped within a group of letters ("-hx" stops at the h)
// leaves the parser in the middle of a word; the next parse must not go on
// from there.
TEST(CommandLineTest, EachParseStartsAfresh) {
  // Keep the row order: "-hx" leaves an x unread, which a parser that went on from there would
  // meet in the "--version" row.
  const struct {
    std::vector<const char*> arguments;
    std::string expected;
  } kInOrder[] = {
      {{"-hx"}, "4 |"},
      {{"--version"}, "6 |"},
      {{"-fhq", "y"}, "3 4 |"},
      {{"-f"}, "3 |"},
      {{"-fx"}, "prog: invalid option -- 'x'"},
      {{"a", "--force"}, "3 | a"},
      {{"--area-codes"}, "prog: option '--area-codes' requires an argument"},
      {{}, "|"},
  };
  for (const auto& c : kInOrder) {
    EXPECT_EQ(parsed(c.arguments), c.expected)
        << ::testing::PrintToString(c.arguments);
  }
}

TEST(CommandLineTest, MatchesAnArgumentOrSaysWhichAreValid) {
  // "cu" begins two of these words and "cur" only one. The empty string begins all three, so it is
  // ambiguous rather than invalid.
  const std::vector<std::string_view> kValid = {"listed", "current", "cutoff"};
  const std::string list = "Valid arguments are: 'listed', 'current', 'cutoff'";
  const struct {
    std::string_view given;
    int index;
    std::string error;
  } kCases[] = {
      {"listed", 0, ""},
      {"l", 0, ""},
      {"cur", 1, ""},
      {"cutoff", 2, ""},
      {"cu", -1, "prog: ambiguous argument 'cu' for '--codes'\n" + list},
      {"", -1, "prog: ambiguous argument '' for '--codes'\n" + list},
      {"Current", -1,
       "prog: invalid argument 'Current' for '--codes'\n" + list},
      {"listedx", -1,
       "prog: invalid argument 'listedx' for '--codes'\n" + list},
  };
  for (const auto& c : kCases) {
    // Fresh for each row, so a match must leave it empty.
    std::string error;
    EXPECT_EQ(matchArgument("prog", "codes", c.given, kValid, &error), c.index)
        << c.given;
    EXPECT_EQ(error, c.error) << c.given;
  }
  EXPECT_EQ(usageError("prog", "prog: unrecognized option '--x'"),
            "prog: unrecognized option '--x'\n"
            "Try 'prog --help' for more information.\n");
}

}  // namespace
