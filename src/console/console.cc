#include "console/console.h"

#include <utility>

#include "console/terminal_view.h"
#include "platform/process.h"

Console::Console() = default;
Console::Console(std::unique_ptr<TerminalView> view) : view_(std::move(view)) {}
// What is owed is written, so no pending write outlives its console.
Console::~Console() { settle(); }

std::unique_ptr<Console> Console::forStandardError() {
  if (!standardErrorIsTerminal()) return std::make_unique<Console>();
  return std::make_unique<Console>(
      std::make_unique<TerminalView>(standardErrorPort()));
}

void Console::clearScreen() {
  settle();
  screen_.clearScreen();
  if (view_) view_->cleared(screen_);
}

void Console::settlePending() {
  PendingWrite* write = pending_;
  pending_ = nullptr;
  write->writeTo(*this);
}

void Console::refreshViewSoon() {
  const bool due = view_->clockSaysPaint();
  callsBeforeClock_ = view_->callsBetweenChecks();
  if (!due) return;
  settle();
  view_->paintSoon(screen_);
}
void Console::refresh() {
  settle();
  if (view_) view_->refresh(screen_);
}

void Console::finish() {
  settle();
  if (view_) view_->finish(screen_);
}
