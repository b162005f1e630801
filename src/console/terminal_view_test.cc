/*
 * Runs a Console over a TerminalView whose port is a fake and checks the bytes it sends. In most
 * tests the console changes the model, a refresh or finish makes the view paint, and the bytes
 * taken from the fake are either compared directly or fed to an emulated terminal and read back
 * cell by cell. Time is the fake's own value, which the tests move forward by hand, so the 50 ms
 * pacing is checked without waiting.
 */
#include "console/terminal_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "console/console.h"
#include "tests/support/fake_terminal.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Rows 1 and 3 as a run paints them: the banner, then a step's marker and name.
void paintBannerAndStep(Console& console, const char* banner) {
  console.clearScreen();
  console.setColour(0, 11);
  console.writeText(banner);
  console.moveCursor(3, 1);
  console.setColour(12, 0);
  console.writeText("\xfe");
  console.setColour(14);
  console.writeText(" step one");
}

class TerminalViewTest : public ::testing::Test {
 protected:
  TerminalViewTest() : console_(std::make_unique<TerminalView>(fake_.port())) {}

  // Feeds what was sent to the terminal and returns it.
  std::string show() {
    // Bytes taken here must also be fed, because the view sends only differences. A paint that was
    // taken but not fed would leave terminal_ behind what the view believes is shown.
    std::string bytes = fake_.take();
    terminal_.feed(bytes);
    return bytes;
  }

  // A screen with something on rows 1 to 4, as a run paints it.
  void paintRows() {
    paintBannerAndStep(console_, "banner");
    console_.moveCursor(4, 1);
    console_.writeText(" step two");
    console_.endLine();
  }

  // The fake is declared before the console, so it exists when the constructor asks it for a port
  // and is still alive when the view's destructor withdraws the interrupt reset through that port.
  FakeTerminal fake_;
  Console console_;
  AnsiScreen terminal_{kScreenRows, kScreenColumns};
};

TEST_F(TerminalViewTest, FirstPaintClearsTheTerminalAndShowsTheModel) {
  paintRows();
  console_.refreshSoon();
  const std::string bytes = show();
  // Searching backwards from position 0 can match only at the start, so this is a prefix check.
  // The colours come before the erase so that the terminal is cleared in them.
  EXPECT_EQ(bytes.rfind("\x1b[0;37;40m\x1b[2J\x1b[H", 0), 0u) << bytes;
  expectShows(terminal_, console_.screen());
  EXPECT_EQ(terminal_.row(), 5);
  EXPECT_EQ(terminal_.column(), 1);
}

TEST_F(TerminalViewTest, ShowsGlyphsAsUtf8InThePcColours) {
  console_.clearScreen();
  console_.setColour(0, 11);
  console_.writeText(" A");
  console_.setColour(11, 15);
  console_.writeText("\xfe\xdb");
  console_.setColour(28, 0);  // blinking light red
  console_.writeText("\x1b");
  console_.refresh();
  show();
  // Colour 15 as a background loses its high bit and shows as 7, hence 47 and no blink. Colour 28
  // is 16 + 12: the 16 is blink and 12 is light red, hence 91. Byte 0x1b must arrive as an arrow
  // glyph, not as an escape. Column 6 was never written and keeps the cleared colours.
  const struct {
    int column;
    const char* glyph;
    int foreground, background;
    bool blink;
  } cases[] = {
      {1, " ", 30, 46, false},      {2, "A", 30, 46, false},
      {3, "\u25a0", 96, 47, false}, {4, "\u2588", 96, 47, false},
      {5, "\u2190", 91, 40, true},  {6, " ", 37, 40, false},
  };
  for (const auto& c : cases) {
    const TerminalCell& cell = terminal_.cell(1, c.column);
    EXPECT_EQ(cell.glyph, c.glyph) << "column " << c.column;
    EXPECT_EQ(cell.foreground, c.foreground) << "column " << c.column;
    EXPECT_EQ(cell.background, c.background) << "column " << c.column;
    EXPECT_EQ(cell.blink, c.blink) << "column " << c.column;
  }
}

