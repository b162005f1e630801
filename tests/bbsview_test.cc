// End to end: the built bbsview on files in a temporary directory, and its
// web page in a headless Chromium when one is installed.
#ifdef BBSVIEW_BIN

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/counted_bulletin.h"
#include "tests/support/golden_bulletin.h"
#include "tests/support/process_runner.h"
#include "tests/support/program_finder.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/readme_tables.h"
#include "tests/support/temp_dir.h"
#include "tests/support/terminal_safety.h"
#include "tests/support/text.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An environment variable for the child: set to the value, or unset (null).
using Variable = std::pair<std::string, const char*>;

class BbsviewTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_ / name; }

  void writeFile(const std::string& name, const std::string& bytes) {
    dir_.write(name, bytes);
  }

  // Runs `argv` in the directory, standard output to `outPath` (a file of
  // the directory by default) and standard input from `inPath`, with HOME
  // in the directory too and the variables set as given.
  ProgramResult run(const std::vector<std::string>& argv,
                    std::string outPath = "",
                    const std::string& inPath = "/dev/null",
                    const std::vector<Variable>& variables = {}) {
    ProgramOptions options;
    options.input = inPath;
    options.output = outPath.empty() ? path("stdout") : outPath;
    options.environment = {{"HOME", dir_.path().c_str()}};
    options.environment.insert(options.environment.end(), variables.begin(),
                               variables.end());
    ProgramResult result = runProgram(dir_.path(), argv, options);
    if (outPath.empty()) result.out = slurp(path("stdout"));
    return result;
  }

  std::vector<std::string> browser() const;

  ProgramResult bbsview(std::vector<std::string> args, std::string outPath = "",
                        const std::string& inPath = "/dev/null",
                        const std::vector<Variable>& variables = {}) {
    args.insert(args.begin(), BBSVIEW_BIN);
    return run(args, outPath, inPath, variables);
  }

  TempDir dir_;
};

TEST_F(BbsviewTest, ShowsTheBulletinInEachMode) {
  writeFile("STATES.BBS", golden_bulletin::bytes());
  ProgramResult text = bbsview({"--text", "STATES.BBS"});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.err, "");
  std::vector<std::string> rows = lines(text.out);
  ASSERT_EQ(rows.size(), 22u);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(columns(rows[i]), 72u) << "row " << i + 1;
  }
  EXPECT_NE(rows[18].find("\u2502 NY   412 \u2502"), std::string::npos);
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);

  ProgramResult terminal = bbsview({"--color=always", path("STATES.BBS")});
  EXPECT_EQ(terminal.status, 0);
  EXPECT_EQ(terminal.out.substr(0, 12), "\n\x1b[97;40m\u2588");
  EXPECT_EQ(terminal.out.substr(terminal.out.size() - 5), "\x1b[0m\n");

  ProgramResult html = bbsview({"--html", "STATES.BBS"});
  EXPECT_EQ(html.status, 0);
  EXPECT_EQ(html.out.substr(0, 15), "<!DOCTYPE html>");
  EXPECT_NE(html.out.find("<title>STATES.BBS</title>"), std::string::npos);

  // A UTF-8 name reaches the title as UTF-8.
  writeFile("\xc3\x89TATS.BBS", golden_bulletin::bytes());
  html = bbsview({"--html", "\xc3\x89TATS.BBS"});
  EXPECT_EQ(html.status, 0);
  EXPECT_NE(html.out.find("<title>\xc3\x89TATS.BBS</title>"),
            std::string::npos);
}

TEST_F(BbsviewTest, RefusesWithOneLine) {
  dir_.makeDirectory("GEN");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string kTry = "Try 'bbsview --help' for more information.\n";
  const Case cases[] = {
      {{"NONE.BBS"}, 1, "bbsview: NONE.BBS: No such file or directory\n"},
      {{"--html", "GEN"}, 1, "bbsview: GEN: Is a directory\n"},
      // A name from the command line reaches the terminal inert as well.
      {{"\x1b[2J.BBS"}, 1, "bbsview: ?[2J.BBS: No such file or directory\n"},
      // C1 controls, raw or in UTF-8 (the one-byte CSI), and bytes that
      // start no character; printable UTF-8 stands as it is.
      {{"\x9b"
        "2J\xc2\x9b"
        "2J\xc2\x85.BBS"},
       1,
       "bbsview: ?2J??2J??.BBS: No such file or directory\n"},
      {{"\xc3\xa9t\xc3\xa9 \xe2\x82\xac\xf0\x9f\x93\x9e.BBS"},
       1,
       "bbsview: \xc3\xa9t\xc3\xa9 \xe2\x82\xac\xf0\x9f\x93\x9e.BBS: "
       "No such file or directory\n"},
      {{"\xc0\x9b\xed\xa0\x80\xf8\x90\x80\x80\xc3\x7f\xe2\x82.BBS"},
       1,
       "bbsview: ?????????????.BBS: No such file or directory\n"},
      // A right-to-left override and an isolate would reorder the line.
      {{"\xe2\x80\xaeSBB.\xe2\x81\xa6x"},
       1,
       "bbsview: ???SBB.???x: No such file or directory\n"},
      // Refused before any file is looked at: NONE.BBS is not there.
      {{}, 2, "bbsview: missing file operand\n" + kTry},
      {{"--text"}, 2, "bbsview: missing file operand\n" + kTry},
      {{"--bold", "NONE.BBS"},
       2,
       "bbsview: unrecognized option '--bold'\n" + kTry},
      {{"--c", "NONE.BBS"},
       2,
       "bbsview: option '--c' is ambiguous; possibilities: '--color' "
       "'--csv'\n" +
           kTry},
      {{"NONE.BBS", "B.BBS"}, 2, "bbsview: extra operand 'B.BBS'\n" + kTry},
      {{"--color=blue", "NONE.BBS"},
       2,
       "bbsview: invalid argument 'blue' for '--color'\n"
       "Valid arguments are: 'auto', 'always', 'never'\n" +
           kTry},
      {{"--html", "--json", "NONE.BBS"},
       2,
       "bbsview: only one of --html, --text, --json, --csv, --svg may be "
       "given\n" +
           kTry},
      // A title with its CR left on, or not converted from code page 437.
      {{"--html", "--title=My Board\r", "NONE.BBS"},
       2,
       "bbsview: invalid title: control character U+000D at byte 9\n" + kTry},
      {{"--html", "--title=Caf\x82", "NONE.BBS"},
       2,
       "bbsview: invalid title: not UTF-8 at byte 4 (0x82)\n" + kTry},
      {{"--text", "--title=My Board", "NONE.BBS"},
       2,
       "bbsview: --title is only for --html or --add\n" + kTry},
  };
  for (const Case& c : cases) {
    ProgramResult outcome = bbsview(c.args);
    EXPECT_EQ(outcome.status, c.status) << c.err;
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.out, "") << c.err;
  }
}

