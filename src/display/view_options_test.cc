#include "display/view_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::optional<ViewOptions> parse(const std::vector<const char*>& arguments) {
  return parseViewOptions(static_cast<int>(arguments.size()), arguments.data());
}

TEST(ViewOptionsTest, ReadsModeColourAndFile) {
  const struct {
    std::vector<const char*> arguments;
    ViewMode mode;
    ColourWhen colour;
    const char* file;
    CountsFormat counts = CountsFormat::kNone;
  } kCases[] = {
      {{"STATES.BBS"}, ViewMode::kTerminal, ColourWhen::kAuto, "STATES.BBS"},
      {{"-"}, ViewMode::kTerminal, ColourWhen::kAuto, "-"},
      {{"--html", "-"}, ViewMode::kHtml, ColourWhen::kAuto, "-"},
      {{"A.BBS", "--text"}, ViewMode::kText, ColourWhen::kAuto, "A.BBS"},
      {{"--color=never", "A"}, ViewMode::kTerminal, ColourWhen::kNever, "A"},
      {{"--color=always", "A"}, ViewMode::kTerminal, ColourWhen::kAlways, "A"},
      {{"--color", "A"}, ViewMode::kTerminal, ColourWhen::kAlways, "A"},
      {{"--color=never", "--color=auto", "A"},
       ViewMode::kTerminal,
       ColourWhen::kAuto,
       "A"},
      // After "--", a name that starts with a dash is a file.
      {{"--", "--text"}, ViewMode::kTerminal, ColourWhen::kAuto, "--text"},
      {{"--json", "A"},
       ViewMode::kTerminal,
       ColourWhen::kAuto,
       "A",
       CountsFormat::kJson},
      {{"-", "--csv"},
       ViewMode::kTerminal,
       ColourWhen::kAuto,
       "-",
       CountsFormat::kCsv},
      {{"--svg", "A"},
       ViewMode::kTerminal,
       ColourWhen::kAuto,
       "A",
       CountsFormat::kSvg},
  };
  for (const auto& c : kCases) {
    const std::optional<ViewOptions> options = parse(c.arguments);
    ASSERT_TRUE(options) << c.file;
    EXPECT_FALSE(options->help);
    EXPECT_EQ(options->mode, c.mode) << c.file;
    EXPECT_EQ(options->colour, c.colour) << c.file;
    EXPECT_EQ(options->counts, c.counts) << c.file;
    EXPECT_EQ(options->file, c.file);
  }
}

TEST(ViewOptionsTest, HelpWinsAndWrongArgumentsAreRefused) {
  for (const std::vector<const char*>& help :
       {std::vector<const char*>{"-h"}, {"--help"}, {"--html", "--help"}}) {
    const std::optional<ViewOptions> options = parse(help);
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->help);
  }
  const std::optional<ViewOptions> version = parse({"--version"});
  ASSERT_TRUE(version);
  EXPECT_TRUE(version->version);
  EXPECT_FALSE(version->help);
  const std::vector<const char*> kWrong[] = {
      {},
      {"--text"},
      {"A", "B"},
      {"--bold", "A"},
      {"--color=blue", "A"},
      {"--color=", "A"},
      {"--html", "--text", "A"},
      {"--html", "--html", "A"},
      {"--json", "--csv", "A"},
      {"--csv", "--html", "A"},
      {"--svg", "--html", "A"},
      {"-x", "A"},
      {"--", "A", "B"},
  };
  for (const std::vector<const char*>& arguments : kWrong) {
    EXPECT_FALSE(parse(arguments))
        << (arguments.empty() ? "" : arguments.front());
  }
}

TEST(ViewOptionsTest, ColourOnlyWhereItIsWanted) {
  const struct {
    ColourWhen when;
    bool toTerminal;
    const char* noColour;
    const char* term;
    bool colour;
  } kCases[] = {
      {ColourWhen::kAuto, true, nullptr, "xterm-256color", true},
      {ColourWhen::kAuto, false, nullptr, "xterm-256color", false},
      {ColourWhen::kAuto, true, "1", "xterm", false},
      // An empty NO_COLOR counts as unset.
      {ColourWhen::kAuto, true, "", "xterm", true},
      {ColourWhen::kAuto, true, nullptr, "dumb", false},
      {ColourWhen::kAuto, true, nullptr, nullptr, false},
      // Asked for in so many words, the variables do not count.
      {ColourWhen::kAlways, false, "1", "dumb", true},
      {ColourWhen::kNever, true, nullptr, "xterm", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(viewInColour(c.when, c.toTerminal, c.noColour, c.term), c.colour)
        << static_cast<int>(c.when) << " terminal " << c.toTerminal
        << " NO_COLOR " << (c.noColour ? c.noColour : "(unset)") << " TERM "
        << (c.term ? c.term : "(unset)");
  }
}

}  // namespace
