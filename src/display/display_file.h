// Turns a display file in the host board's conventions into the rows a caller's
// 80-column screen shows. It handles "@X" colour codes, "@NAME@" macros, code
// page 437 text and line ends. The file is read as a stream; the parser holds
// one row and the few bytes of an incomplete code.
//
// Control bytes: LF ends the row, and so does CR LF, since CR first returns to
// column 1. A lone CR returns to column 1 of the same row. A tab moves to the
// next multiple of 8. Every other byte, ESC included, is a character of the
// row, shown as its code page 437 glyph.
#ifndef ORVALMERE_DISPLAY_DISPLAY_FILE_H_
#define ORVALMERE_DISPLAY_DISPLAY_FILE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/screen.h"

// One row of the screen: its cells up to the last column written.
struct DisplayRow {
  std::array<Cell, kScreenColumns> cells;
  int width = 0;
};

// Receives the rows in order, and is told when the screen is cleared.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void row(const DisplayRow& row) = 0;
  // "@CLS@": the rows given so far are no longer on the screen.
  virtual void clearScreen() {}
};

// Longest macro name; a longer "@...@" is text.
constexpr std::size_t kLongestMacroName = 16;

class DisplayParser {
 public:
  explicit DisplayParser(RowSink& sink);

  void feed(std::string_view bytes);
  // The end of the file. An incomplete code is text, and a row that holds
  // anything is given even without a line end.
  void finish();

 private:
  void settle(bool atEnd);
  void takeText(std::uint8_t byte);
  void put(std::uint8_t character);
  void endRow();
  void clearScreen();

  RowSink& sink_;
  DisplayRow row_;
  int column_ = 0;  // kScreenColumns: the row is full; the next put wraps
  std::uint8_t foreground_ = 7;
  std::uint8_t background_ = 0;
  // "@", the name, "@".
  std::array<std::uint8_t, kLongestMacroName + 2> pending_;
  std::size_t pendingSize_ = 0;
};

#endif  // ORVALMERE_DISPLAY_DISPLAY_FILE_H_
