#include "run/board_hint.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/in_directory.h"
#include "tests/support/temp_dir.h"

// Only an argument that is a board's directory gets a line, and the command
// in it is one the shell runs as written. Each argument is taken from the
// directory the run starts in.
TEST(BoardHintTest, ABoardsDirectoryIsNamedWithTheCommandForIt) {
  TempDir dir;
  for (const char* board :
       {"bbs", "lower", "my bbs", "-bbs", "it's", "\x1b[2J"}) {
    dir.makeDirectory(board);
  }
  dir.write("bbs/VORMAK.CFG", "");
  dir.write("lower/vormak.cfg", "");
  dir.write("my bbs/VORMAK.CFG", "");
  dir.write("-bbs/VORMAK.CFG", "");
  dir.write("it's/VORMAK.CFG", "");
  dir.write("\x1b[2J/VORMAK.CFG", "");
  dir.makeDirectory("empty");
  dir.write("VORMAK.CFG", "");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  InDirectory here(dir.path());
  const struct {
    std::string argument;
    std::string line;  // "" for none
  } kCases[] = {
      {"bbs",
       "orvalmere: 'bbs' is ignored; to run on that board: orvalmere -C bbs\n"},
      {dir.path() + "/bbs/", "orvalmere: '" + dir.path() +
                                 "/bbs/' is ignored; to run on that board: "
                                 "orvalmere -C " +
                                 dir.path() + "/bbs/\n"},
      {"lower",
       "orvalmere: 'lower' is ignored; to run on that board: "
       "orvalmere -C lower\n"},
      {"my bbs",
       "orvalmere: 'my bbs' is ignored; to run on that board: "
       "orvalmere -C 'my bbs'\n"},
      {"-bbs",
       "orvalmere: '-bbs' is ignored; to run on that board: "
       "orvalmere -C ./-bbs\n"},
      {"it's",
       "orvalmere: 'it'\\''s' is ignored; to run on that board: "
       "orvalmere -C 'it'\\''s'\n"},
      {"\x1b[2J",
       "orvalmere: '^[[2J' is ignored; to run on that board: "
       "orvalmere -C '^[[2J'\n"},
      // The run's own directory, a node number, a directory with no
      // configuration, the configuration itself, and a FIFO, which is not
      // opened.
      {".",
       "orvalmere: '.' is ignored; to run on that board: orvalmere -C .\n"},
      {"3", ""},
      {"empty", ""},
      {"VORMAK.CFG", ""},
      {"bbs/VORMAK.CFG", ""},
      {"fifo", ""},
      {"", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(boardHints({c.argument}), c.line);
  }
  EXPECT_EQ(boardHints({"3", "bbs", "empty", "lower"}),
            boardHints({"bbs"}) + boardHints({"lower"}));
}
