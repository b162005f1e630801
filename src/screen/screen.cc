/*
 * Keeps the text screen as an array of cells, changed through one cursor and one pair of current
 * colours. Setting a colour or moving the cursor touches no cell; writing and clearing stamp the
 * current colours into cells, so colours must be set first. Bytes are stored as they come, and no
 * control byte moves the cursor.
 */
#include "screen/screen.h"

#include <algorithm>

Screen::Screen() { cells_.fill(Cell{}); }

void Screen::clearScreen() {
  Cell blank;
  blank.foreground = static_cast<std::uint8_t>(foreground_);
  blank.background = static_cast<std::uint8_t>(background_);
  cells_.fill(blank);
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void Screen::setColour(int foreground) { foreground_ = foreground; }

void Screen::setColour(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
}

void Screen::moveCursor(int row, int column) {
  cursorRow_ = row;
  cursorColumn_ = column;
}

// Text that runs past the end of the row continues on the next.
void Screen::writeText(std::string_view text) {
  const Cell pen{' ', static_cast<std::uint8_t>(foreground_),
                 static_cast<std::uint8_t>(background_)};
  while (!text.empty()) {
    // The wrap waits for more text: a write that fills column 80 leaves the cursor at column 81 of
    // the same row.
    if (cursorColumn_ > kScreenColumns) endLine();
    // What fits on the cursor's row, in one go.
    const std::size_t room = kScreenColumns - cursorColumn_ + 1;
    const std::size_t count = std::min(room, text.size());
    Cell* target =
        &cells_[(cursorRow_ - 1) * kScreenColumns + cursorColumn_ - 1];
    for (std::size_t i = 0; i < count; ++i) {
      target[i] = pen;
      target[i].character = static_cast<std::uint8_t>(text[i]);
    }
    cursorColumn_ += static_cast<int>(count);
    text.remove_prefix(count);
  }
}

void Screen::endLine() {
  cursorColumn_ = 1;
  // Nothing scrolls: on row 25 the cursor only goes back to column 1, and later text overwrites
  // that row.
  if (cursorRow_ < kScreenRows) ++cursorRow_;
}

std::string Screen::text(int row, int from, int to) const {
  std::string result;
  for (int column = from; column <= to; ++column) {
    result += static_cast<char>(cell(row, column).character);
  }
  return result;
}
