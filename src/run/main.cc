// orvalmere counts the board's callers by state and province and writes
// the bulletin. Its options choose the table of area codes and the
// directory to run in, ask for a dry run, or show only the help or version.
// TERM and NO_COLOR say how the progress screen may be painted. They are
// read only here, and no other variable is read.
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "dos/refusal.h"
#include "platform/posix_disk.h"
#include "platform/process.h"
#include "run/board_hint.h"
#include "run/options.h"
#include "run/report.h"
#include "run/run.h"

namespace {

// Help and version touch no file. They are written, and the program ends.
int show(const std::string& text) {
  const int err = writeStandardOutputFully(text);
  if (err == 0) return 0;
  writeStandardError(noteText(refusalAt("standard output", err).detail));
  return 1;
}

// The dry run waits for no key: it is asked for at a prompt, and it leaves
// nothing to mend.
int dryRun(const RunOptions& options) {
  StandardFailureReport report(false);
  PosixDisk disk;
  std::string out;
  const int status = checkOrvalmere(disk, report, options.codes,
                                    options.directory, options.json, &out);
  return status == 0 ? show(out) : status;
}

int run(const RunOptions& options) {
  StandardFailureReport report;
  PosixDisk disk;
  std::unique_ptr<Console> console = Console::forStandardError(
      terminalWishes(std::getenv("TERM"), std::getenv("NO_COLOR")));
  return runOrvalmere(disk, *console, report, options.codes, options.directory);
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::optional<RunOptions> options =
      parseRunOptions(argc - 1, argv + 1, &error);
  if (!options) {
    writeStandardError(error);
    return 2;
  }
  if (options->action == RunOptions::kHelp) return show(runHelp());
  if (options->action == RunOptions::kVersion) {
    return show(runVersion(ORVALMERE_VERSION));
  }
  // Looked for where the run starts, and told once the console is done.
  const std::string hints = boardHints(options->ignored);
  installInterruptHandlers();
  const int status = options->check ? dryRun(*options) : run(*options);
  if (!hints.empty()) writeStandardError(hints);
  return status;
}
