#include "run/progress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal_view.h"
#include "tests/support/fake_terminal.h"

namespace {

constexpr std::uint8_t kBullet = 254;

// Expects columns from..to of a row to hold the text in the colours.
void expectRun(const Screen& screen, int row, int from, const std::string& text,
               int foreground, int background) {
  EXPECT_EQ(screen.text(row, from, from + static_cast<int>(text.size()) - 1),
            text)
      << "row " << row << " from column " << from;
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    const Cell& cell = screen.cell(row, from + i);
    EXPECT_EQ(cell.foreground, foreground)
        << "row " << row << " column " << from + i;
    EXPECT_EQ(cell.background, background)
        << "row " << row << " column " << from + i;
  }
}

// Expects the cells of a row from a column on to be untouched since the
// clear.
void expectBlankFrom(const Screen& screen, int row, int from) {
  for (int column = from; column <= kScreenColumns; ++column) {
    EXPECT_EQ(screen.cell(row, column), Cell{})
        << "row " << row << " column " << column;
  }
}

void expectBanner(const Screen& screen) {
  expectRun(screen, 1, 1, " Orvalmere v1.5 ", 0, 11);
  expectRun(screen, 1, 17, " by Dorvane ", 0, 15);
  expectBlankFrom(screen, 1, 29);
}

// Expects the two steps, with the light red bullet on the active one.
void expectSteps(const Screen& screen, int active) {
  EXPECT_EQ(screen.cell(3, 1).character, kBullet);
  EXPECT_EQ(screen.cell(3, 1).foreground, active == 1 ? 12 : 15);
  EXPECT_EQ(screen.cell(3, 1).background, 0);
  expectRun(screen, 3, 2, " Reading Account Number", 14, 0);
  EXPECT_EQ(screen.cell(4, 1).character, kBullet);
  EXPECT_EQ(screen.cell(4, 1).foreground, active == 2 ? 12 : 15);
  EXPECT_EQ(screen.cell(4, 1).background, 0);
  expectRun(screen, 4, 2, " Generating Bulletin", 14, 0);
  expectBlankFrom(screen, 4, 22);
}

void expectCursor(const Screen& screen, int row, int column) {
  EXPECT_EQ(screen.cursorRow(), row);
  EXPECT_EQ(screen.cursorColumn(), column);
}

void countRecords(ProgressScreen& progress, std::uint64_t count) {
  for (std::uint64_t n = 1; n <= count; ++n) progress.showRecordNumber(n);
}

TEST(ProgressTest, BannerStandsOnRowOneOfACleanScreen) {
  Console console;
  ProgressScreen progress(console);
  console.moveCursor(12, 12);
  console.writeText("left over");
  progress.showBanner();
  const Screen screen = console.screen();
  expectBanner(screen);
  for (int row = 2; row <= kScreenRows; ++row) expectBlankFrom(screen, row, 1);
  expectCursor(screen, 2, 1);
}

