/*
 * Checks how bbsview's arguments become a ViewOptions or a refusal, and when the terminal view is
 * in colour. The parsing tests go through one helper, mostly from tables that pair an argument
 * list with the fields or the error line expected of it. The expected errors hold the full
 * wording, so a change to a message, or to the order in which the parser makes its checks, shows
 * up here. The colour test needs no command line: it calls viewInColour with the terminal and the
 * variables given as plain values.
 */
#include "display/view_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs the parser on the arguments alone. The list leaves out the program's name, so an empty list
// stands for bbsview typed by itself.
std::optional<ViewOptions> parse(const std::vector<const char*>& arguments,
                                 std::string* error = nullptr) {
  // The parser writes its message through the pointer without testing it for null, so a caller who
  // wants no message still needs a string to receive it.
  std::string ignored;
  return parseViewOptions(static_cast<int>(arguments.size()), arguments.data(),
                          error ? error : &ignored);
}

TEST(ViewOptionsTest, ReadsModeColourAndFile) {
  // The rows put a mode before or after the file, shorten an option or its word, and repeat
  // --color, where the later one wins: never, then auto, gives kAuto. A bare --color takes nothing
  // from the next argument, so "A" stays the file.
  const struct {
    std::vector<const char*> arguments;
    ViewMode mode;
    ColourWhen colour;
    const char* file;
    // Comes last and has a default, so rows that ask for no counts can leave it out. The counts
    // options set it while the mode stays kTerminal.
    CountsFormat counts = CountsFormat::kNone;
  } kCases[] = {
      {{"STATES.BBS"}, ViewMode::kTerminal, ColourWhen::kAuto, "STATES.BBS"},
      {{"-"}, ViewMode::kTerminal, ColourWhen::kAuto, "-"},
      {{"--html", "-"}, ViewMode::kHtml, ColourWhen::kAuto, "-"},
      {{"A.BBS", "--text"}, ViewMode::kText, ColourWhen::kAuto, "A.BBS"},
      {{"--color=never", "A"}, ViewMode::kTerminal, ColourWhen::kNever, "A"},
      {{"--color=always", "A"}, ViewMode::kTerminal, ColourWhen::kAlways, "A"},
      {{"--color", "A"}, ViewMode::kTerminal, ColourWhen::kAlways, "A"},
      {{"--col=nev", "A"}, ViewMode::kTerminal, ColourWhen::kNever, "A"},
      {{"--te", "A"}, ViewMode::kText, ColourWhen::kAuto, "A"},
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
    // Stops the test at a refusal, because the lines below read through the optional and it must
    // hold a value.
    ASSERT_TRUE(options) << c.file;
    EXPECT_FALSE(options->help);
    EXPECT_EQ(options->mode, c.mode) << c.file;
    EXPECT_EQ(options->colour, c.colour) << c.file;
    EXPECT_EQ(options->counts, c.counts) << c.file;
    EXPECT_EQ(options->file, c.file);
  }
}

TEST(ViewOptionsTest, HelpWinsAndWrongArgumentsAreRefused) {
  // The first list spells out its type because the type of the whole range is deduced from it; the
  // other two braced lists then convert to that type. "-h" needs no file, since the parser skips
  // the operands once help is asked for.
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
  // The names follow the order of kModeWords, from which the parser builds the message, so a new
  // row there changes this text too.
  const std::string kOneMode =
      "bbsview: only one of --html, --text, --json, --csv, --svg may be given";
  // The same mode twice is refused like two different ones, because the parser notes only that a
  // mode was given. An empty word begins all three colours, and "a" begins both auto and always,
  // so neither settles on one. After a bare --color, "never" is the file and "A" is one operand
  // too many.
  const struct {
    std::vector<const char*> arguments;
    std::string error;  // its first line
  } kWrong[] = {
      {{}, "bbsview: missing file operand"},
      {{"--text"}, "bbsview: missing file operand"},
      {{"A", "B"}, "bbsview: extra operand 'B'"},
      {{"--", "A", "B"}, "bbsview: extra operand 'B'"},
      {{"--bold", "A"}, "bbsview: unrecognized option '--bold'"},
      {{"--color=blue", "A"}, "bbsview: invalid argument 'blue' for '--color'"},
      {{"--color=", "A"}, "bbsview: ambiguous argument '' for '--color'"},
      {{"--color=a", "A"}, "bbsview: ambiguous argument 'a' for '--color'"},
      {{"--color", "never", "A"}, "bbsview: extra operand 'A'"},
      {{"--html", "--text", "A"}, kOneMode},
      {{"--html", "--html", "A"}, kOneMode},
      {{"--json", "--csv", "A"}, kOneMode},
      {{"--csv", "--html", "A"}, kOneMode},
      {{"--svg", "--html", "A"}, kOneMode},
      {{"-x", "A"}, "bbsview: invalid option -- 'x'"},
  };
  for (const auto& c : kWrong) {
    std::string error;
    EXPECT_FALSE(parse(c.arguments, &error))
        << ::testing::PrintToString(c.arguments);
    // Cuts the message at its first line end. Without one, find gives npos and substr returns the
    // whole text.
    EXPECT_EQ(error.substr(0, error.find('\n')), c.error);
    const std::string kTry = "\nTry 'bbsview --help' for more information.\n";
    // The min keeps the start from wrapping below zero. An error shorter than the hint is compared
    // from its first byte and fails as a mismatch, not with an exception from substr.
    EXPECT_EQ(error.substr(error.size() - std::min(error.size(), kTry.size())),
              kTry);
  }
}

