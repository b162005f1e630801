// Shows the screen model on an ANSI terminal. It remembers what it last painted
// and sends only the cells that changed since: cursor position, SGR colours and
// the glyph as UTF-8. Without colours it sends the glyphs alone and no SGR
// sequence at all. The console decides when it paints.
#ifndef ORVALMERE_CONSOLE_TERMINAL_VIEW_H_
#define ORVALMERE_CONSOLE_TERMINAL_VIEW_H_

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "screen/screen.h"

// What a view needs of its terminal; tests give fakes.
struct TerminalPort {
  using Clock = std::chrono::steady_clock;

  // Sends bytes to the terminal.
  std::function<void(std::string_view)> write;
  std::function<Clock::time_point()> now;
  // Registers the bytes that restore the terminal if a signal ends the run, or
  // null for none. The text must stay valid while registered.
  std::function<void(const char*)> setInterruptReset;
};

// Standard error, the steady clock and the process's interrupt handler.
TerminalPort standardErrorPort();

class TerminalView {
 public:
  explicit TerminalView(TerminalPort port, bool colour = true);
  ~TerminalView();
  TerminalView(const TerminalView&) = delete;
  TerminalView& operator=(const TerminalView&) = delete;

  // The model has just been cleared. The next paint clears the terminal in the
  // blank's colours and homes its cursor.
  void cleared(const Screen& screen);
  // The terminal's clock, by which painting is paced.
  const std::function<TerminalPort::Clock::time_point()>& clock() const {
    return port_.now;
  }
  // Paints what changed and leaves the cursor below the painted rows.
  void paintSoon(const Screen& screen);
  // Paints now, resets the colours and leaves the cursor at the model's cursor,
  // where the next output (a failure report) goes.
  void refresh(const Screen& screen);
  // Paints now, resets the colours and puts the cursor at the start of the
  // line below the last row that holds anything, for the shell's prompt.
  void finish(const Screen& screen);

 private:
  using Cells = std::array<Cell, kScreenRows * kScreenColumns>;

  // Whether the terminal shows the two cells the same.
  bool looksAlike(const Cell& a, const Cell& b) const {
    return colour_ ? a == b : a.character == b.character;
  }
  void paintCells(const Screen& screen);
  void clearTerminal();
  void moveTo(int row, int column);
  void setPen(const Cell& cell);
  void resetPen();
  void appendNumber(int value);
  void send();
  int lastUsedRow() const;
  // Registers the reset for painted rows up to `last`.
  void armInterruptReset(int last);
  void disarmInterruptReset();

  TerminalPort port_;
  bool colour_;
  // What the terminal shows, as far as this view has painted it.
  Cells painted_;
  bool paintedKnown_ = false;
  bool clearPending_ = false;
  Cell blank_;  // a cell of the last clear

  // The terminal's cursor and pen; 0 or false means unknown.
  int row_ = 0;
  int column_ = 0;
  bool penKnown_ = false;
  Cell pen_;

  // The bytes of one paint, kept to save an allocation each time.
  std::string out_;

  // Two buffers for the interrupt reset, so the registered one is never the one
  // being rewritten.
  std::array<std::array<char, 32>, 2> resetTexts_{};
  int resetIndex_ = 0;
  int armedRow_ = -1;  // the row the registered reset moves below; -1: none
};

#endif  // ORVALMERE_CONSOLE_TERMINAL_VIEW_H_
