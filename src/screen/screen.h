// The PC text screen as data: 25 rows of 80 cells, each a code page 437 byte
// and its colours, with the cursor and the pen that writes them.
#ifndef ORVALMERE_SCREEN_SCREEN_H_
#define ORVALMERE_SCREEN_SCREEN_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// One character cell: a code page 437 byte and its colours.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool operator==(const Cell& other) const {
    return character == other.character && foreground == other.foreground &&
           background == other.background;
  }
  bool operator!=(const Cell& other) const { return !(*this == other); }
};

// What the PC screen holds: cells, cursor and current colours.
class Screen {
 public:
  // A foreground colour is 0 to 31 (16 to 31 blink), a background 0 to 15.
  static constexpr int kMaxForeground = 31;
  static constexpr int kMaxBackground = 15;

  Screen();

  // Colours and positions are assumed to be in bounds; the console checks them.
  void clearScreen();
  void setColour(int foreground);
  void setColour(int foreground, int background);
  void moveCursor(int row, int column);
  void writeText(std::string_view text);
  void endLine();

  // Rows and columns count from 1.
  const Cell& cell(int row, int column) const {
    return cells_[(row - 1) * kScreenColumns + (column - 1)];
  }
  // The characters of a row, columns `from` to `to`.
  std::string text(int row, int from = 1, int to = kScreenColumns) const;
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }

 private:
  std::array<Cell, kScreenRows * kScreenColumns> cells_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int foreground_ = 7;
  int background_ = 0;
};

#endif  // ORVALMERE_SCREEN_SCREEN_H_
