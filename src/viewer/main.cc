// bbsview: shows a bulletin as the board's callers see it, on the terminal, as
// a web page or as plain text. It can also give the counts the bulletin shows,
// or a map of them.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/printable_name.h"
#include "display/stray_bytes.h"
#include "display/view.h"
#include "display/view_options.h"
#include "history/history.h"
#include "history/history_output.h"
#include "history/trend_page.h"
#include "history/trend_svg.h"
#include "platform/command_line.h"
#include "platform/process.h"
#include "platform/tool_io.h"
#include "readback/bulletin_counts.h"
#include "readback/caller_map.h"
#include "readback/counts_output.h"

namespace {

constexpr char kUsage[] =
    "Usage: bbsview [--html [--title=TEXT] | --text] [--color[=WHEN]] FILE\n"
    "  or:  bbsview --json | --csv | --svg FILE\n"
    "  or:  bbsview --history=FILE --add [--title=TEXT] BULLETIN...\n"
    "  or:  bbsview --history=FILE --json | --csv | --svg\n"
    "  or:  bbsview --html [--title=TEXT] --history=FILE BULLETIN\n"
    "  or:  bbsview -h | --help | --version\n";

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

class FileSource : public DisplaySource {
 public:
  explicit FileSource(BlockFileReader& file) : file_(file) {}
  bool next(std::string_view* block) override { return file_.next(block); }
  bool rewind() override { return file_.rewind(); }