// The page's title is whole UTF-8 characters with no control among them, and
// only a page has one.
TEST(ViewOptionsTest, TakesATitleOnlyForAPage) {
  // The title may come before --html, because the parser checks the pair after it has read the
  // options. It may begin with a dash, and the last of several is kept. "<&>" comes back
  // unchanged, so parsing does no escaping for the page.
  const struct {
    std::vector<const char*> arguments;
    std::string title;
  } kTaken[] = {
      {{"--html", "--title=Bramble Worthy", "A"}, "Bramble Worthy"},
      {{"--title", "Caf\xc3\xa9 <&>", "--html", "A"}, "Caf\xc3\xa9 <&>"},
      {{"--html", "--ti=-x-", "A"}, "-x-"},
      {{"--html", "--title=\xf0\x9f\x93\x9e \xe2\x98\x8e", "A"},
       "\xf0\x9f\x93\x9e \xe2\x98\x8e"},
      {{"--html", "--title=A", "--title=B", "A"}, "B"},
      {{"--html", "A"}, ""},
      // A board without a name: the page keeps the file's.
      {{"--html", "--title=", "A"}, ""},
  };
  for (const auto& c : kTaken) {
    std::string error;
    const std::optional<ViewOptions> options = parse(c.arguments, &error);
    ASSERT_TRUE(options) << c.title << ": " << error;
    EXPECT_EQ(options->title, c.title);
    EXPECT_EQ(options->file, "A");
  }
  const std::string kInvalid = "bbsview: invalid title: ";
  // Positions count bytes from 1: the five letters of "Board" put its carriage return at byte 6. A
  // longer character is placed at its first byte, so U+202E after "AB" is at byte 3. The literal
  // with 0x9B is split because a hex escape would also take the digits "31" that follow.
  const struct {
    std::vector<const char*> arguments;
    // An overlong form (0xC0 0xAF) and a surrogate (0xED 0xA0 0x80) are not valid UTF-8, and the
    // error names the first byte of each. With a bare --title, "A" becomes the title and no file
    // is left. An empty title without a page is still refused, because the option counts, not its
    // text.
    std::string error;  // its first line
  } kRefused[] = {
      {{"--html", "--title=Board\r", "A"},
       kInvalid + "control character U+000D at byte 6"},
      {{"--html", "--title=\x1b[2JBoard", "A"},
       kInvalid + "control character U+001B at byte 1"},
      {{"--html", "--title=a\tb", "A"},
       kInvalid + "control character U+0009 at byte 2"},
      {{"--html", "--title=a\x7f", "A"},
       kInvalid + "control character U+007F at byte 2"},
      {{"--html",
        "--title=\xc2\x9b"
        "31m",
        "A"},
       kInvalid + "control character U+009B at byte 1"},
      {{"--html", "--title=AB\xe2\x80\xaeSBB", "A"},
       kInvalid + "control character U+202E at byte 3"},
      // CP437 bytes, not converted: 0x82 is its e-acute.
      {{"--html", "--title=Caf\x82", "A"},
       kInvalid + "not UTF-8 at byte 4 (0x82)"},
      {{"--html", "--title=Caf\xc3", "A"},
       kInvalid + "not UTF-8 at byte 4 (0xC3)"},
      {{"--html", "--title=\xc0\xaf", "A"},
       kInvalid + "not UTF-8 at byte 1 (0xC0)"},
      {{"--html", "--title=\xed\xa0\x80", "A"},
       kInvalid + "not UTF-8 at byte 1 (0xED)"},
      {{"--html", "--title", "A"}, "bbsview: missing file operand"},
      {{"--title=X", "A"}, "bbsview: --title is only for --html or --add"},
      {{"--text", "--title=X", "A"},
       "bbsview: --title is only for --html or --add"},
      {{"--json", "--title=X", "A"},
       "bbsview: --title is only for --html or --add"},
      {{"--svg", "--title=", "A"},
       "bbsview: --title is only for --html or --add"},
  };
  for (const auto& c : kRefused) {
    std::string error;
    EXPECT_FALSE(parse(c.arguments, &error)) << c.error;
    EXPECT_EQ(error.substr(0, error.find('\n')), c.error);
    // The hint is searched for with a line end before it, so it must start a line of its own.
    EXPECT_NE(error.find("\nTry 'bbsview --help'"), std::string::npos)
        << c.error;
  }
}