// What no display file is ends at once with one line: a FIFO or a device
// by name (never opened, so no wait for a writer), and a file or standard
// input larger than any display file (a pipe's screen is shown as it is
// read, so rows before the end may show). Each run has ten seconds, so a
// hang fails here.
TEST_F(BbsviewTest, RefusesWhatNoDisplayFileIsAtOnce) {
  const std::string timeout = findProgram("timeout");
  if (timeout.empty()) GTEST_SKIP() << "no timeout(1)";
  ASSERT_EQ(mkfifo(path("FIFO.BBS").c_str(), 0600), 0);
  writeFile("BIG.BBS", "");
  ASSERT_EQ(truncate(path("BIG.BBS").c_str(), 4 * 1024 * 1024 + 1), 0);
  writeFile("EDGE.BBS", golden_bulletin::bytes());
  ASSERT_EQ(truncate(path("EDGE.BBS").c_str(), 4 * 1024 * 1024), 0);
  const std::string tooLarge =
      ": larger than 4 MiB, which no display file is\n";
  const struct {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
  } kCases[] = {
      {{"--text", "/dev/zero"},
       "/dev/null",
       1,
       "bbsview: /dev/zero: not a plain file\n"},
      {{"--text", "FIFO.BBS"},
       "/dev/null",
       1,
       "bbsview: FIFO.BBS: not a plain file\n"},
      {{"--json", "FIFO.BBS"},
       "/dev/null",
       1,
       "bbsview: FIFO.BBS: not a plain file\n"},
      {{"--text", "BIG.BBS"}, "/dev/null", 1, "bbsview: BIG.BBS" + tooLarge},
      {{"--text", "-"}, "/dev/zero", 1, "bbsview: standard input" + tooLarge},
      {{"--html", "-"}, "/dev/zero", 1, "bbsview: standard input" + tooLarge},
      // Shown, though its zero bytes make it no display file.
      {{"--text", "EDGE.BBS"},
       "/dev/null",
       0,
       "bbsview: EDGE.BBS: holds " + std::to_string(4 * 1024 * 1024 - 3207) +
           " bytes no display file has, the first 0x00 at offset 3207; it "
           "may not be a display file\n"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> argv = {timeout, "10", BBSVIEW_BIN};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProgramResult outcome = run(argv, "", c.input);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(outcome.status, c.status) << shown << ": " << outcome.err;
    EXPECT_EQ(outcome.err, c.err) << shown;
    if (c.status != 0 && c.input == "/dev/null") {
      EXPECT_EQ(outcome.out, "") << shown;
    }
  }
}

// Without /proc, bbsview opens a file by its name again after it has looked
// at it through a handle. A name swapped in between leads to another file,
// which is refused rather than shown: a plain file as much as a FIFO.
TEST_F(BbsviewTest, AFileSwappedAfterItsLookIsRefused) {
  if (ORVALMERE_SANITIZED) {
    GTEST_SKIP() << "a sanitizer's runtime must be the first library loaded";
  }
  const struct {
    const char* name;
    const char* swapWith;  // null: nothing is swapped
    int status;
    std::string err;
  } kCases[] = {
      {"nothing swapped", nullptr, 0, ""},
      {"a plain file", "OTHER", 1,
       "bbsview: STATES.BBS: changed while it was opened\n"},
      {"a FIFO", "FIFO", 1,
       "bbsview: STATES.BBS: changed while it was opened\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string swapped = c.swapWith ? c.swapWith : "";
    for (const char* name : {"STATES.BBS", "OTHER", "FIFO"}) {
      unlink(path(name).c_str());
    }
    writeFile("STATES.BBS", "the bulletin\r\n");
    writeFile("OTHER", "another file\r\n");
    ASSERT_EQ(mkfifo(path("FIFO").c_str(), 0600), 0);
    struct stat expected;
    ASSERT_EQ(
        stat(path(swapped.empty() ? "STATES.BBS" : swapped).c_str(), &expected),
        0);
    const ProgramResult result =
        bbsview({"--text", "STATES.BBS"}, "", "/dev/null",
                {{"LD_PRELOAD", ORVALMERE_REOPEN_SWAP_PRELOAD},
                 {"ORVALMERE_SWAP_NAME", "STATES.BBS"},
                 {"ORVALMERE_SWAP_WITH", c.swapWith}});
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out.find("another file"), std::string::npos);
    EXPECT_EQ(result.out.find("the bulletin") != std::string::npos,
              c.status == 0);
    // The swap was made: the name leads to the other file now.
    struct stat now;
    ASSERT_EQ(stat(path("STATES.BBS").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, expected.st_ino);
  }
}

TEST_F(BbsviewTest, HelpGoesToStandardOutput) {
  for (const char* option : {"--help", "-h", "--he"}) {
    ProgramResult outcome = bbsview({option});
    EXPECT_EQ(outcome.status, 0) << option;
    EXPECT_EQ(outcome.err, "") << option;
    EXPECT_EQ(outcome.out.rfind("Usage: bbsview ", 0), 0u) << outcome.out;
    EXPECT_NE(outcome.out.find("--color=WHEN"), std::string::npos);
  }
}

// The options of each form, in order: "--html --title --history".
std::string optionsOf(const std::string& form) {
  static const std::regex kOption(R"re((^|[^a-z])(-h|--[a-z]+))re");
  std::string options;
  for (auto it = std::sregex_iterator(form.begin(), form.end(), kOption);
       it != std::sregex_iterator(); ++it) {
    options += (options.empty() ? "" : " ") + (*it)[2].str();
  }
  return options;
}

// The help's usage and the manual's synopsis give the same forms, with the
// same options in each.
TEST_F(BbsviewTest, HelpAndManualGiveTheSameForms) {
  const ProgramResult help = bbsview({"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  std::vector<std::string> usage;
  for (const std::string& line : lines(help.out)) {
    if (line.rfind("Usage: ", 0) == 0 || line.rfind("  or:  ", 0) == 0) {
      usage.push_back(optionsOf(line));
    }
  }
  std::vector<std::string> synopsis;
  bool inSynopsis = false;
  for (std::string line : lines(sourceFile("doc/bbsview.1"))) {
    if (line.rfind(".SH ", 0) == 0) inSynopsis = line == ".SH SYNOPSIS";
    if (!inSynopsis) continue;
    line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
    if (line == ".B bbsview") synopsis.emplace_back();
    if (!synopsis.empty() && line != ".B bbsview") {
      const std::string options = optionsOf(line);
      if (!options.empty()) {
        synopsis.back() += (synopsis.back().empty() ? "" : " ") + options;
      }
    }
  }
  EXPECT_EQ(synopsis, usage);
  EXPECT_GE(usage.size(), 6u);
}

TEST_F(BbsviewTest, ADashReadsStandardInput) {
  writeFile("STATES.BBS", golden_bulletin::bytes());
  const std::string expected = bbsview({"--text", "STATES.BBS"}).out;
  ASSERT_FALSE(expected.empty());
  // From a file, and from a pipe, which cannot be read twice.
  ProgramResult fromFile = bbsview({"--text", "-"}, "", path("STATES.BBS"));
  EXPECT_EQ(fromFile.status, 0) << fromFile.err;
  EXPECT_EQ(fromFile.out, expected);
  ProgramResult fromPipe =
      run({"/bin/sh", "-c", "cat STATES.BBS | '" BBSVIEW_BIN "' --text -"});
  EXPECT_EQ(fromPipe.status, 0) << fromPipe.err;
  EXPECT_EQ(fromPipe.out, expected);
  ProgramResult page = bbsview({"--html", "-"}, "", path("STATES.BBS"));
  EXPECT_NE(page.out.find("<title>standard input</title>"), std::string::npos);
  // A directory on standard input is refused like a named one.
  ProgramResult directory = bbsview({"-"}, "", dir_.path());
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.err, "bbsview: standard input: Is a directory\n");
}

// Colour and the width note, to a file and to terminals of 80 to 60
// columns, by option and environment. The bulletin's rows are 72 columns
// wide: on 72 nothing wraps.
TEST_F(BbsviewTest, ColourOnlyWhereWantedAndANoteWhenNarrow) {
  writeFile("STATES.BBS", golden_bulletin::bytes());
  const std::string narrowNote =
      "bbsview: 60 columns, the bulletin needs 72: rows will wrap\n";
  const struct {
    const char* name;
    int terminalColumns;  // 0: standard output is a file
    std::vector<std::string> options;
    std::vector<Variable> variables;
    bool colour;
    std::string err;
  } kCases[] = {
      {"auto to a file", 0, {}, {{"TERM", "xterm"}}, false, ""},
      {"always to a file",
       0,
       {"--color=always"},
       {{"NO_COLOR", "1"}},
       true,
       ""},
      {"auto to a terminal", 80, {}, {{"TERM", "xterm"}}, true, ""},
      {"NO_COLOR", 80, {}, {{"TERM", "xterm"}, {"NO_COLOR", "1"}}, false, ""},
      {"TERM=dumb", 80, {}, {{"TERM", "dumb"}}, false, ""},
      {"never", 80, {"--color=never"}, {{"TERM", "xterm"}}, false, ""},
      {"as wide as the widest row", 72, {}, {{"TERM", "xterm"}}, true, ""},
      {"one column short",
       71,
       {},
       {{"TERM", "xterm"}},
       true,
       "bbsview: 71 columns, the bulletin needs 72: rows will wrap\n"},
      {"narrow", 60, {}, {{"TERM", "xterm"}}, true, narrowNote},
      {"narrow text", 60, {"--text"}, {{"TERM", "xterm"}}, false, narrowNote},
      {"narrow page", 60, {"--html"}, {{"TERM", "xterm"}}, false, ""},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = c.options;
    args.push_back("STATES.BBS");
    std::vector<Variable> variables = {{"NO_COLOR", nullptr}};
    variables.insert(variables.end(), c.variables.begin(), c.variables.end());
    std::string shown;
    ProgramResult outcome;
    if (c.terminalColumns == 0) {
      outcome = bbsview(args, "", "/dev/null", variables);
      shown = outcome.out;
    } else {
      PseudoTerminal terminal(c.terminalColumns);
      if (!terminal.usable()) GTEST_SKIP() << "no pseudo-terminal to be had";
      outcome = bbsview(args, terminal.slavePath(), "/dev/null", variables);
      shown = terminal.received();
    }
    EXPECT_EQ(outcome.status, 0) << c.name;
    EXPECT_EQ(outcome.err, c.err) << c.name;
    EXPECT_NE(shown.find("Callers By State"), std::string::npos) << c.name;
    EXPECT_EQ(shown.find("\x1b[") != std::string::npos, c.colour) << c.name;
  }
}

// On the terminal itself the note comes last: one before the screen would
// scroll out of sight with the wrapped rows.
TEST_F(BbsviewTest, TheNarrowNoteFollowsTheScreen) {
  writeFile("STATES.BBS", golden_bulletin::bytes());
  PseudoTerminal terminal(60);
  if (!terminal.usable()) GTEST_SKIP() << "no pseudo-terminal to be had";
  ProgramResult outcome =
      run({"/bin/sh", "-c", "'" BBSVIEW_BIN "' --text STATES.BBS 2>&1"},
          terminal.slavePath(), "/dev/null", {{"TERM", "xterm"}});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string shown = terminal.received();
  const std::string note =
      "bbsview: 60 columns, the bulletin needs 72: rows will wrap\r\n";
  ASSERT_GT(shown.size(), note.size());
  EXPECT_EQ(shown.substr(shown.size() - note.size()), note) << shown;
  EXPECT_EQ(shown.find(note), shown.size() - note.size());
}

TEST_F(BbsviewTest, AFullOutputIsAFailure) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  writeFile("STATES.BBS", golden_bulletin::bytes());
  ProgramResult outcome = bbsview({"--html", "STATES.BBS"}, "/dev/full");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "bbsview: standard output: No space left on device\n");
}

TEST_F(BbsviewTest, HostileFileReachesNoTerminalAsEscapes) {
  std::string bytes =
      "\x1b[2J\x1b[H\x1b]0;title\x07\x1b[?1049h\x9b"
      "6n\x1bP$q\x1b\\\r\n";
  bytes += "@XZZ@X1\x1b[31m@X@@CLS\x1b@\x0e\x0f\x7f\x08\x08\x08\r\n";
  bytes += std::string(100000, '\x1b') + "[0m";
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  bytes += "@X1";
  writeFile("EVIL.BBS", bytes);

  ProgramResult terminal = bbsview({"EVIL.BBS"});
  EXPECT_EQ(terminal.status, 0);
  // Once the viewer's own colour sequences are out, no control is left:
  // no ESC, no C0 byte but the line end, no DEL, no C1 (the 8-bit CSI).
  std::string rest = withoutViewerSgr(terminal.out);
  EXPECT_EQ(firstTerminalControl(rest), "");
  EXPECT_NE(rest.find("\u2190[2J\u2190[H"), std::string::npos);
  // "@X1" at the very end is text.
  EXPECT_EQ(rest.substr(rest.size() - 4), "@X1\n");

  ProgramResult text = bbsview({"--text", "EVIL.BBS"});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(firstTerminalControl(text.out), "");
  for (const std::string& row : lines(text.out)) {
    EXPECT_LE(columns(row), 80u);
  }
}

// A file that is not a display file is shown all the same, in every mode,
// and one line after it says what it holds. A display file with the control
// bytes that terminals and boards use gets no line.
TEST_F(BbsviewTest, AFileNoDisplayFileIsLikeIsShownAndSaidSo) {
  std::string users(512, ' ');
  users[78] = '\0';
  users[300] = '\x01';
  users[301] = '\0';
  std::string noise;
  for (unsigned value = 1; noise.size() < 3000; value = value * 75 % 65537) {
    noise += static_cast<char>(value & 0xff);
  }
  writeFile("USERS.DAT", users);
  writeFile("NOISE.BIN", noise);
  writeFile("ART.ANS", "\x1b[2J\x1b[1;33mHi\x07\x08\x0c\tthere\r\n\x1a");
  const struct {
    const char* file;
    std::string err;  // after "bbsview: NAME: "; "" for none
  } kCases[] = {
      {"USERS.DAT",
       "holds 3 bytes no display file has, the first 0x00 at offset 78; it "
       "may not be a display file"},
      {"NOISE.BIN", ""},  // counted below
      {"ART.ANS", ""},
  };
  for (const auto& c : kCases) {
    for (const char* mode : {"--text", "--color=always", "--html"}) {
      SCOPED_TRACE(std::string(c.file) + " " + mode);
      const ProgramResult shown = bbsview({mode, c.file});
      EXPECT_EQ(shown.status, 0);
      EXPECT_FALSE(shown.out.empty());
      if (std::string(c.file) == "NOISE.BIN") {
        EXPECT_EQ(shown.err.rfind("bbsview: NOISE.BIN: holds ", 0), 0u)
            << shown.err;
        EXPECT_EQ(std::count(shown.err.begin(), shown.err.end(), '\n'), 1);
      } else {
        EXPECT_EQ(shown.err, c.err.empty() ? ""
                                           : "bbsview: " + std::string(c.file) +
                                                 ": " + c.err + "\n");
      }
    }
  }
  const ProgramResult piped = bbsview({"--text", "-"}, "", path("USERS.DAT"));
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "bbsview: standard input: " + kCases[0].err + "\n");
}

