/*
 * Drives a Screen through its public calls and reads back cells, cursor and colours. Each test
 * starts from a new Screen, so cells it has not touched still hold a blank in 7 on 0. Several
 * tests rely on that to show that a call changed no more than it should.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Compares one cell in full. The character goes through uint8_t because a plain char may be
// signed, and a byte such as 0xFE would then compare as negative. Failures name the row and
// column, since one caller loops over the whole screen.
void expectCell(const Screen& screen, int row, int column, char character,
                int foreground, int background) {
  const Cell& cell = screen.cell(row, column);
  EXPECT_EQ(cell.character, static_cast<std::uint8_t>(character))
      << "row " << row << " column " << column;
  EXPECT_EQ(cell.foreground, foreground)
      << "row " << row << " column " << column;
  EXPECT_EQ(cell.background, background)
      << "row " << row << " column " << column;
}

TEST(ScreenTest, StartsBlankInLightGreyOnBlackWithTheCursorHome) {
  Screen screen;
  EXPECT_EQ(screen.foreground(), 7);
  EXPECT_EQ(screen.background(), 0);
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  expectCell(screen, 1, 1, ' ', 7, 0);
  expectCell(screen, kScreenRows, kScreenColumns, ' ', 7, 0);
}

TEST(ScreenTest, ClearFillsEveryCellWithBlanksInTheCurrentColours) {
  Screen screen;
  // Text and a cursor away from home give the clear something to undo.
  screen.moveCursor(10, 40);
  screen.writeText("xyz");
  screen.setColour(14, 1);
  screen.clearScreen();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      expectCell(screen, row, column, ' ', 14, 1);
    }
  }
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(ScreenTest, WriteTextUsesTheCurrentColoursAndLeavesTheCursorAfterIt) {
  Screen screen;
  screen.moveCursor(3, 25);
  screen.setColour(11, 0);
  screen.writeText(std::string(" 7 "));
  // Columns 24 and 28 lie just outside the three characters written, so their old colours show
  // that the write stayed within its bounds.
  expectCell(screen, 3, 24, ' ', 7, 0);
  expectCell(screen, 3, 25, ' ', 11, 0);
  expectCell(screen, 3, 26, '7', 11, 0);
  expectCell(screen, 3, 27, ' ', 11, 0);
  expectCell(screen, 3, 28, ' ', 7, 0);
  EXPECT_EQ(screen.cursorRow(), 3);
  EXPECT_EQ(screen.cursorColumn(), 28);
}

TEST(ScreenTest, WritesEveryByteAsItStandsIncludingControlAndHighBytes) {
  Screen screen;
  // Built from a list of characters because a string made from a literal would end at the leading
  // NUL.
  const std::string bytes = {'\0', '\r', '\n', '\x1b', '\xfe', '\xff'};
  screen.writeText(bytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_EQ(screen.cell(1, static_cast<int>(i) + 1).character,
              static_cast<std::uint8_t>(bytes[i]));
  }
  EXPECT_EQ(screen.cursorColumn(), 7);
}

TEST(ScreenTest, SetColourWithoutBackgroundKeepsTheCurrentBackground) {
  Screen screen;
  screen.setColour(0, 11);
  screen.setColour(14);
  EXPECT_EQ(screen.foreground(), 14);
  EXPECT_EQ(screen.background(), 11);
  screen.writeText("a");
  expectCell(screen, 1, 1, 'a', 14, 11);
}

TEST(ScreenTest, EndLineMovesToColumnOneOfTheNextRowAndChangesNothing) {
  Screen screen;
  screen.moveCursor(3, 1);
  screen.writeText("abc");
  screen.moveCursor(3, 2);
  // The new colours are set before the line ends, so a cell painted by endLine would show 12 on 4.
  screen.setColour(12, 4);
  screen.endLine();
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.text(3, 1, 4), "abc ");
  expectCell(screen, 3, 2, 'b', 7, 0);
}

TEST(ScreenTest, TextPastTheLastColumnGoesOnAtTheNextRow) {
  Screen screen;
  screen.moveCursor(2, 79);
  // From column 79 there is room for 80 - 79 + 1 = 2 characters, so "ab" fits and "c" wraps to row
  // 3, leaving the cursor at column 2.
  screen.writeText("abc");
  EXPECT_EQ(screen.text(2, 79, 80), "ab");
  EXPECT_EQ(screen.text(3, 1, 2), "c ");
  EXPECT_EQ(screen.cursorRow(), 3);
  EXPECT_EQ(screen.cursorColumn(), 2);
}

}  // namespace