TEST_F(TerminalViewTest, SendsOnlyTheCellsThatChanged) {
  paintRows();
  console_.moveCursor(3, 25);
  console_.setColour(11);
  console_.writeText(" 1233 ");
  console_.endLine();
  console_.refreshSoon();
  show();

  fake_.time += milliseconds(50);
  console_.moveCursor(3, 25);
  console_.writeText(" 1234 ");
  console_.endLine();
  console_.refreshSoon();
  // The text starts at column 25 with a blank, so its digits are in columns 26 to 29 and only the
  // last one differs. After that one cell come the colour reset and the move to row 5, below the
  // last used row, 4.
  EXPECT_EQ(show(), "\x1b[3;29H\x1b[0;96;40m4\x1b[0m\x1b[5;1H");
  expectShows(terminal_, console_.screen());

  // Without this step the empty result below could come from the pacing alone. With a paint due,
  // it shows that an unchanged model sends not even a cursor move.
  fake_.time += milliseconds(50);
  console_.moveCursor(3, 25);
  console_.writeText(" 1234 ");
  console_.endLine();
  console_.refreshSoon();
  EXPECT_EQ(show(), "") << "nothing changed, nothing sent";
}

TEST_F(TerminalViewTest, ACellAfterASymbolIsPlacedByPosition) {
  // Some terminals draw symbols two columns wide.
  console_.clearScreen();
  // The literal is split because a hexadecimal escape takes every hex digit that follows, and "a"
  // and "b" are both hex digits.
  console_.writeText(
      "\xfe"
      "ab");
  console_.refresh();
  const std::string bytes = show();
  // The move to column 2 comes right after the symbol, while "a" and "b" follow each other with no
  // move between them.
  EXPECT_NE(bytes.find("\u25a0\x1b[1;2Hab"), std::string::npos) << bytes;
}

TEST_F(TerminalViewTest, PaintsAtMostEveryFiftyMilliseconds) {
  const auto start = fake_.time;
  paintRows();
  // A record every millisecond for two seconds, each changing the screen.
  for (int n = 1; n <= 2000; ++n) {
    console_.moveCursor(3, 25);
    console_.writeText(std::to_string(n));
    console_.refreshSoon();
    fake_.time += milliseconds(1);
  }
  const auto& times = fake_.writeTimes;
  // Two seconds with gaps of at most 55 ms give about 37 paints, so 30 leaves some room. The check
  // also keeps front() from being called on an empty list.
  ASSERT_GE(times.size(), 30u);
  EXPECT_EQ(times.front(), start);
  for (std::size_t i = 1; i < times.size(); ++i) {
    const auto gap = times[i] - times[i - 1];
    EXPECT_GE(gap, milliseconds(50)) << "paint " << i;
    EXPECT_LE(gap, milliseconds(55)) << "paint " << i;
  }
}

TEST_F(TerminalViewTest, FastCallsReadTheClockOnlyNowAndThen) {
  paintRows();
  const int calls = 1000000;
  for (int n = 1; n <= calls; ++n) {
    console_.moveCursor(3, 25);
    console_.writeText(std::string(1, static_cast<char>('a' + n % 26)));
    console_.refreshSoon();
    fake_.time += nanoseconds(120);  // 0.12 s in all
  }
  // At 120 ns a call, about 416,000 calls pass between two paints. Reading the clock on each call
  // would give a million reads; the limit here is 20,000.
  EXPECT_LT(fake_.clockReads, calls / 50);
  // Still painted on time: at 0, 50 and 100 ms.
  EXPECT_EQ(fake_.writeTimes.size(), 3u);
  for (std::size_t i = 1; i < fake_.writeTimes.size(); ++i) {
    const auto gap = fake_.writeTimes[i] - fake_.writeTimes[i - 1];
    EXPECT_GE(gap, milliseconds(50));
    EXPECT_LE(gap, milliseconds(51));
  }
}

