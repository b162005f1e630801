// The PC text console: a model of the 25 by 80 screen in memory, painted
// onto the terminal on standard error when there is one. Painting is bounded
// in rate, so a run costs the same whatever the terminal's speed.
#ifndef ORVALMERE_CONSOLE_CONSOLE_H_
#define ORVALMERE_CONSOLE_CONSOLE_H_

#include <memory>
#include <string_view>

#include "screen/screen.h"

class TerminalView;

// The console the run paints on: the screen model, shown on a terminal when
// one is attached.
class Console {
 public:
  // A write the console is owed and makes only when something next reads or
  // writes the screen: a counter shown for every record then costs next to
  // nothing in between, and the screen still ends up as if written each
  // time.
  class OwedWrite {
   public:
    virtual ~OwedWrite() = default;
    virtual void writeTo(Console& console) = 0;
  };

  // Model only: nothing is ever painted.
  Console();
  // Shown through the given view.
  explicit Console(std::unique_ptr<TerminalView> view);
  // Paints onto standard error when it is a terminal.
  static std::unique_ptr<Console> forStandardError();
  ~Console();

  void clearScreen();
  // The others act on the model alone; the view looks at it when it paints.
  void setColour(int foreground) {
    writeOwed();
    screen_.setColour(foreground);
  }
  void setColour(int foreground, int background) {
    writeOwed();
    screen_.setColour(foreground, background);
  }
  void moveCursor(int row, int column) {
    writeOwed();
    screen_.moveCursor(row, column);
  }
  void writeText(std::string_view text) {
    writeOwed();
    screen_.writeText(text);
  }
  void endLine() {
    writeOwed();
    screen_.endLine();
  }

  // Owes the screen `write` (made at once if another one is owed already).
  void owe(OwedWrite* write) {
    writeOwed();
    owed_ = write;
  }
  const OwedWrite* owed() const { return owed_; }
  // Makes the write that is owed, if any.
  void writeOwed() {
    if (owed_) writeOwedNow();
  }

  // Paints what changed, when enough time has passed since the last time.
  void refreshSoon() {
    if (view_ && --callsBeforeClock_ <= 0) refreshViewSoon();
  }
  // Paints what changed now, and leaves the terminal's cursor at the
  // model's cursor (before a failure report).
  void refresh();
  // The last refresh of a run: colours reset, cursor below the screen.
  void finish();

  const Screen& screen() {
    writeOwed();
    return screen_;
  }

 private:
  void writeOwedNow();
  void refreshViewSoon();

  Screen screen_;
  std::unique_ptr<TerminalView> view_;
  OwedWrite* owed_ = nullptr;
  // Counted here, inline, so that a call between two looks at the clock
  // costs a decrement.
  int callsBeforeClock_ = 1;
};

#endif  // ORVALMERE_CONSOLE_CONSOLE_H_
