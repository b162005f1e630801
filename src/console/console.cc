/*
 * Keeps a model of the screen and, when a view is attached, hands it over to be painted. The
 * counter is written late: showing a number mostly just stores it, and the calls that change or
 * paint the model write the pending number first, so the screen looks as if it had been written at
 * once. Colours and positions are checked before they reach the model.
 */
#include "console/console.h"

#include <string>
#include <string_view>
#include <utility>

#include "console/terminal_view.h"
#include "failure/failure.h"
#include "failure/sites.h"
#include "platform/process.h"

namespace {

void checkForeground(int foreground) {
  if (foreground < 0 || foreground > Screen::kMaxForeground) {
    raiseFailure(FailureCode::kIllegalFunctionCall, sites::kConsoleColour);
  }
}

void checkBackground(int background) {
  if (background < 0 || background > Screen::kMaxBackground) {
    raiseFailure(FailureCode::kIllegalFunctionCall, sites::kConsoleColour);
  }
}

void checkPosition(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    raiseFailure(FailureCode::kIllegalFunctionCall, sites::kConsoleCursor);
  }
}

}  // namespace

// With no view, refreshSoon stops at its view_ test, so the throttle's empty clock is never
// called.
Console::Console() : throttle_(nullptr) {}
// The view must not be null. view_ is declared before throttle_, so it already owns the view when
// the clock is fetched through it.
Console::Console(std::unique_ptr<TerminalView> view)
    : view_(std::move(view)), throttle_(view_->clock()) {}
// Defined here because the header only forward-declares TerminalView, and unique_ptr needs the
// full type to delete it.
Console::~Console() = default;

TerminalWishes terminalWishes(const char* term, const char* noColour) {
  TerminalWishes wishes;
  wishes.paint =
      term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
  wishes.colour = noColour == nullptr || *noColour == '\0';
  return wishes;
}

std::unique_ptr<Console> Console::forStandardError(TerminalWishes wishes) {
  if (!wishes.paint || !standardErrorIsTerminal()) {
    return std::make_unique<Console>();
  }
  return std::make_unique<Console>(
      std::make_unique<TerminalView>(standardErrorPort(), wishes.colour));
}

void Console::clearScreen() {
  // Comes first because the cleared cells take the current colours, which writing the counter
  // changes. A number left pending would also turn up later on the cleared screen.
  writeCounter();
  screen_.clearScreen();
  if (view_) view_->cleared(screen_);
}

void Console::setColour(int foreground) {
  writeCounter();
  checkForeground(foreground);
  screen_.setColour(foreground);
}

void Console::setColour(int foreground, int background) {
  writeCounter();
  // Both values are checked before either is set, so a bad background leaves the foreground alone
  // too.
  checkForeground(foreground);
  checkBackground(background);
  screen_.setColour(foreground, background);
}

void Console::moveCursor(int row, int column) {
  writeCounter();
  checkPosition(row, column);
  screen_.moveCursor(row, column);
}

void Console::placeCounter(CounterPlace place) {
  // A pending number belongs to the old place and colour, so it is written before they change.
  writeCounter();
  checkPosition(place.row, place.column);
  checkForeground(place.colour);
  counterPlace_ = place;
}

void Console::showCounterAfresh(std::uint64_t n) {
  // Reached when nothing is pending or n is smaller than the pending number. The larger one must
  // land first, because its last digits stay visible beside the shorter one.
  writeCounter();
  counterNumber_ = n;
  counterPending_ = true;
  refreshSoon();
}

void Console::writeCounterNow() {
  writeCounterOn(screen_);
  counterPending_ = false;
}

void Console::writeCounterOn(Screen& screen) const {
  screen.moveCursor(counterPlace_.row, counterPlace_.column);
  screen.setColour(counterPlace_.colour);
  screen.writeText(" " + std::to_string(counterNumber_) + " ");
  screen.endLine();
}

// Relies on refreshSoon having tested view_.
void Console::paintSoon() {
  writeCounter();
  view_->paintSoon(screen_);
}

void Console::refresh() {
  writeCounter();
  if (view_) view_->refresh(screen_);
}

void Console::finish() {
  writeCounter();
  if (view_) view_->finish(screen_);
}

Screen Console::screen() const {
  // The pending number goes onto a copy, so looking at the screen leaves the model and the pending
  // state unchanged.
  Screen shown = screen_;
  if (counterPending_) writeCounterOn(shown);
  return shown;
}