TEST_F(TerminalViewTest, SlowCallsAreStillPaintedOnTime) {
  paintRows();
  // Fast at first, so the view reads the clock rarely; then every record takes
  // 5 ms. The first slow paint may be late by at most one stride.
  for (int n = 1; n <= 100000; ++n) {
    console_.refreshSoon();
    fake_.time += nanoseconds(100);
  }
  // The fast calls cover 100,000 times 100 ns, which is 10 ms and less than one paint interval.
  // The entry at fastPaints - 1 is therefore the last fast paint, and the one at fastPaints is the
  // first slow one.
  const std::size_t fastPaints = fake_.writeTimes.size();
  for (int n = 1; n <= 200; ++n) {
    console_.moveCursor(3, 25);
    console_.writeText(std::to_string(n));
    console_.refreshSoon();
    fake_.time += milliseconds(5);
  }
  const auto& times = fake_.writeTimes;
  ASSERT_GT(times.size(), fastPaints + 10);
  EXPECT_LE(times[fastPaints] - times[fastPaints - 1], milliseconds(400));
  // The gap before the first slow paint has its own wider limit above, so this loop starts one
  // later. From there a paint may be late by one 5 ms call, hence 55.
  for (std::size_t i = fastPaints + 1; i < times.size(); ++i) {
    const auto gap = times[i] - times[i - 1];
    EXPECT_GE(gap, milliseconds(50)) << "paint " << i;
    EXPECT_LE(gap, milliseconds(55)) << "paint " << i;
  }
}

TEST_F(TerminalViewTest, RefreshPaintsAtOnceAndLeavesTheCursorForAReport) {
  paintRows();
  console_.refreshSoon();
  show();
  console_.moveCursor(3, 25);
  console_.setColour(11);
  console_.writeText(" 9 ");
  console_.endLine();
  console_.refreshSoon();  // too soon: not painted
  // The fake's time has not moved since the last paint, so the change stays in the model until
  // refresh() sends it.
  EXPECT_EQ(show(), "");

  console_.refresh();
  const std::string bytes = show();
  expectShows(terminal_, console_.screen());
  EXPECT_NE(bytes.find("\x1b[0m"), std::string::npos) << bytes;
  // Row 4 is the model's cursor after endLine(), not the row below the painted ones where
  // refreshSoon() leaves it. Row 4 already holds text, which is why the report starts with a line
  // end.
  EXPECT_EQ(terminal_.row(), 4);
  EXPECT_EQ(terminal_.column(), 1);
  // The report after it comes out in the terminal's own colours, on the
  // line below the cursor.
  terminal_.feed("\r\nFile not found");
  EXPECT_EQ(terminal_.text(5, 1, 14), "File not found");
  EXPECT_EQ(terminal_.cell(5, 1).foreground, 39);
  EXPECT_EQ(terminal_.cell(5, 1).background, 49);
  EXPECT_EQ(terminal_.text(4, 1, 9), " step two");
}

TEST_F(TerminalViewTest, FinishLeavesTheCursorBelowThePaintedRows) {
  struct Case {
    int lastRow;
    int terminalRows;
    int cursorRow;
  };
  const Case cases[] = {
      {4, kScreenRows, 5},
      {1, kScreenRows, 2},
      {kScreenRows, kScreenRows, kScreenRows},  // scrolled up by one
      {4, 3, 3},                                // a small terminal
  };
  for (const Case& c : cases) {
    FakeTerminal fake;
    Console console(std::make_unique<TerminalView>(fake.port()));
    console.clearScreen();
    console.moveCursor(c.lastRow, 1);
    console.writeText("x");
    // The model's cursor is put far from the expected place, so the result must come from the last
    // row that holds anything.
    console.moveCursor(1, 40);
    console.finish();
    // The port tells the view nothing of the terminal's size, so the same kind of output has to
    // end in the right place on a terminal with fewer rows than the model.
    AnsiScreen terminal(c.terminalRows, kScreenColumns);
    terminal.feed(fake.take());
    EXPECT_EQ(terminal.row(), c.cursorRow) << "last row " << c.lastRow;
    EXPECT_EQ(terminal.column(), 1) << "last row " << c.lastRow;
    terminal.feed("$");
    EXPECT_EQ(terminal.cell(c.cursorRow, 1).foreground, 39);
    EXPECT_EQ(terminal.cell(c.cursorRow, 1).background, 49);
  }
}