// The run's moments, from the first steps to the second. Each shows the
// banner, the steps with the active one, the last number shown from column
// 25 in light cyan, and the cursor after it.
TEST(ProgressTest, EachMomentOfARunShowsWhatItShould) {
  struct Case {
    const char* what;
    std::uint64_t first, last;  // the numbers shown; none if first > last
    int lastSteps;              // the active step of the last painting
    const char* number;         // row 3 from column 25; nullptr if blank
    int cursorRow;              // at column 1
  };
  const Case cases[] = {
      {"the first steps", 1, 0, 1, nullptr, 5},
      {"record 1", 1, 1, 1, " 1 ", 4},
      {"record 7", 7, 7, 1, " 7 ", 4},
      {"record 10", 10, 10, 1, " 10 ", 4},
      {"record 1234", 1234, 1234, 1, " 1234 ", 4},
      {"the largest, to column 33", 8388607, 8388607, 1, " 8388607 ", 4},
      {"each number covering the one before", 1, 1000, 1, " 1000 ", 4},
      {"a run over 1234 records", 1, 1234, 2, " 1234 ", 5},
      {"an empty user file", 1, 0, 2, nullptr, 5},
      // The figures stop the run after the pass, so the steps are never
      // painted a second time.
      {"a failure in the figures", 1, 20, 1, " 20 ", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Console console;
    ProgressScreen progress(console);
    progress.showBanner();
    progress.showSteps(1);
    for (std::uint64_t n = c.first; n <= c.last; ++n) {
      progress.showRecordNumber(n);
    }
    if (c.lastSteps == 2) progress.showSteps(2);
    const Screen screen = console.screen();
    expectBanner(screen);
    expectBlankFrom(screen, 2, 1);
    expectSteps(screen, c.lastSteps);
    const std::string number = c.number ? c.number : "";
    if (c.number) expectRun(screen, 3, 25, number, 11, 0);
    expectBlankFrom(screen, 3, 25 + static_cast<int>(number.size()));
    for (int row = 5; row <= kScreenRows; ++row) {
      expectBlankFrom(screen, row, 1);
    }
    expectCursor(screen, c.cursorRow, 1);
    // Yellow after the steps, light cyan after a number.
    EXPECT_EQ(screen.foreground(), c.cursorRow == 5 ? 14 : 11);
    EXPECT_EQ(screen.background(), 0);
  }
}

// Zero is never a record number, but it shows as its number text all the
// same, also as the first number of a run.
TEST(ProgressTest, ZeroAndThenOneAreShownRight) {
  Console console;
  ProgressScreen progress(console);
  progress.showRecordNumber(0);
  EXPECT_EQ(console.screen().text(3, 25, 28), " 0  ");
  progress.showRecordNumber(1);
  EXPECT_EQ(console.screen().text(3, 25, 28), " 1  ");
}

TEST(ProgressTest, EveryNumberIsShownRightWhateverCameBefore) {
  // Counts up with every carry, then jumps down and up.
  std::vector<std::uint64_t> numbers;
  for (std::uint64_t n = 1; n <= 20000; ++n) numbers.push_back(n);
  for (std::uint64_t n : {9, 10, 99, 100, 3, 8388606, 8388607, 1, 2}) {
    numbers.push_back(n);
  }
  Console console;
  ProgressScreen progress(console);
  for (std::uint64_t n : numbers) {
    progress.showRecordNumber(n);
    const std::string want = " " + std::to_string(static_cast<long>(n)) + " ";
    ASSERT_EQ(console.screen().text(3, 25, 24 + static_cast<int>(want.size())),
              want);
  }
}

// When anything is written or a colour changes in between, the owed number
// is written first. The next number is then written whole over what is left.
TEST(ProgressTest, ANumberIsWhollyRewrittenAfterOtherWrites) {
  Console console;
  ProgressScreen progress(console);
  countRecords(progress, 41);
  console.moveCursor(3, 25);
  console.writeText("XXXXXXX");
  progress.showRecordNumber(42);
  expectRun(console.screen(), 3, 25, " 42 XXX", 11, 0);
  expectCursor(console.screen(), 4, 1);

  console.setColour(11, 3);
  progress.showRecordNumber(43);
  expectRun(console.screen(), 3, 25, " 43 ", 11, 3);

  Console other;  // a screen of its own, even where the last one stood
  ProgressScreen otherProgress(other);
  otherProgress.showRecordNumber(44);
  expectRun(other.screen(), 3, 25, " 44 ", 11, 0);
}

// A console may outlive its progress screen. The last number stays, and it
// is painted with the rest.
TEST(ProgressTest, TheLastNumberStaysWhenTheProgressScreenGoes) {
  Console console;
  {
    ProgressScreen progress(console);
    countRecords(progress, 5);
  }
  EXPECT_EQ(console.screen().text(3, 25, 27), " 5 ");
  console.refresh();
  EXPECT_EQ(console.screen().text(3, 25, 27), " 5 ");
}

TEST(ProgressTest, TheTerminalShowsWhatTheModelHoldsAfterARun) {
  FakeTerminal fake;
  Console console(std::make_unique<TerminalView>(fake.port()));
  ProgressScreen progress(console);
  AnsiScreen terminal(kScreenRows, kScreenColumns);
  progress.showBanner();
  progress.showSteps(1);
  for (std::uint64_t n = 1; n <= 1234; ++n) {
    progress.showRecordNumber(n);
    fake.time += std::chrono::microseconds(100);
  }
  progress.showSteps(2);
  console.finish();
  terminal.feed(fake.take());
  expectShows(terminal, console.screen());
  EXPECT_EQ(terminal.text(3, 1, 30), "\u25a0 Reading Account Number 1234 ");
  EXPECT_EQ(terminal.row(), 5);
  EXPECT_EQ(terminal.column(), 1);
  // Fewer paints than records: about one per 50 ms of the 123 ms.
  EXPECT_LE(fake.writeTimes.size(), 5u);
}

}  // namespace