std::string pageTextOfGrid(const std::string& dom) {
  std::size_t from = dom.find('>', dom.find("<pre"));
  std::size_t to = dom.find("</pre>");
  if (from == std::string::npos || to == std::string::npos) return "";
  std::string text = dom.substr(from + 1, to - from - 1);
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      i = text.find('>', i);
      if (i == std::string::npos) break;
    } else {
      plain += text[i];
    }
  }
  const std::pair<std::string, std::string> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  text.clear();
  for (std::size_t i = 0; i < plain.size(); ++i) {
    bool replaced = false;
    for (const auto& [entity, character] : entities) {
      if (plain.compare(i, entity.size(), entity) == 0) {
        text += character;
        i += entity.size() - 1;
        replaced = true;
        break;
      }
    }
    if (!replaced) text += plain[i];
  }
  return text;
}

// Headless Chromium with its profile in the test's directory; empty when
// it or timeout is not installed.
std::vector<std::string> BbsviewTest::browser() const {
  const std::string chromium = findProgram("chromium");
  const std::string timeout = findProgram("timeout");
  if (chromium.empty() || timeout.empty()) return {};
  std::vector<std::string> command = {timeout,
                                      "120",
                                      chromium,
                                      "--headless",
                                      "--disable-gpu",
                                      "--disable-quic",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--hide-scrollbars",
                                      "--user-data-dir=" + path("profile")};
  if (geteuid() == 0) command.push_back("--no-sandbox");
  return command;
}

