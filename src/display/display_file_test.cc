/*
 * Feeds byte strings to a DisplayParser and compares the rows its sink receives. RowLog is that
 * sink: it keeps the rows and screen clears in order as text, and the full rows for the tests that
 * look at colours. Tables of short inputs cover codes, line ends and wrapping, and a last test
 * cuts one long input into blocks of several sizes and expects the same result.
 */
#include "display/display_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/golden_bulletin.h"

namespace {

// Rows as their code page 437 bytes, with "<CLS>" where the screen clears.
class RowLog : public RowSink {
 public:
  void row(const DisplayRow& row) override {
    std::string text;
    for (int column = 0; column < row.width; ++column) {
      text += static_cast<char>(row.cells[column].character);
    }
    events.push_back(text);
    // The row is copied because the parser blanks and refills the same DisplayRow once this call
    // returns.
    rows.push_back(row);
  }
  // A clear is added to events only, so after one the two lists no longer share their indexes.
  void clearScreen() override { events.push_back("<CLS>"); }

  std::vector<std::string> events;
  std::vector<DisplayRow> rows;
};

std::vector<std::string> parse(const std::string& bytes) {
  RowLog log;
  DisplayParser parser(log);
  parser.feed(bytes);
  parser.finish();
  return log.events;
}

using Rows = std::vector<std::string>;

struct Case {
  const char* name;
  std::string input;
  Rows expected;
};

TEST(DisplayParserTest, CodesAndText) {
  // Text is released one byte at a time and the rest is matched again. In "@@X0Fz" the first "@"
  // cannot start a code, so it is shown, and the second then starts the colour code.
  const Case cases[] = {
      {"colour code takes no column", "@X1Eab@X0Fc", {"abc"}},
      {"lower-case digits", "@X1eab", {"ab"}},
      {"lower-case x is text", "@x1Eab", {"@x1Eab"}},
      {"not hexadecimal", "@XZZ!", {"@XZZ!"}},
      {"one digit at the end", "ab@X1", {"ab@X1"}},
      {"@X at the end", "@X", {"@X"}},
      {"@ at the end", "a@", {"a@"}},
      {"digit then blank", "@X1 b", {"@X1 b"}},
      {"board macros", "a@MOREOFF@@BREAKON@b", {"ab"}},
      {"unknown macro", "Hi @USER@!", {"Hi !"}},
      {"macro with argument", "@POS:40@x", {"x"}},
      {"name of 16", "@ABCDEFGHIJKLMNOP@x", {"x"}},
      {"name of 17 is text", "@ABCDEFGHIJKLMNOPQ@x", {"@ABCDEFGHIJKLMNOPQ@x"}},
      {"unterminated macro", "@MOREOFF and on", {"@MOREOFF and on"}},
      {"empty name", "a@@b", {"a@@b"}},
      {"@ before a code", "@@X0Fz", {"@z"}},
      {"lower-case name is text", "@home@", {"@home@"}},
      {"mail address", "sysop@board.example", {"sysop@board.example"}},
      {"@ before a macro", "@@CLS@x", {"<CLS>", "x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.input), c.expected) << c.name;
  }
}

TEST(DisplayParserTest, LineEndsAndWrapping) {
  // A full row wraps only when another character comes, so a CR LF after 80 characters ends that
  // same row. From column index 78 a tab goes to 79, the last one, and a second tab stays there,
  // so "b" is the 80th character.
  const Case cases[] = {
      {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"lone LF", "ab\ncd", {"ab", "cd"}},
      {"lone CR returns to column 1", "abc\rX", {"Xbc"}},
      {"empty lines", "\r\n\r\nx", {"", "", "x"}},
      {"no line end at the end", "ab", {"ab"}},
      {"nothing", "", {}},
      {"wraps after 80",
       std::string(85, 'x'),
       {std::string(80, 'x'), std::string(5, 'x')}},
      {"a full row then CR LF is one row",
       std::string(80, 'x') + "\r\ny",
       {std::string(80, 'x'), "y"}},
      {"tab to the next multiple of 8", "a\tb", {"a       b"}},
      {"tab stops at the last column",
       std::string(78, 'x') + "\t\tb",
       {std::string(78, 'x') + " b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.input), c.expected) << c.name;
  }
}

TEST(DisplayParserTest, ClearScreenDropsTheRowItIsIn) {
  EXPECT_EQ(parse("one\r\ntw@CLS@o\r\n"), (Rows{"one", "<CLS>", "o"}));
}

TEST(DisplayParserTest, OtherControlBytesAreCharacters) {
  std::string input = "\x1b[2J\x07\x08\x0c\x1a\x7f\x9b";
  // The zero byte is appended separately because building the string from a literal stops at the
  // first one.
  input += '\0';
  EXPECT_EQ(parse(input), (Rows{input}));
}

TEST(DisplayParserTest, ColoursAreBackgroundThenForeground) {
  RowLog log;
  DisplayParser parser(log);
  parser.feed("a@X1Eb\r\nc@XF0d");
  parser.finish();
  ASSERT_EQ(log.rows.size(), 2u);
  const DisplayRow& first = log.rows[0];
  EXPECT_EQ(first.cells[0].foreground, 7);  // the screen's own colours
  EXPECT_EQ(first.cells[0].background, 0);
  EXPECT_EQ(first.cells[1].foreground, 14);
  EXPECT_EQ(first.cells[1].background, 1);
  // Colours carry over a line end.
  EXPECT_EQ(log.rows[1].cells[0].foreground, 14);
  EXPECT_EQ(log.rows[1].cells[1].foreground, 0);
  EXPECT_EQ(log.rows[1].cells[1].background, 15);
}

TEST(DisplayParserTest, BlockBoundariesDoNotMatter) {
  // The tail is full of near misses: "@X1@" and "@XZ@" fail as colour codes and are then taken as
  // macros, so only "ABC" and the last "X" are shown.
  std::string bytes = golden_bulletin::bytes() + "@X1@ABC@XZ@X";
  RowLog whole;
  {
    DisplayParser parser(whole);
    parser.feed(bytes);
    parser.finish();
  }
  for (std::size_t size : {1u, 2u, 3u, 7u, 17u}) {
    RowLog pieces;
    DisplayParser parser(pieces);
    for (std::size_t at = 0; at < bytes.size(); at += size) {
      parser.feed(std::string_view(bytes).substr(at, size));
    }
    parser.finish();
    // Equal events mean equally many rows of equal widths, so the cell loops below stay within
    // both logs.
    ASSERT_EQ(pieces.events, whole.events) << "blocks of " << size;
    for (std::size_t i = 0; i < whole.rows.size(); ++i) {
      for (int column = 0; column < whole.rows[i].width; ++column) {
        ASSERT_EQ(pieces.rows[i].cells[column], whole.rows[i].cells[column]);
      }
    }
  }
}

}  // namespace
