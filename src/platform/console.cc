/*
 * Keeps a text screen in memory as a grid of cells, each with a character and two colours. Screen
 * checks positions and colours before storing them, and Console hands its drawing calls on to its
 * Screen. The checks count on raiseFailure not returning, since the code after them stores the
 * value regardless.
 */
#include "platform/console.h"

#include "failure/sites.h"

Screen::Screen() { cells_.fill(Cell{}); }

// The blanks take the colours now set, not a cell's defaults, so a background chosen beforehand
// fills the screen.
void Screen::clearScreen() {
  Cell blank;
  blank.foreground = static_cast<std::uint8_t>(foreground_);
  blank.background = static_cast<std::uint8_t>(background_);
  cells_.fill(blank);
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void Screen::setColour(int foreground) {
  if (foreground < 0 || foreground > 31) {
    raiseFailure(FailureCode::kIllegalFunctionCall, sites::kConsoleColour);
  }
  foreground_ = foreground;
}

void Screen::setColour(int foreground, int background) {
  if (background < 0 || background > 15) {
    raiseFailure(FailureCode::kIllegalFunctionCall, sites::kConsoleColour);
  }
  // The foreground is checked before the background is stored, so a bad pair changes neither
  // colour.
  setColour(foreground);
  background_ = background;
}

void Screen::moveCursor(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    raiseFailure(FailureCode::kIllegalFunctionCall, sites::kConsoleCursor);
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Screen::writeText(std::string_view text) {
  for (char c : text) {
    // The wrap waits for the next character. A text that just fills a row leaves the cursor one
    // past the last column, and no line is lost.
    if (cursorColumn_ > kScreenColumns) endLine();
    // Rows and columns count from 1 and cells from 0, so row 2, column 1 is cell kScreenColumns.
    Cell& target = cells_[(cursorRow_ - 1) * kScreenColumns + cursorColumn_ - 1];
    target.character = static_cast<std::uint8_t>(c);
    target.foreground = static_cast<std::uint8_t>(foreground_);
    target.background = static_cast<std::uint8_t>(background_);
    ++cursorColumn_;
  }
}

void Screen::endLine() {
  cursorColumn_ = 1;
  // Nothing scrolls: on the bottom row the cursor only returns to column 1, and later text
  // overwrites that row.
  if (cursorRow_ < kScreenRows) ++cursorRow_;
}

std::string Screen::text(int row, int from, int to) const {
  std::string result;
  for (int column = from; column <= to; ++column) {
    result += static_cast<char>(cell(row, column).character);
  }
  return result;
}

// Terminal painting comes with the terminal view; until then, model only.
class TerminalView {};

Console::Console() = default;
Console::~Console() = default;

std::unique_ptr<Console> Console::forStandardError() {
  return std::make_unique<Console>();
}

void Console::clearScreen() { screen_.clearScreen(); }
void Console::setColour(int foreground) { screen_.setColour(foreground); }
void Console::setColour(int foreground, int background) {
  screen_.setColour(foreground, background);
}
void Console::moveCursor(int row, int column) {
  screen_.moveCursor(row, column);
}
void Console::writeText(std::string_view text) { screen_.writeText(text); }
void Console::endLine() { screen_.endLine(); }
void Console::refreshSoon() {}
void Console::refresh() {}
void Console::finish() {}