TEST_F(BbsviewTest, PageRendersInChromium) {
  const std::vector<std::string> browser = this->browser();
  if (browser.empty()) GTEST_SKIP() << "chromium or timeout is not installed";
  writeFile("STATES.BBS", golden_bulletin::bytes());
  ASSERT_EQ(bbsview({"--html", "STATES.BBS"}, path("page.html")).status, 0);
  const std::string page = "file://" + path("page.html");

  std::vector<std::string> shot = browser;
  shot.push_back("--screenshot=" + path("page.png"));
  shot.push_back("--window-size=920,520");
  shot.push_back(page);
  const ProgramResult screenshot = run(shot, path("chromium.out"));
  ASSERT_EQ(screenshot.status, 0) << screenshot.err;
  std::string png = slurp(path("page.png"));
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  if (const char* keep = std::getenv("BBSVIEW_SCREENSHOT")) {
    std::ofstream(keep, std::ios::binary) << png;
  }

  std::vector<std::string> dump = browser;
  dump.push_back("--dump-dom");
  dump.push_back(page);
  ProgramResult dom = run(dump);
  ASSERT_EQ(dom.status, 0) << dom.err;
  std::vector<std::string> rows = lines(pageTextOfGrid(dom.out));
  std::vector<std::string> shown;
  for (const std::string& row : rows) {
    if (!row.empty()) shown.push_back(row);
  }
  ASSERT_EQ(shown.size(), 21u) << dom.out;
  for (const std::string& row : shown) EXPECT_EQ(columns(row), 72u) << row;
  EXPECT_NE(shown[0].find(" Callers By State "), std::string::npos);
  for (const char* count :
       {"\u2502 NY   412 \u2502", "\u2502 CA   120 \u2502",
        " Ontario                 37 ", " Nova Scotia/            50 ",
        " United States          831 ", " Other Countries          3 ",
        " Total                 1000 "}) {
    bool found = false;
    for (const std::string& row : shown)
      found = found || row.find(count) != std::string::npos;
    EXPECT_TRUE(found) << count;
  }
}

