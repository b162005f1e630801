// bbsview: shows a bulletin as the board's callers see it, on the terminal, as
// a web page or as plain text. It can also give the counts the bulletin shows,
// or a map of them.
#include <optional>
#include <string>

#include "display/view_options.h"
#include "dos/refusal.h"
#include "platform/command_line.h"
#include "platform/posix_disk.h"
#include "platform/process.h"
#include "viewer/viewer.h"

namespace {

// The forms of the command, one to a line. The help prints this text directly before kHelp, so it
// must keep its final line break.
constexpr char kUsage[] =
    "Usage: bbsview [--html [--title=TEXT] | --text] [--color[=WHEN]] FILE\n"
    "  or:  bbsview --json | --csv | --svg FILE\n"
    "  or:  bbsview --history=FILE --add [--title=TEXT] BULLETIN...\n"
    "  or:  bbsview --history=FILE --json | --csv | --svg\n"
    "  or:  bbsview --html [--title=TEXT] --history=FILE BULLETIN\n"
    "  or:  bbsview -h | --help | --version\n";

// Adjacent literals join into one string, so each printed line needs its own \n. The limits and
// defaults are only words here: a change to the 4 MiB, the 5 seconds or the colour rule must be
// made in this text too. A new long option can also spoil the example of shortening: --te fits
// only --text, while --t already fits --title as well.
constexpr char kHelp[] =
    "Shows a bulletin (display codes and code page 437 bytes) as the board's\n"
    "callers see it. FILE - reads standard input.\n"
    "\n"
    "  (no option)   on the terminal, in colour\n"
    "  --text        as plain UTF-8 text\n"
    "  --html        as a self-contained web page; a bulletin's page\n"
    "                shows its counts in a table and on a map too\n"
    "  --title=TEXT  the page's title and heading, in place of FILE's\n"
    "                name; TEXT is UTF-8 with no control character\n"
    "  --json        the counts of a bulletin orvalmere wrote, as JSON\n"
    "  --csv         the same counts as CSV\n"
    "  --svg         a map of the same counts, as SVG\n"
    "  --history=FILE\n"
    "                the history, an SQLite database, made when missing\n"
    "                by --add; with --json or --csv, gives the counts of\n"
    "                every bulletin in it, oldest first; with --svg, draws\n"
    "                their trend; with --html, puts the trend and the\n"
    "                largest changes of 30 days under the page's map;\n"
    "                never writes\n"
    "  --add         adds each BULLETIN's counts and time written to the\n"
    "                history, with --title's TEXT, once each; an add\n"
    "                waits up to 5 seconds for another to finish\n"
    "  --color=WHEN  colour on the terminal: auto (the default: only when\n"
    "                standard output is a terminal, TERM is set and not\n"
    "                dumb, and NO_COLOR is unset or empty), always or\n"
    "                never; --color alone is always\n"
    "  -h, --help    shows this help\n"
    "      --version shows the version\n"
    "\n"
    "A long option may be shortened to any beginning that no other shares\n"
    "(--te). A named file must be a plain file. A file or standard input\n"
    "past 4 MiB is refused.\n";

// The usage and the options, or the version.
int showHelpOrVersion(const ViewOptions& options) {
  // Help is tested first, so it wins when both options are set.
  const std::string text = options.help
                               ? std::string(kUsage) + kHelp
                               : versionText("bbsview", ORVALMERE_VERSION);
  // A write that fails, as on a full device, must not end as success, so its error decides the
  // exit status.
  const int err = writeStandardOutputFully(text);
  return err == 0 ? 0 : sayRefused(refusalAt("standard output", err));
}

}  // namespace

// Options are settled before any disk is made, so a bad command line or a request for help ends
// without a bulletin or history being opened.
int main(int argc, char** argv) {
  std::string error;
  // Skips the program's name: for `bbsview --text FILE`, argc is 3 and the parser gets 2
  // arguments.
  const std::optional<ViewOptions> options =
      parseViewOptions(argc - 1, argv + 1, &error);
  // No value means the arguments were refused, and `error` holds the message. It goes to standard
  // error, so output piped to another program does not receive it, and status 2 marks the refusal.
  if (!options) {
    writeStandardError(error);
    return 2;
  }
  if (options->help || options->version) return showHelpOrVersion(*options);
  // Lives on main's stack, so it outlasts the whole run that borrows it.
  PosixDisk disk;
  return runBbsview(disk, *options);
}
