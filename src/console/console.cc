#include "console/console.h"

#include <utility>

#include "console/terminal_view.h"
#include "platform/process.h"

Console::Console() = default;
Console::Console(std::unique_ptr<TerminalView> view) : view_(std::move(view)) {}
// What is owed is written, so no owed write outlives its console.
Console::~Console() { writeOwed(); }

std::unique_ptr<Console> Console::forStandardError() {
  if (!standardErrorIsTerminal()) return std::make_unique<Console>();
  return std::make_unique<Console>(
      std::make_unique<TerminalView>(standardErrorPort()));
}

void Console::clearScreen() {
  writeOwed();
  screen_.clearScreen();
  if (view_) view_->cleared(screen_);
}

void Console::writeOwedNow() {
  OwedWrite* write = owed_;
  owed_ = nullptr;
  write->writeTo(*this);
}

void Console::refreshViewSoon() {
  const bool due = view_->clockSaysPaint();
  callsBeforeClock_ = view_->callsBetweenChecks();
  if (!due) return;
  writeOwed();
  view_->paintSoon(screen_);
}
void Console::refresh() {
  writeOwed();
  if (view_) view_->refresh(screen_);
}

void Console::finish() {
  writeOwed();
  if (view_) view_->finish(screen_);
}