// The page laid out in the browser: shown in a frame of the given width of
// a page whose script writes down the frame's width, how wide its document
// is, where the grid starts and ends, how wide the grid's scrolling box is
// and how wide its content, and the letter size.
struct PageLayout {
  double window = 0, document = 0, gridLeft = 0, gridRight = 0, boxWidth = 0,
         boxContent = 0, font = 0;
};

std::string quotedAttribute(const std::string& text) {
  std::string quoted;
  for (char c : text) {
    if (c == '&') {
      quoted += "&amp;";
    } else if (c == '"') {
      quoted += "&quot;";
    } else {
      quoted += c;
    }
  }
  return quoted;
}

std::string framedPage(const std::string& page, int width) {
  return "<!DOCTYPE html>\n<html><body style=\"margin:0\"><iframe style=\""
         "border:0;width:" +
         std::to_string(width) + "px;height:900px\" srcdoc=\"" +
         quotedAttribute(page) +
         "\"></iframe><script>onload=()=>{const w=frames[0];"
         "const g=w.document.querySelector('pre');"
         "const box=g.parentElement;const r=g.getBoundingClientRect();"
         "const m=document.createElement('p');m.id='layout';"
         "m.textContent=[w.innerWidth,w.document.documentElement.scrollWidth,"
         "r.left,r.right,box.clientWidth,box.scrollWidth,"
         "parseFloat(w.getComputedStyle(g).fontSize)].join(' ');"
         "document.body.appendChild(m);};</script></body></html>\n";
}

// The numbers a script wrote into <p id="ID"> of a dumped page.
std::vector<double> writtenNumbers(const std::string& dom,
                                   const std::string& id) {
  const std::string mark = "<p id=\"" + id + "\">";
  const std::size_t at = dom.find(mark);
  std::vector<double> numbers;
  if (at == std::string::npos) return numbers;
  std::istringstream in(dom.substr(at + mark.size()));
  for (double n; in >> n;) numbers.push_back(n);
  return numbers;
}

// The grid is as large as fits both ways: 96% of the frame's width, or of
// its 900px height less room for the line under it, whichever comes first,
// in the middle of the width; nothing scrolls sideways, the phone's frame
// included.
TEST_F(BbsviewTest, PageScalesToTheWindow) {
  const std::vector<std::string> browser = this->browser();
  if (browser.empty()) GTEST_SKIP() << "chromium or timeout is not installed";
  writeFile("STATES.BBS", golden_bulletin::bytes());
  ProgramResult html = bbsview({"--html", "STATES.BBS"});
  ASSERT_EQ(html.status, 0);
  // 72 columns of the face are 72 * 0.6021 times its size; 22 rows as
  // many times as that. The rows leave 4.5rem of the height for the line
  // under them.
  auto fitting = [](double width) {
    return std::min(0.96 * width / (72 * 0.6021),
                    std::min(0.96 * 900, 900 - 4.5 * 16) / 22);
  };
  const struct {
    int width;
    double font;
  } kCases[] = {
      {412, fitting(412)}, {800, fitting(800)}, {1900, fitting(1900)}};
  for (const auto& c : kCases) {
    writeFile("framed.html", framedPage(html.out, c.width));
    std::vector<std::string> dump = browser;
    dump.push_back("--window-size=1400,1000");
    dump.push_back("--dump-dom");
    dump.push_back("file://" + path("framed.html"));
    ProgramResult dom = run(dump);
    ASSERT_EQ(dom.status, 0) << dom.err;
    const std::vector<double> numbers = writtenNumbers(dom.out, "layout");
    ASSERT_EQ(numbers.size(), 7u) << dom.out;
    PageLayout layout = {numbers[0], numbers[1], numbers[2], numbers[3],
                         numbers[4], numbers[5], numbers[6]};
    EXPECT_EQ(layout.window, c.width);
    EXPECT_LE(layout.document, layout.window) << c.width;
    EXPECT_NEAR(layout.font, c.font, 0.1) << c.width;
    EXPECT_LE(layout.boxContent, layout.boxWidth) << c.width;
    EXPECT_LE(layout.gridRight, layout.window) << c.width;
    EXPECT_NEAR(layout.gridLeft, layout.window - layout.gridRight, 1.0)
        << c.width;
  }
}

std::string base64(const std::string& bytes) {
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<unsigned char>(bytes[i + 2]);
    for (std::size_t k = 0; k < 4; ++k) {
      text +=
          i + k <= bytes.size() ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
    }
  }
  return text;
}