TEST_F(TerminalViewTest, AnInterruptResetsColoursAndGoesBelowThePaintedRows) {
  EXPECT_EQ(fake_.interruptReset, nullptr) << "nothing painted yet";
  console_.clearScreen();
  console_.writeText("banner");
  console_.refreshSoon();
  ASSERT_NE(fake_.interruptReset, nullptr);
  // The text goes to the last painted row and then sends a line end instead of naming the next
  // row. On the bottom row a line end scrolls, where a move could go no further.
  EXPECT_STREQ(fake_.interruptReset, "\x1b[0m\x1b[1;1H\r\n");

  const char* first = fake_.interruptReset;
  // A copy of the bytes is needed, since comparing the pointer with itself would prove nothing.
  // The view has two buffers, so the old text is only sure to survive one new registration, and
  // the check below comes after exactly one.
  std::string kept = first;
  paintRows();
  fake_.time += milliseconds(50);
  console_.refreshSoon();
  EXPECT_STREQ(fake_.interruptReset, "\x1b[0m\x1b[4;1H\r\n");
  EXPECT_STREQ(first, kept.c_str()) << "a registered text was rewritten";

  console_.finish();
  EXPECT_EQ(fake_.interruptReset, nullptr);
}

// Under NO_COLOR the screen keeps its positions and glyphs, painted in the
// terminal's own colours. No SGR sequence is sent, not even a reset, and a
// change of colour alone sends nothing.
TEST(TerminalViewMonochromeTest, PaintsTheGlyphsInPlaceWithNoSgrAtAll) {
  FakeTerminal fake;
  AnsiScreen terminal(kScreenRows, kScreenColumns);
  Console console(std::make_unique<TerminalView>(fake.port(), false));
  paintBannerAndStep(console, " banner ");
  console.endLine();
  console.refreshSoon();
  std::string sent = fake.take();
  terminal.feed(sent);
  EXPECT_EQ(sent.rfind("\x1b[2J\x1b[H", 0), 0u) << sent;
  EXPECT_STREQ(fake.interruptReset, "\x1b[3;1H\r\n");

  fake.time += milliseconds(50);
  console.moveCursor(3, 1);
  console.setColour(15);
  console.writeText("\xfe");
  console.refreshSoon();
  // A paint was due and the cell's colour differs, but without colours two cells count as alike
  // when their characters match.
  EXPECT_EQ(fake.take(), "") << "a colour alone changed";

  console.moveCursor(3, 25);
  console.writeText(" 7 ");
  console.finish();
  const std::string last = fake.take();
  terminal.feed(last);
  sent += last;
  EXPECT_FALSE(holdsSgr(sent)) << sent;
  EXPECT_EQ(terminal.text(1, 1, 8), " banner ");
  // The step's text ends in column 10. Columns 11 to 24 are blank, and " 7 " fills 25 to 27, so 15
  // blanks stand before the digit.
  EXPECT_EQ(terminal.text(3, 1, 27), "\u25a0 step one               7 ");
  for (int column = 1; column <= 27; ++column) {
    EXPECT_EQ(terminal.cell(3, column).foreground, 39) << column;
    EXPECT_EQ(terminal.cell(1, column).background, 49) << column;
  }
  EXPECT_EQ(terminal.row(), 4);
  EXPECT_EQ(terminal.column(), 1);
}

TEST(TerminalViewLifetimeTest, DestroyingTheViewWithdrawsTheInterruptReset) {
  FakeTerminal fake;
  {
    // The inner scope destroys the console and its view while the fake lives on, and finish() is
    // not called. The registered text is stored inside the view, so leaving it registered would
    // leave a dangling pointer.
    Console console(std::make_unique<TerminalView>(fake.port()));
    console.clearScreen();
    console.writeText("x");
    console.refreshSoon();
    ASSERT_NE(fake.interruptReset, nullptr);
  }
  EXPECT_EQ(fake.interruptReset, nullptr);
}

}  // namespace