 private:
  BlockFileReader& file_;
};

class StandardOutput : public TextOutput {
 public:
  bool write(std::string_view text) override {
    return writeStandardOutputFully(text, &error_);
  }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
};

int fail(const std::string& what, const std::string& why) {
  writeStandardError("bbsview: " + printableName(what) + ": " + why + "\n");
  return 1;
}

std::string baseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The terminal view without colour is the plain text.
ViewMode shownMode(const ViewOptions& options) {
  if (options.mode != ViewMode::kTerminal) return options.mode;
  const bool colour =
      viewInColour(options.colour, standardOutputIsTerminal(),
                   std::getenv("NO_COLOR"), std::getenv("TERM"));
  return colour ? ViewMode::kTerminal : ViewMode::kText;
}

// Rows wider than the terminal wrap, so say so once rather than leave the
// reader puzzled by a broken screen. The note comes after the screen, which
// would scroll a note before it out of sight.
void noteNarrowTerminal(ViewMode mode, int widestRow) {
  if (mode == ViewMode::kHtml) return;
  const int columns = standardOutputColumns();
  if (columns <= 0 || columns >= widestRow) return;
  // Short enough to fit on the narrow terminal itself.
  writeStandardError("bbsview: " + std::to_string(columns) +
                     " columns, the bulletin needs " +
                     std::to_string(widestRow) + ": rows will wrap\n");
}

// A display file is a screen or a few: kilobytes, rarely a hundred. A larger
// file is not a display file and is not read to its end, since a device such as
// /dev/zero on standard input has no end.
constexpr long long kLargestDisplayFile = 4 * 1024 * 1024;
constexpr char kTooLarge[] = "larger than 4 MiB, which no display file is";

// A bulletin is a few kilobytes. A longer file is not a bulletin and is not
// read to its end.
constexpr std::size_t kLongestBulletin = 64 * 1024;

bool readUpTo(BlockFileReader& file, std::string* bytes) {
  std::string_view block;
  do {
    if (!file.next(&block)) return false;
    bytes->append(block);
  } while (!block.empty() && bytes->size() <= kLongestBulletin);
  return true;
}

std::optional<std::string> writtenTime(const BlockFileReader& file) {
  long long seconds = 0;
  if (!file.modificationTime(&seconds)) return std::nullopt;
  return isoUtc(seconds);
}

std::string countsText(const ViewOptions& options, const BulletinCounts& counts,
                       const BlockFileReader& file) {
  const std::optional<std::string> written = writtenTime(file);
  if (options.counts == CountsFormat::kSvg) return callerMapDocument(counts);
  if (options.counts == CountsFormat::kCsv) {
    return countsAsCsv(counts, written);
  }
  std::optional<std::string> name;
  if (options.file != "-") name = options.file;
  return countsAsJson(counts, name, written);
}

int showCounts(const ViewOptions& options, BlockFileReader& file,
               const std::string& path) {
  std::string bytes;
  if (!readUpTo(file, &bytes)) return fail(path, file.error());
  BulletinCounts counts;
  LayoutMismatch mismatch;
  if (!readBulletinCounts(bytes, &counts, &mismatch)) {
    return fail(path, "not a bulletin: line " + std::to_string(mismatch.line) +
                          ": expected " + mismatch.expected);
  }
  std::string error;
  if (writeStandardOutputFully(countsText(options, counts, file), &error)) {
    return 0;
  }
  return fail("standard output", error);
}

// Says why a file is passed over.
bool said(const std::string& what, const std::string& why) {
  fail(what, why);
  return false;
}

// A bulletin's counts and written time, or false with the reason said.
bool readForHistory(const std::string& operand, BulletinCounts* counts,
                    long long* written) {
  const bool fromInput = operand == "-";
  const std::string path = fromInput ? "standard input" : operand;
  BlockFileReader file(kLargestDisplayFile, kTooLarge);
  std::string bytes;
  if (!(fromInput ? file.openStandardInput() : file.open(path)) ||
      !readUpTo(file, &bytes)) {
    return said(path, file.error());
  }
  LayoutMismatch mismatch;
  if (!readBulletinCounts(bytes, counts, &mismatch)) {
    return said(path, "not a bulletin: line " + std::to_string(mismatch.line) +
                          ": expected " + mismatch.expected);
  }
  if (!file.modificationTime(written)) {
    return said(path, "not a plain file, so its written time is unknown");
  }
  return true;
}

// Adds each bulletin in its own transaction. A file that is not a bulletin is
// said and passed over; a failure of the history itself ends the adds, since
// the next would meet it too.
int addToHistory(const ViewOptions& options) {
  History history;
  bool opened = false;
  int status = 0;
  for (const std::string& operand : options.bulletins) {
    BulletinCounts counts;
    HistoryEntry entry;
    if (!readForHistory(operand, &counts, &entry.written)) {
      status = 1;
      continue;
    }
    if (!opened && !history.open(options.history)) {
      return fail(options.history, history.error());
    }
    opened = true;
    entry.counts = &counts;
    entry.path = operand;
    entry.title = options.title;
    if (history.add(entry) == AddResult::kFailed) {
      return fail(options.history, history.error());
    }
  }
  return status;
}

// The history as CSV, JSON or its trend in SVG. Reading never makes or
// changes the file.
int showHistory(const ViewOptions& options) {
  History history;
  std::vector<HistoryRecord> records;
  if (!history.openToRead(options.history) || !history.read(&records)) {
    return fail(options.history, history.error());
  }
  std::string text;
  if (options.counts == CountsFormat::kCsv) text = historyAsCsv(records);
  if (options.counts == CountsFormat::kJson) text = historyAsJson(records);
  if (options.counts == CountsFormat::kSvg) text = trendSvgDocument(records);
  std::string error;
  if (writeStandardOutputFully(text, &error)) return 0;
  return fail("standard output", error);
}

// The usage and the options, or the version.
int showHelpOrVersion(const ViewOptions& options) {
  std::string error;
  const std::string text = options.help
                               ? std::string(kUsage) + kHelp
                               : versionText("bbsview", ORVALMERE_VERSION);
  if (writeStandardOutputFully(text, &error)) return 0;
  return fail("standard output", error);
}

// The bytes read ahead for a page, then the rest of the file. When they are the
// whole file, a rewind needs no second read.
class ReadAheadSource : public DisplaySource {
 public:
  ReadAheadSource(BlockFileReader& file, std::string ahead, bool whole)
      : file_(file), ahead_(std::move(ahead)), whole_(whole) {}
  bool next(std::string_view* block) override {
    if (!aheadGiven_) {
      aheadGiven_ = true;
      *block = ahead_;
      if (!block->empty()) return true;
    }
    if (whole_) {
      *block = {};
      return true;
    }
    return file_.next(block);
  }
  bool rewind() override {
    if (whole_) {
      aheadGiven_ = false;
      return true;
    }
    if (!file_.rewind()) return false;
    aheadGiven_ = true;  // the file gives those bytes again
    return true;
  }