// A page that draws a PNG on a canvas and writes down its size and the
// bounding box of everything not black: left, top, right, bottom.
std::string pngMeasurePage(const std::string& png) {
  return "<!DOCTYPE html>\n<html><body><img id=\"shot\" src=\"data:image/png;"
         "base64," +
         base64(png) +
         "\"><script>onload=()=>{const i=document.getElementById('shot');"
         "const c=document.createElement('canvas');c.width=i.naturalWidth;"
         "c.height=i.naturalHeight;const g=c.getContext('2d');"
         "g.drawImage(i,0,0);const d=g.getImageData(0,0,c.width,c.height)"
         ".data;let l=c.width,t=c.height,r=-1,b=-1;"
         "for(let y=0;y<c.height;++y)for(let x=0;x<c.width;++x){"
         "const p=4*(y*c.width+x);if(d[p]+d[p+1]+d[p+2]>48){"
         "l=Math.min(l,x);r=Math.max(r,x);t=Math.min(t,y);b=Math.max(b,y);}}"
         "const m=document.createElement('p');m.id='box';"
         "m.textContent=[c.width,c.height,l,t,r,b].join(' ');"
         "document.body.appendChild(m);};</script></body></html>\n";
}

// Screenshots of the page at a phone's width and two desktop widths,
// measured: the grid stands in the middle of the width, and in a wide
// window its rows are large; in the narrow one the grid and the table
// below it stay inside the window.
TEST_F(BbsviewTest, ScreenshotsAtThreeWidths) {
  const std::vector<std::string> browser = this->browser();
  if (browser.empty()) GTEST_SKIP() << "chromium or timeout is not installed";
  writeFile("STATES.BBS", golden_bulletin::bytes());
  ASSERT_EQ(bbsview({"--html", "STATES.BBS"}, path("page.html")).status, 0);
  // The rows the grid shows: the bulletin's first is empty.
  const int rows = 21;
  for (int width : {412, 1280, 1920}) {
    const std::string shotPath = path("page-" + std::to_string(width) + ".png");
    std::vector<std::string> shot = browser;
    shot.push_back("--screenshot=" + shotPath);
    shot.push_back("--window-size=" + std::to_string(width) + ",700");
    shot.push_back("file://" + path("page.html"));
    const ProgramResult screenshot = run(shot, path("chromium.out"));
    ASSERT_EQ(screenshot.status, 0) << screenshot.err;
    const std::string png = slurp(shotPath);
    ASSERT_GT(png.size(), 24u);
    ASSERT_EQ(png.substr(1, 3), "PNG");
    if (const char* keep = std::getenv("BBSVIEW_SCREENSHOTS")) {
      std::ofstream(
          std::string(keep) + "/page-" + std::to_string(width) + ".png",
          std::ios::binary)
          << png;
    }
    writeFile("measure.html", pngMeasurePage(png));
    std::vector<std::string> dump = browser;
    dump.push_back("--dump-dom");
    dump.push_back("file://" + path("measure.html"));
    const ProgramResult dom = run(dump);
    ASSERT_EQ(dom.status, 0) << dom.err;
    const std::vector<double> box = writtenNumbers(dom.out, "box");
    ASSERT_EQ(box.size(), 6u) << width;
    const double shotWidth = box[0], left = box[2], top = box[3],
                 right = box[4], bottom = box[5];
    ASSERT_EQ(shotWidth, width);
    ASSERT_GE(right, left) << width << ": nothing drawn";
    const double rowHeight = (bottom - top + 1) / rows;
    EXPECT_NEAR(left, width - 1 - right, 3) << width;
    EXPECT_GT(left, 0) << width;
    if (width > 1000) {
      EXPECT_GE(rowHeight, 24) << width;
    }
  }
}

