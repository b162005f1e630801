// orvalmere: counts the board's callers by state and province and writes
// the bulletin. Takes no arguments and reads no environment variable.
#include "console/console.h"
#include "platform/disk.h"
#include "platform/process.h"
#include "run/report.h"
#include "run/run.h"

int main() {
  installInterruptHandlers();
  StandardFailureReport report;
  PosixDisk disk;
  std::unique_ptr<Console> console = Console::forStandardError();
  return runOrvalmere(disk, *console, report);
}
