// For tests: a small ANSI terminal that takes the bytes a view sends and
// keeps what it would show (glyph, SGR colours, cursor), and a clock that
// tests move by hand. Knows only the sequences the console uses, and fails
// the test on any other.
#ifndef ORVALMERE_TESTS_SUPPORT_FAKE_TERMINAL_H_
#define ORVALMERE_TESTS_SUPPORT_FAKE_TERMINAL_H_

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal_view.h"
#include "screen/cp437.h"
#include "screen/pc_colours.h"

struct TerminalCell {
  std::string glyph = " ";  // UTF-8
  int foreground = 39;      // SGR colour parameter; 39 and 49: default
  int background = 49;
  bool blink = false;
};

class AnsiScreen {
 public:
  AnsiScreen(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(rows * columns) {}

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
  }

  const TerminalCell& cell(int row, int column) const {
    return cells_[(row - 1) * columns_ + (column - 1)];
  }
  // The glyphs of a row, columns from and to.
  std::string text(int row, int from, int to) const {
    std::string result;
    for (int column = from; column <= to; ++column) {
      result += cell(row, column).glyph;
    }
    return result;
  }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  std::size_t step(std::string_view bytes, std::size_t i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1b) return escape(bytes, i);
    if (byte == '\r') {
      column_ = 1;
      return i + 1;
    }
    if (byte == '\n') {
      lineFeed();
      return i + 1;
    }
    if (byte < 0x20 || byte == 0x7f) {
      ADD_FAILURE() << "control byte " << int{byte} << " sent to terminal";
      return i + 1;
    }
    const std::size_t length = byte < 0x80   ? 1
                               : byte < 0xe0 ? 2
                               : byte < 0xf0 ? 3
                                             : 4;
    put(std::string(bytes.substr(i, length)));
    return i + length;
  }

  std::size_t escape(std::string_view bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      ADD_FAILURE() << "escape sequence other than CSI";
      return bytes.size();
    }
    std::size_t end = i + 2;
    std::string body;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) {
      body += bytes[end++];
    }
    if (end == bytes.size()) {
      ADD_FAILURE() << "unfinished escape sequence";
      return end;
    }
    control(bytes[end], parameters(body));
    return end + 1;
  }

  static std::vector<int> parameters(const std::string& body) {
    std::vector<int> values(1, 0);
    for (char c : body) {
      if (c == ';') {
        values.push_back(0);
      } else if (c >= '0' && c <= '9') {
        values.back() = values.back() * 10 + (c - '0');
      } else {
        ADD_FAILURE() << "parameter character " << c;
      }
    }
    return values;
  }

  void control(char final, const std::vector<int>& p) {
    switch (final) {
      case 'H':
        row_ = clamp(p.size() > 0 && p[0] ? p[0] : 1, rows_);
        column_ = clamp(p.size() > 1 && p[1] ? p[1] : 1, columns_);
        break;
      case 'J':
        EXPECT_EQ(p[0], 2) << "only whole-screen erase is used";
        for (TerminalCell& c : cells_) c = blank();
        break;
      case 'm':
        for (int value : p) sgr(value);
        break;
      default:
        ADD_FAILURE() << "unknown control sequence ending " << final;
    }
  }

  void sgr(int value) {
    if (value == 0) {
      pen_ = TerminalCell{};
    } else if (value == 5) {
      pen_.blink = true;
    } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97) ||
               value == 39) {
      pen_.foreground = value;
    } else if ((value >= 40 && value <= 47) || value == 49) {
      pen_.background = value;
    } else {
      ADD_FAILURE() << "unknown SGR parameter " << value;
    }
  }

  TerminalCell blank() const {
    TerminalCell c = pen_;
    c.glyph = " ";
    return c;
  }

  void put(std::string glyph) {
    if (column_ > columns_) {
      column_ = 1;
      lineFeed();
    }
    TerminalCell& c = cells_[(row_ - 1) * columns_ + (column_ - 1)];
    c = pen_;
    c.glyph = std::move(glyph);
    ++column_;
  }

  void lineFeed() {
    if (row_ < rows_) {
      ++row_;
      return;
    }
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(rows_ * columns_, blank());
  }

  static int clamp(int value, int high) { return value > high ? high : value; }

  int rows_;
  int columns_;
  std::vector<TerminalCell> cells_;
  int row_ = 1;
  int column_ = 1;
  TerminalCell pen_;
};

// A terminal port that records what it is sent, on a clock moved by hand.
struct FakeTerminal {
  std::string sent;
  std::vector<TerminalPort::Clock::time_point> writeTimes;
  // Well past the clock's epoch, as a real clock is.
  TerminalPort::Clock::time_point time =
      TerminalPort::Clock::time_point{} + std::chrono::hours(1);
  int clockReads = 0;
  const char* interruptReset = nullptr;

  TerminalPort port() {
    TerminalPort p;
    p.write = [this](std::string_view bytes) {
      sent += bytes;
      writeTimes.push_back(time);
    };
    p.now = [this] {
      ++clockReads;
      return time;
    };
    p.setInterruptReset = [this](const char* text) { interruptReset = text; };
    return p;
  }

  // What was sent since the last call.
  std::string take() {
    std::string bytes;
    bytes.swap(sent);
    return bytes;
  }
};

// Expects the terminal to show every cell of the model: its glyph in its
// colours.
// Whether the bytes hold a select-graphic-rendition sequence (CSI ... m):
// a colour, or a reset of them.
inline bool holdsSgr(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string_view::npos && bytes[end] == 'm') return true;
  }
  return false;
}

inline void expectShows(const AnsiScreen& terminal, const Screen& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& want = screen.cell(row, column);
      const TerminalCell& got = terminal.cell(row, column);
      std::string glyph;
      appendCp437AsUtf8(glyph, want.character);
      EXPECT_EQ(got.glyph, glyph) << "row " << row << " column " << column;
      EXPECT_EQ(got.foreground, ansiForeground(want.foreground))
          << "row " << row << " column " << column;
      EXPECT_EQ(got.background, ansiBackground(want.background))
          << "row " << row << " column " << column;
      EXPECT_EQ(got.blink, want.foreground > 15);
    }
  }
}

#endif  // ORVALMERE_TESTS_SUPPORT_FAKE_TERMINAL_H_