// The map of the golden bulletin: a file of its own, well-formed XML (by
// xmllint where installed), every tile and the totals in it. A file that
// is no bulletin has no map, and its page no table.
TEST_F(BbsviewTest, MapOfABulletinAndNoneOfAnotherFile) {
  writeFile("STATES.BBS", golden_bulletin::bytes());
  ProgramResult map = bbsview({"--svg", "STATES.BBS"}, path("map.svg"));
  EXPECT_EQ(map.status, 0);
  EXPECT_EQ(map.err, "");
  const std::string svg = slurp(path("map.svg"));
  EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0),
            0u);
  EXPECT_NE(svg.find("<title>New York: 412 callers</title>"),
            std::string::npos);
  EXPECT_NE(svg.find("<title>Wyoming: 1 caller</title>"), std::string::npos);
  EXPECT_NE(svg.find("Total 1000</text>"), std::string::npos);
  const std::string xmllint = findProgram("xmllint");
  if (!xmllint.empty()) {
    ProgramResult check = run({xmllint, "--noout", path("map.svg")});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.err, "");
  }

  writeFile("MENU.BBS", "@X1EHello\r\n");
  ProgramResult refused = bbsview({"--svg", "MENU.BBS"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "bbsview: MENU.BBS: not a bulletin: line 1: expected the board's "
            "codes\n");
  EXPECT_EQ(refused.out, "");
  ProgramResult page = bbsview({"--html", "MENU.BBS"});
  EXPECT_EQ(page.status, 0);
  EXPECT_EQ(page.out.find("<table>"), std::string::npos);
  EXPECT_EQ(page.out.find("<svg"), std::string::npos);
  EXPECT_NE(page.out.find(">Hello</span>"), std::string::npos);

  // From a pipe the bulletin is read ahead whole: the table is there.
  ProgramResult piped =
      run({"/bin/sh", "-c", "cat STATES.BBS | '" BBSVIEW_BIN "' --html -"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find("<td>NY</td><td class=\"n\">412</td>"),
            std::string::npos);
  EXPECT_NE(piped.out.find("--rows:22;--columns:72"), std::string::npos);
  // A file too long to be a bulletin goes on from where the look ahead
  // stopped, from a pipe as from a file.
  writeFile("LONG.BBS", std::string(200000, 'x') + "\r\nlast row\r\n");
  for (const char* command : {"cat LONG.BBS | '" BBSVIEW_BIN "' --html -",
                              "'" BBSVIEW_BIN "' --html LONG.BBS"}) {
    ProgramResult longPage = run({"/bin/sh", "-c", command});
    EXPECT_EQ(longPage.status, 0) << longPage.err;
    EXPECT_NE(longPage.out.find(">last row</span>"), std::string::npos)
        << command;
    // Every row of 80 columns, none lost at the seam.
    const std::string row = ">" + std::string(80, 'x') + "</span>";
    std::size_t rows = 0;
    for (std::size_t at = longPage.out.find(row); at != std::string::npos;
         at = longPage.out.find(row, at + 1)) {
      ++rows;
    }
    EXPECT_EQ(rows, 200000u / 80) << command;
    EXPECT_EQ(longPage.out.find("<table>"), std::string::npos);
  }
}

// The shell commands of README's two nightly recipes that publish the page,
// run as the shell gets them: the crontab line from its title on, and the
// systemd line as systemd passes it ("$$" as "$", "\\\\" as "\\").
std::vector<std::string> readmePublishingCommands() {
  std::vector<std::string> commands;
  const std::string kUnit = "    ExecStartPost=/bin/sh -c '";
  for (std::string line : lines(sourceFile("README.md"))) {
    const std::size_t title = line.find("title=");
    if (line.rfind("    30 4 * * * ", 0) == 0 && title != std::string::npos) {
      commands.push_back(line.substr(title));
    }
    if (line.rfind(kUnit, 0) == 0 && line.find("--html") != std::string::npos) {
      line = line.substr(kUnit.size(), line.size() - kUnit.size() - 1);
      std::string unescaped;
      for (std::size_t i = 0; i < line.size(); ++i) {
        const bool doubled = i + 1 < line.size() && line[i + 1] == line[i];
        if (doubled && (line[i] == '$' || line[i] == '\\')) ++i;
        unescaped += line[i];
      }
      commands.push_back(unescaped);
    }
  }
  return commands;
}

// Each of README's recipes titles the page with line 1 of VORMAK.CFG, its
// CR taken off and its code page 437 made UTF-8, and escaped for the page.
// A board with no name keeps the file's name. A name with a control byte
// left is refused, and the page of the night before stays.
TEST_F(BbsviewTest, ReadmesRecipesTitleThePageWithTheBoardsName) {
  if (findProgram("iconv").empty()) GTEST_SKIP() << "iconv is not installed";
  const std::vector<std::string> recipes = readmePublishingCommands();
  ASSERT_EQ(recipes.size(), 2u);
  const std::string bin = BBSVIEW_BIN;
  const struct {
    std::string line1;
    std::string title;  // "" when refused
  } kCases[] = {
      // 0x82, 0x8E and 0xE1 are e-acute, A-umlaut and sharp s in 437.
      {"Caf\x82 \x8e\xe1 & <Co>",
       "Caf\xc3\xa9 \xc3\x84\xc3\x9f &amp; &lt;Co&gt;"},
      {"", "STATES.BBS"},
      {"Board\x1b[2J", ""},
  };
  // The manual page gives the same lines.
  std::string manual;
  for (const std::string& line : lines(sourceFile("doc/bbsview.1"))) {
    manual +=
        std::regex_replace(std::regex_replace(line, std::regex(R"(\\-)"), "-"),
                           std::regex(R"(\\e)"), "\\") +
        "\n";
  }
  for (const std::string& line : lines(sourceFile("README.md"))) {
    if (line.find("bbsview --html") != std::string::npos &&
        (line.rfind("    30 4", 0) == 0 || line.rfind("    Exec", 0) == 0)) {
      EXPECT_NE(manual.find("\n" + line.substr(4) + "\n"), std::string::npos)
          << line;
    }
  }
  for (const std::string& recipe : recipes) {
    SCOPED_TRACE(recipe);
    ASSERT_NE(recipe.find("--title=\"$title\""), std::string::npos);
    std::string command = std::regex_replace(
        recipe, std::regex("/usr/bin/bbsview"), std::string("bbsview"));
    command = "PATH='" + bin.substr(0, bin.rfind('/')) + "':$PATH; " + command;
    dir_.makeDirectory("GEN");
    std::string before = "none";
    for (const auto& c : kCases) {
      writeFile("VORMAK.CFG", c.line1 + "\r\nSysop\r\n\r\nGEN\\STATES\r\n");
      writeFile("GEN/STATES.BBS", golden_bulletin::bytes());
      const ProgramResult published = run({"/bin/sh", "-c", command});
      const std::string page = slurp(path("GEN/states.html"));
      if (c.title.empty()) {
        EXPECT_NE(published.status, 0);
        EXPECT_NE(published.err.find("bbsview: invalid title: control "
                                     "character U+001B at byte 6\n"),
                  std::string::npos)
            << published.err;
        EXPECT_EQ(page, before);
        continue;
      }
      ASSERT_EQ(published.status, 0) << published.err;
      EXPECT_NE(page.find("<title>" + c.title + "</title>"), std::string::npos)
          << c.title;
      EXPECT_NE(page.find("<h1 class=\"unseen\">" + c.title + "</h1>"),
                std::string::npos)
          << c.title;
      before = page;
    }
    std::remove(path("GEN/states.html").c_str());
  }
}

// A line of the page script's report: numbers under the words before them
// ("box 1 2 3 4 scroll 5"), and the words after "violations" and its count.
struct ReportLine {
  std::map<std::string, std::vector<double>> numbers;
  std::string ids;

  explicit ReportLine(const std::string& line) {
    std::istringstream in(line);
    std::string key;
    for (std::string word; in >> word;) {
      char* end = nullptr;
      const double number = std::strtod(word.c_str(), &end);
      if (*end == '\0' && !key.empty()) {
        numbers[key].push_back(number);
        if (key == "violations") break;
      } else {
        key = word;
      }
    }
    std::getline(in, ids);
  }
  double at(const std::string& key, std::size_t index) const {
    auto found = numbers.find(key);
    return found == numbers.end() || index >= found->second.size()
               ? -1
               : found->second[index];
  }
};

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t found = 0;
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1)) {
    ++found;
  }
  return found;
}

