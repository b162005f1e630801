// The PC text console: a model of the 25 by 80 screen in memory, painted
// onto the terminal on standard error when there is one. Painting is bounded
// in rate, so a run costs the same whatever the terminal's speed.
#ifndef ORVALMERE_CONSOLE_CONSOLE_H_
#define ORVALMERE_CONSOLE_CONSOLE_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "console/paint_throttle.h"
#include "screen/screen.h"

class TerminalView;

// What the terminal's user asks of every program that paints on it, as the
// environment says: no painting on a terminal that cannot take it (TERM
// unset or "dumb"), and no colours under a non-empty NO_COLOR.
struct TerminalWishes {
  bool paint = true;
  bool colour = true;
};
// The wishes of TERM and NO_COLOR as given; null stands for unset.
TerminalWishes terminalWishes(const char* term, const char* noColour);

// The console the run paints on: the screen model, shown on a terminal when
// one is attached. A colour or position outside the screen stops the run
// with "Illegal function call".
class Console {
 public:
  // Where the counter stands and the foreground it is written in.
  struct CounterPlace {
    int row = 1;
    int column = 1;
    int colour = 7;
  };

  // Model only: nothing is ever painted.
  Console();
  // Shown through the given view.
  explicit Console(std::unique_ptr<TerminalView> view);
  // Paints onto standard error when it is a terminal that the wishes let
  // it paint on.
  static std::unique_ptr<Console> forStandardError(TerminalWishes wishes);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void clearScreen();
  // The others act on the model alone; the view looks at it when it paints.
  void setColour(int foreground);
  void setColour(int foreground, int background);
  void moveCursor(int row, int column);
  void writeText(std::string_view text) {
    writeCounter();
    screen_.writeText(text);
  }
  void endLine() {
    writeCounter();
    screen_.endLine();
  }

  // The counter: a number shown at one place, far more often than anyone
  // can read it (the record being counted). Showing n is moveCursor to the
  // place, setColour with the counter's foreground, writeText of a blank,
  // the digits of n and a blank, and endLine. It is written only when
  // something next uses, paints or looks at the screen: while nothing else
  // does, a number that only rises covers the one before, so the newest
  // alone is kept, for a compare and a store.
  void placeCounter(CounterPlace place);
  void showCounter(std::uint64_t n) {
    if (counterPending_ && n >= counterNumber_) {
      counterNumber_ = n;
      refreshSoon();
      return;
    }
    showCounterAfresh(n);
  }

  // Paints what changed, when enough time has passed since the last time.
  void refreshSoon() {
    if (view_ && throttle_.due()) paintSoon();
  }
  // Paints what changed now, and leaves the terminal's cursor at the
  // model's cursor (before a failure report).
  void refresh();
  // The last refresh of a run: colours reset, cursor below the screen.
  void finish();

  // What the screen shows, the counter included.
  Screen screen() const;

 private:
  void showCounterAfresh(std::uint64_t n);
  // Writes a counter that is still to be written into the model.
  void writeCounter() {
    if (counterPending_) writeCounterNow();
  }
  void writeCounterNow();
  void writeCounterOn(Screen& screen) const;
  void paintSoon();

  Screen screen_;
  std::unique_ptr<TerminalView> view_;
  PaintThrottle throttle_;
  CounterPlace counterPlace_;
  std::uint64_t counterNumber_ = 0;
  bool counterPending_ = false;  // counterNumber_ is not in screen_ yet
};

#endif  // ORVALMERE_CONSOLE_CONSOLE_H_
