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

// Expects the two steps, the one given as active with the light red bullet.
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
  const Screen& screen = console.screen();
  expectBanner(screen);
  for (int row = 2; row <= kScreenRows; ++row) expectBlankFrom(screen, row, 1);
  expectCursor(screen, 2, 1);
}

TEST(ProgressTest, FirstStepsPaintStepOneActive) {
  Console console;
  ProgressScreen progress(console);
  progress.showBanner();
  progress.showSteps(1);
  const Screen& screen = console.screen();
  expectBanner(screen);
  expectBlankFrom(screen, 2, 1);
  expectSteps(screen, 1);
  expectBlankFrom(screen, 3, 25);
  expectBlankFrom(screen, 5, 1);
  expectCursor(screen, 5, 1);
  EXPECT_EQ(screen.foreground(), 14);
  EXPECT_EQ(screen.background(), 0);
}

TEST(ProgressTest, RecordNumberStandsFromColumnTwentyFiveInLightCyan) {
  struct Case {
    std::uint64_t n;
    const char* text;
  };
  const Case cases[] = {
      {1, " 1 "},
      {7, " 7 "},
      {10, " 10 "},
      {1234, " 1234 "},
      {8388607, " 8388607 "},  // the largest: ends in column 33
  };
  for (const Case& c : cases) {
    Console console;
    ProgressScreen progress(console);
    progress.showBanner();
    progress.showSteps(1);
    progress.showRecordNumber(c.n);
    const Screen& screen = console.screen();
    expectRun(screen, 3, 25, c.text, 11, 0);
    expectBlankFrom(screen, 3,
                    25 + static_cast<int>(std::string(c.text).size()));
    expectSteps(screen, 1);
    expectCursor(screen, 4, 1);
  }
}

TEST(ProgressTest, EachNumberCoversTheOneBefore) {
  Console console;
  ProgressScreen progress(console);
  progress.showBanner();
  progress.showSteps(1);
  countRecords(progress, 1000);
  expectRun(console.screen(), 3, 25, " 1000 ", 11, 0);
  expectBlankFrom(console.screen(), 3, 31);
}

// Zero is never a record number, but shows as its number text all the same,
// also as the first number of a run.
TEST(ProgressTest, ZeroAndThenOneAreShownRight) {
  Console console;
  ProgressScreen progress(console);
  progress.showRecordNumber(0);
  EXPECT_EQ(console.screen().text(3, 25, 28), " 0  ");
  progress.showRecordNumber(1);
  EXPECT_EQ(console.screen().text(3, 25, 28), " 1  ");
}

TEST(ProgressTest, EveryNumberIsShownRightWhateverCameBefore) {
  // Counting up, with every carry, then jumps down and up.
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

// Anything written or a new colour in between gets the owed number written
// first; the next number is then written whole over what they left.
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

// A console may outlive its progress screen: the number owed is written
// before the screen goes, and nothing is owed to it after.
TEST(ProgressTest, TheOwedNumberIsWrittenWhenTheProgressScreenGoes) {
  Console console;
  {
    ProgressScreen progress(console);
    countRecords(progress, 5);
    EXPECT_NE(console.owed(), nullptr);
  }
  EXPECT_EQ(console.owed(), nullptr);
  EXPECT_EQ(console.screen().text(3, 25, 27), " 5 ");
}

TEST(ProgressTest, AfterARunOverRecordsStepTwoIsActiveAndTheNumberStays) {
  Console console;
  ProgressScreen progress(console);
  progress.showBanner();
  progress.showSteps(1);
  countRecords(progress, 1234);
  progress.showSteps(2);
  const Screen& screen = console.screen();
  expectBanner(screen);
  expectBlankFrom(screen, 2, 1);
  expectSteps(screen, 2);
  expectRun(screen, 3, 25, " 1234 ", 11, 0);
  expectBlankFrom(screen, 3, 31);
  for (int row = 5; row <= kScreenRows; ++row) expectBlankFrom(screen, row, 1);
  expectCursor(screen, 5, 1);
}

TEST(ProgressTest, AnEmptyUserFileShowsNoNumber) {
  Console console;
  ProgressScreen progress(console);
  progress.showBanner();
  progress.showSteps(1);
  progress.showSteps(2);
  expectSteps(console.screen(), 2);
  expectBlankFrom(console.screen(), 3, 25);
  expectCursor(console.screen(), 5, 1);
}

TEST(ProgressTest, AFailureInTheFiguresLeavesStepOneActive) {
  // The figures stop the run after the pass: the second painting of the
  // steps never comes.
  Console console;
  ProgressScreen progress(console);
  progress.showBanner();
  progress.showSteps(1);
  countRecords(progress, 20);
  expectSteps(console.screen(), 1);
  expectRun(console.screen(), 3, 25, " 20 ", 11, 0);
  expectCursor(console.screen(), 4, 1);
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
