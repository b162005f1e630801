// The PC text console: a model of the 25 by 80 screen in memory, painted onto
// the terminal on standard error when there is one. Painting is rate-limited,
// so a run costs the same whatever the terminal's speed.
#ifndef ORVALMERE_CONSOLE_CONSOLE_H_
#define ORVALMERE_CONSOLE_CONSOLE_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "console/paint_throttle.h"
#include "screen/screen.h"

class TerminalView;

// What the terminal's user asks of every program that paints on it, through the
// environment. No painting on a terminal that cannot take it (TERM unset or
// "dumb"), and no colours when NO_COLOR is non-empty.
struct TerminalWishes {
  bool paint = true;
  bool colour = true;
};
// The values of TERM and NO_COLOR; null means unset.
TerminalWishes terminalWishes(const char* term, const char* noColour);

// The console the run paints on: the screen model, shown on a terminal when one
// is attached. A colour or position outside the screen stops the run with
// "Illegal function call".
class Console {
 public:
  // The counter's position and its foreground colour.
  struct CounterPlace {
    int row = 1;
    int column = 1;
    int colour = 7;
  };

  // Model only: nothing is ever painted.
  Console();
  // Shown through the given view.
  explicit Console(std::unique_ptr<TerminalView> view);
  // Paints onto standard error when it is a terminal and the environment allows
  // painting.
  static std::unique_ptr<Console> forStandardError(TerminalWishes wishes);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void clearScreen();
  // The other calls act on the model only; the view reads it when it paints.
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

  // The counter: a number shown at one place far more often than anyone can
  // read it (the record being counted). Showing n equals moveCursor to the
  // place, setColour with the counter's foreground, writeText of a blank, the
  // digits of n and a blank, and endLine. It is written only when something
  // next uses, paints or reads the screen. Until then each rising number covers
  // the one before, so only the newest is kept, at the cost of a compare and a
  // store.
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
  // Paints what changed now, and leaves the terminal's cursor at the model's
  // cursor, before a failure report.
  void refresh();
  // The last refresh of a run: colours reset, cursor below the screen.
  void finish();

  // What the screen shows, the counter included.
  Screen screen() const;

 private:
  void showCounterAfresh(std::uint64_t n);
  // Writes a pending counter into the model.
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