// The checks of one page's report from the page script. A page with a trend
// has its picture too, as readable as the map's and heard once, and its
// table of changes inside the window.
void expectPageFits(const std::string& report, bool withTrend) {
  int windows = 0;
  std::map<std::string, std::string> heard;
  for (const std::string& line : lines(report)) {
    if (line.rfind("heard ", 0) == 0) {
      const std::size_t what = line.find(' ', 6);
      heard[line.substr(6, what - 6)] = line.substr(what + 1);
    }
    if (line.rfind("window ", 0) != 0) continue;
    const ReportLine m(line);
    const double width = m.at("window", 0), height = m.at("window", 1);
    const double left = m.at("box", 0), top = m.at("box", 1),
                 right = m.at("box", 2), bottom = m.at("box", 3);
    ++windows;
    EXPECT_EQ(m.at("violations", 0), 0) << line;
    EXPECT_LE(m.at("scroll", 0), m.at("scroll", 1)) << line;
    EXPECT_GE(m.at("table", 0), 16) << line;
    // Centred across; whole and inside the window.
    EXPECT_NEAR(left, width - right, 1.0) << line;
    EXPECT_GE(left, 0) << line;
    EXPECT_GE(top, 0) << line;
    if (width > 1000) {
      const bool wideEnough = right - left >= 0.9 * width;
      const bool tallEnough = bottom - top >= 0.9 * height;
      EXPECT_TRUE(wideEnough || tallEnough) << line;
      EXPECT_NEAR(top, height - bottom, 1.0) << line;
    } else {
      // A phone sees the whole bulletin on its first screen.
      EXPECT_LE(bottom, height) << line;
      EXPECT_GE(right - left, 0.9 * width) << line;
    }
    // Under the bulletin and in sight on the first screen, a link to the
    // tables.
    EXPECT_GE(m.at("cue", 0), bottom) << line;
    EXPECT_LE(m.at("cue", 1), height) << line;
    EXPECT_EQ(m.at("cue", 2), 3) << line;
    // The map's letters are no smaller than 12px; on a phone its box
    // scrolls rather than the page.
    EXPECT_GE(m.at("map", 0), 12) << line;
    // The trend's letters are as large as the map's; its box scrolls on a
    // phone rather than the page, and its table stays in the window.
    if (withTrend) {
      EXPECT_GE(m.at("trend", 0), 12) << line;
      EXPECT_LE(m.at("trend", 1), width) << line;
      EXPECT_LE(m.at("trend", 2), 0) << line;
    } else {
      EXPECT_EQ(m.at("trend", 0), -1) << line;
    }
  }
  EXPECT_EQ(windows, 3) << report;
  // The map is heard once, as one picture by its label; none of what it
  // draws is heard. The tables are heard, row by row: a header row each,
  // and 51, 9 and 4 rows of counts, then the ten largest of the 13 changes
  // between the two nights. The trend is one picture too.
  EXPECT_EQ(heard["map"], "1 image 0") << report;
  EXPECT_EQ(heard["drawn"], "0") << report;
  const std::size_t pictures = withTrend ? 2 : 1;
  EXPECT_EQ(occurrences(report, "map xml ok\n"), pictures) << report;
  if (!withTrend) {
    EXPECT_EQ(heard["trend"], "0 -") << report;
    EXPECT_EQ(heard["tables"], "United States|Canada|Totals") << report;
    EXPECT_EQ(heard["rows"], "67") << report;
    return;
  }
  EXPECT_EQ(heard["trend"], "1 image") << report;
  EXPECT_TRUE(std::regex_match(heard["tables"],
                               std::regex("United States\\|Canada\\|Totals\\|"
                                          "Largest changes, [-0-9]{10} to "
                                          "[-0-9]{10}")))
      << report;
  EXPECT_EQ(heard["rows"], "78") << report;
}

// The page in Chromium, driven by the test's own script
// (tests/page/check_page.js), at a phone's window and two desktop ones: the
// bulletin's box against the window, nothing scrolling sideways, the table's
// letters, the line that points to the counts, the map's letters, axe-core's
// findings, and what the accessibility tree gives a screen reader.
TEST_F(BbsviewTest, PageFitsEveryWindowAndPassesAxe) {
  const std::string node = findProgram("node");
  const std::string chromium = findProgram("chromium");
  const std::string timeout = findProgram("timeout");
  const std::string scripts = std::string(ORVALMERE_SOURCE_DIR) + "/tests/page";
  if (node.empty() || chromium.empty() || timeout.empty()) {
    GTEST_SKIP() << "node, chromium or timeout is not installed";
  }
  for (const char* module : {"puppeteer-core", "axe-core"}) {
    if (access((scripts + "/node_modules/" + module + "/package.json").c_str(),
               R_OK) != 0) {
      GTEST_SKIP() << module << " is not installed: run npm install in "
                   << scripts;
    }
  }
  writeFile("STATES.BBS", golden_bulletin::bytes());
  ASSERT_EQ(bbsview({"--html", "STATES.BBS"}, path("page.html")).status, 0);
  ASSERT_EQ(bbsview({"--svg", "STATES.BBS"}, path("map.svg")).status, 0);
  // The same page with a trend under it: a history of two nights, 40 days
  // apart, the first with other counts.
  writeFile("LAST.BBS",
            counted_bulletin::bytes({{32, 300}, {5, 120}}, {{7, 40}}, 3));
  ASSERT_TRUE(dir_.age("LAST.BBS", 40 * 86400));
  ASSERT_EQ(bbsview({"--history=history.sqlite", "--add", "LAST.BBS"}).status,
            0);
  ASSERT_EQ(bbsview({"--html", "--history=history.sqlite", "STATES.BBS"},
                    path("trend.html"))
                .status,
            0);
  ASSERT_EQ(
      bbsview({"--history=history.sqlite", "--svg"}, path("trend.svg")).status,
      0);
  ProgramOptions options;
  options.environment = {{"HOME", dir_.path().c_str()},
                         {"CHROMIUM", chromium.c_str()}};
  for (const bool withTrend : {false, true}) {
    SCOPED_TRACE(withTrend ? "with the trend" : "without");
    options.output = path("checked");
    std::vector<std::string> argv = {
        timeout,
        "50",
        node,
        scripts + "/check_page.js",
        path(withTrend ? "trend.html" : "page.html"),
        path("map.svg")};
    if (withTrend) argv.push_back(path("trend.svg"));
    const ProgramResult checked = runProgram(dir_.path(), argv, options);
    const std::string report = slurp(path("checked"));
    ASSERT_EQ(checked.status, 0) << checked.err << report;
    expectPageFits(report, withTrend);
  }
}

}  // namespace

#endif  // BBSVIEW_BIN
