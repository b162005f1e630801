#include "console/terminal_view.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/process.h"
#include "screen/cp437.h"
#include "screen/sgr.h"

namespace {

constexpr char kEscape = '\x1b';

int clamp(int value, int low, int high) {
  return std::min(std::max(value, low), high);
}

}  // namespace

TerminalPort standardErrorPort() {
  TerminalPort port;
  port.write = writeStandardError;
  port.now = TerminalPort::Clock::now;
  port.setInterruptReset = setInterruptTerminalReset;
  return port;
}

TerminalView::TerminalView(TerminalPort port, bool colour)
    : port_(std::move(port)), colour_(colour) {
  out_.reserve(4096);
}

TerminalView::~TerminalView() { disarmInterruptReset(); }

void TerminalView::cleared(const Screen& screen) {
  clearPending_ = true;
  blank_ = screen.cell(1, 1);
}

void TerminalView::paintSoon(const Screen& screen) {
  paintCells(screen);
  // The cursor waits below the painted rows, in the terminal's own colours, so
  // keys typed meanwhile echo there without spoiling them.
  const int last = lastUsedRow();
  if (penKnown_) resetPen();
  moveTo(last + 1, 1);
  send();
  armInterruptReset(last);
}

void TerminalView::refresh(const Screen& screen) {
  paintCells(screen);
  resetPen();
  moveTo(screen.cursorRow(), screen.cursorColumn());
  send();
  disarmInterruptReset();
}

void TerminalView::finish(const Screen& screen) {
  paintCells(screen);
  resetPen();
  const int last = lastUsedRow();
  if (last == 0) {
    moveTo(1, 1);
  } else {
    // A line end rather than a move down, so a terminal with fewer rows scrolls
    // instead of overwriting its last row.
    moveTo(last, 1);
    out_ += "\r\n";
    row_ = column_ = 0;
  }
  send();
  disarmInterruptReset();
}

void TerminalView::paintCells(const Screen& screen) {
  if (clearPending_) clearTerminal();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = screen.cell(row, column);
      Cell& shown = painted_[(row - 1) * kScreenColumns + (column - 1)];
      if (paintedKnown_ && looksAlike(cell, shown)) continue;
      moveTo(row, column);
      setPen(cell);
      const char32_t glyph = cp437Glyph(cell.character);
      appendUtf8(out_, glyph);
      shown = cell;
      // Terminals differ on the width of some symbols and on where the cursor
      // goes after the last column. After either, the cursor's place is
      // unknown, and the next cell moves to its own.
      column_ = glyph < 0x80 && column < kScreenColumns ? column + 1 : 0;
    }
  }
  paintedKnown_ = true;
}

void TerminalView::clearTerminal() {
  setPen(blank_);
  out_ += "\x1b[2J\x1b[H";
  painted_.fill(blank_);
  paintedKnown_ = true;
  clearPending_ = false;
  row_ = column_ = 1;
}

void TerminalView::moveTo(int row, int column) {
  row = clamp(row, 1, kScreenRows);
  column = clamp(column, 1, kScreenColumns);
  if (row == row_ && column == column_) return;
  out_ += kEscape;
  out_ += '[';
  appendNumber(row);
  out_ += ';';
  appendNumber(column);
  out_ += 'H';
  row_ = row;
  column_ = column;
}

void TerminalView::setPen(const Cell& cell) {
  if (!colour_) return;
  if (penKnown_ && cell.foreground == pen_.foreground &&
      cell.background == pen_.background) {
    return;
  }
  // Start from no attributes, so none left by another program remain.
  appendSgrColours(out_, cell.foreground, cell.background, SgrStart::kFromNone);
  pen_ = cell;
  penKnown_ = true;
}

void TerminalView::resetPen() {
  if (!colour_) return;
  appendSgrReset(out_);
  penKnown_ = false;
}

void TerminalView::appendNumber(int value) {
  char digits[12];
  int length = std::snprintf(digits, sizeof digits, "%d", value);
  out_.append(digits, static_cast<std::size_t>(length));
}

void TerminalView::send() {
  if (out_.empty()) return;
  port_.write(out_);
  out_.clear();
}

int TerminalView::lastUsedRow() const {
  if (!paintedKnown_) return 0;
  for (int row = kScreenRows; row >= 1; --row) {
    const auto begin = painted_.begin() + (row - 1) * kScreenColumns;
    const auto end = begin + kScreenColumns;
    if (std::any_of(begin, end,
                    [&](const Cell& c) { return !looksAlike(c, blank_); })) {
      return row;
    }
  }
  return 0;
}

void TerminalView::armInterruptReset(int last) {
  if (!port_.setInterruptReset || last == armedRow_) return;
  auto& text = resetTexts_[resetIndex_ ^ 1];
  const char* pen = colour_ ? "\x1b[0m" : "";
  if (last == 0) {
    std::snprintf(text.data(), text.size(), "%s", pen);
  } else {
    std::snprintf(text.data(), text.size(), "%s\x1b[%d;1H\r\n", pen, last);
  }
  port_.setInterruptReset(text.data());
  resetIndex_ ^= 1;
  armedRow_ = last;
}

void TerminalView::disarmInterruptReset() {
  if (armedRow_ < 0 || !port_.setInterruptReset) return;
  port_.setInterruptReset(nullptr);
  armedRow_ = -1;
}