 private:
  BlockFileReader& file_;
  std::string ahead_;
  bool whole_;
  bool aheadGiven_ = false;
};

// A bulletin's page shows its counts too, so a file short enough to be a
// bulletin is read ahead whole to look for them. False when reading fails.
bool readAheadForPage(BlockFileReader& file, std::string* ahead,
                      BulletinCounts* counts, PageExtras* extras) {
  if (!readUpTo(file, ahead)) return false;
  LayoutMismatch mismatch;
  if (ahead->size() <= kLongestBulletin &&
      readBulletinCounts(*ahead, counts, &mismatch)) {
    extras->counts = counts;
  }
  extras->written = writtenTime(file).value_or("");
  return true;
}

// The trend under a page: the history's row sets and the bulletin shown,
// added yet or not. A history not made yet is an empty one, since the first
// night's page comes before the first add. False when the history was said to
// be unreadable.
bool readTrend(const std::string& path, const BlockFileReader& file,
               const PageExtras& extras, std::string* trend) {
  History history;
  std::vector<HistoryRecord> records;
  const bool opened = history.openToRead(path);
  if (opened ? !history.read(&records) : !history.missing()) {
    return said(path, history.error());
  }
  long long written = 0;
  if (extras.counts != nullptr && file.modificationTime(&written)) {
    withShownBulletin(&records, written, *extras.counts);
  }
  *trend = trendPageSection(records);
  return true;
}

// Passes the bytes on and looks for those no display file has. A rewind
// starts the look again, so each byte counts once.
class StrayLookingSource : public DisplaySource {
 public:
  explicit StrayLookingSource(DisplaySource& inner) : inner_(inner) {}
  bool next(std::string_view* block) override {
    if (!inner_.next(block)) return false;
    stray_.see(*block);
    return true;
  }
  bool rewind() override {
    stray_.reset();
    return inner_.rewind();
  }
  const StrayBytes& stray() const { return stray_; }

 private:
  DisplaySource& inner_;
  StrayBytes stray_;
};

// A file that is not a display file is still shown, as asked. The note
// comes after the screen, as the note of a narrow terminal does.
void noteStrayBytes(const std::string& path, const StrayBytes& stray) {
  const std::string note = stray.note();
  if (!note.empty()) {
    writeStandardError("bbsview: " + printableName(path) + ": " + note + "\n");
  }
}

// The screen of the display file, in the chosen mode.
int showScreen(const ViewOptions& options, BlockFileReader& file,
               const std::string& path) {
  const ViewMode mode = shownMode(options);
  const bool page = mode == ViewMode::kHtml;
  std::string ahead;
  PageExtras extras;
  extras.title = options.title;
  BulletinCounts counts;
  if (page && !readAheadForPage(file, &ahead, &counts, &extras)) {
    return fail(path, file.error());
  }
  if (page && !options.history.empty() &&
      !readTrend(options.history, file, extras, &extras.trend)) {
    return 1;
  }
  const bool whole = page && ahead.size() <= kLongestBulletin;
  FileSource fileSource(file);
  ReadAheadSource readAhead(file, std::move(ahead), whole);
  StrayLookingSource source(page ? static_cast<DisplaySource&>(readAhead)
                                 : fileSource);
  StandardOutput output;
  int widestRow = 0;
  switch (viewDisplayFile(source, mode, baseName(path), output, &widestRow,
                          extras)) {
    case ViewResult::kShown:
      noteNarrowTerminal(mode, widestRow);
      noteStrayBytes(path, source.stray());
      return 0;
    case ViewResult::kReadFailed:
      return fail(path, file.error());
    case ViewResult::kWriteFailed:
      break;
  }
  return fail("standard output", output.error());
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::optional<ViewOptions> options =
      parseViewOptions(argc - 1, argv + 1, &error);
  if (!options) {
    writeStandardError(error);
    return 2;
  }
  if (options->help || options->version) return showHelpOrVersion(*options);
  if (options->add) return addToHistory(*options);
  if (!options->history.empty() && options->mode != ViewMode::kHtml) {
    return showHistory(*options);
  }
  const bool fromInput = options->file == "-";
  const std::string path = fromInput ? "standard input" : options->file;

  BlockFileReader file(kLargestDisplayFile, kTooLarge);
  if (!(fromInput ? file.openStandardInput() : file.open(path)))
    return fail(path, file.error());
  if (options->counts != CountsFormat::kNone) {
    return showCounts(*options, file, path);
  }
  return showScreen(*options, file, path);
}