TEST(ViewOptionsTest, AddsBulletinsToAHistory) {
  std::string error;
  // With --add, a title is accepted without --html, and more than one operand is taken.
  const std::optional<ViewOptions> options = parse(
      {"--history=h.sqlite", "--add", "--title=Board", "A", "-", "B"}, &error);
  ASSERT_TRUE(options) << error;
  EXPECT_TRUE(options->add);
  EXPECT_EQ(options->history, "h.sqlite");
  EXPECT_EQ(options->title, "Board");
  // The operands keep their order, and "-" goes into the list as it stands.
  EXPECT_EQ(options->bulletins, (std::vector<std::string>{"A", "-", "B"}));

  // The history read back takes no operand.
  for (const char* format : {"--csv", "--json", "--svg"}) {
    const std::optional<ViewOptions> reading =
        parse({"--history=h.sqlite", format}, &error);
    ASSERT_TRUE(reading) << format << ": " << error;
    EXPECT_FALSE(reading->add);
    EXPECT_EQ(reading->history, "h.sqlite");
    // The parser accepts the empty operand list before it would set a file, so the field keeps its
    // default.
    EXPECT_EQ(reading->file, "");
  }
  // A page shows its file, with the history's trend under it.
  const std::optional<ViewOptions> page =
      parse({"--html", "--title=Board", "STATES.BBS", "--history=h"}, &error);
  ASSERT_TRUE(page) << error;
  EXPECT_EQ(page->mode, ViewMode::kHtml);
  EXPECT_EQ(page->file, "STATES.BBS");
  EXPECT_EQ(page->history, "h");

  // An empty --history= counts as none given. The title is checked before the history and the
  // operands last, which decides the message when several rules apply: --json with a title fails
  // on the title. A page takes one file, so "B" is extra; a history read back takes none, so "A"
  // already is.
  const struct {
    std::vector<const char*> arguments;
    std::string error;  // its first line
  } kRefused[] = {
      {{"--add", "A"}, "bbsview: --add needs --history=FILE"},
      {{"--history=", "--add", "A"}, "bbsview: --add needs --history=FILE"},
      {{"--history=h", "A"},
       "bbsview: --history goes with --add, --csv, --json, --svg or --html"},
      {{"--history=h", "--text", "A"},
       "bbsview: --history goes with --add, --csv, --json, --svg or --html"},
      {{"--history=h", "--html"}, "bbsview: missing file operand"},
      {{"--history=h", "--html", "A", "B"}, "bbsview: extra operand 'B'"},
      {{"--history=h", "--csv", "A"}, "bbsview: extra operand 'A'"},
      {{"--history=h", "--svg", "A"}, "bbsview: extra operand 'A'"},
      {{"--history=h", "--json", "--title=X"},
       "bbsview: --title is only for --html or --add"},
      {{"--history=h", "--add"}, "bbsview: --add needs a bulletin operand"},
      {{"--history=h", "--add", "--json", "A"},
       "bbsview: --add shows nothing: it goes with no other of --html, "
       "--text, --json, --csv, --svg"},
  };
  for (const auto& c : kRefused) {
    std::string refused;
    EXPECT_FALSE(parse(c.arguments, &refused)) << c.error;
    EXPECT_EQ(refused.substr(0, refused.find('\n')), c.error);
  }
}

TEST(ViewOptionsTest, ColourOnlyWhereItIsWanted) {
  // Auto needs three things at once: a terminal, NO_COLOR unset or empty, and a TERM that is set
  // and not "dumb". Each auto row that expects false breaks just one of them.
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
      // When colour is asked for explicitly, the variables do not count.
      {ColourWhen::kAlways, false, "1", "dumb", true},
      {ColourWhen::kNever, true, nullptr, "xterm", false},
  };
  for (const auto& c : kCases) {
    // A null variable is printed as "(unset)" to tell it from an empty one, and the enum is cast
    // because a scoped enum does not turn into a number by itself.
    EXPECT_EQ(viewInColour(c.when, c.toTerminal, c.noColour, c.term), c.colour)
        << static_cast<int>(c.when) << " terminal " << c.toTerminal
        << " NO_COLOR " << (c.noColour ? c.noColour : "(unset)") << " TERM "
        << (c.term ? c.term : "(unset)");
  }
}

}  // namespace
