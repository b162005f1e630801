#include "viewer/viewer.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "display/printable_name.h"
#include "display/stray_bytes.h"
#include "display/view.h"
#include "dos/refusal.h"
#include "failure/failure.h"
#include "files/block_file_reader.h"
#include "history/history.h"
#include "history/history_output.h"
#include "history/trend_page.h"
#include "history/trend_svg.h"
#include "platform/process.h"
#include "readback/bulletin_counts.h"
#include "readback/caller_map.h"
#include "readback/counts_output.h"

namespace {

class FileSource : public DisplaySource {
 public:
  explicit FileSource(BlockFileReader& file) : file_(file) {}
  bool next(std::string_view* block) override { return file_.next(block); }
  bool canRewind() const override { return file_.canRewind(); }
  bool rewind() override { return file_.rewind(); }

 private:
  BlockFileReader& file_;
};

// Standard output, and the error of its failed write.
class StandardOutput : public TextOutput {
 public:
  bool write(std::string_view text) override {
    error_ = writeStandardOutputFully(text);
    return error_ == 0;
  }
  int error() const { return error_; }

 private:
  int error_ = 0;
};

int fail(const std::string& what, const std::string& why) {
  writeStandardError("bbsview: " + printableName(what) + ": " + why + "\n");
  return 1;
}

int fail(const Refused& refused) { return sayRefused(refused); }

int failedOutput(int error) {
  return fail(refusalAt("standard output", error));
}

// Why reading `file` failed. A reader that says nothing failed on the device.
int failedRead(const BlockFileReader& file, const std::string& path) {
  return fail(file.refusal().value_or(
      Refused(FailureCode::kDeviceIoError, {path, ""})));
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
  if (!readUpTo(file, &bytes)) return failedRead(file, path);
  BulletinCounts counts;
  LayoutMismatch mismatch;
  if (!readBulletinCounts(bytes, &counts, &mismatch)) {
    return fail(path, "not a bulletin: line " + std::to_string(mismatch.line) +
                          ": expected " + mismatch.expected);
  }
  const int err = writeStandardOutputFully(countsText(options, counts, file));
  return err == 0 ? 0 : failedOutput(err);
}

// Says why a file is passed over.
bool said(const std::string& what, const std::string& why) {
  fail(what, why);
  return false;
}

// Opens a named file, or standard input for "-".
Refusal openOperand(BlockFileReader& file, const std::string& operand) {
  return operand == "-" ? file.openStandardInput() : file.open(operand);
}

// A bulletin's counts and written time, or false with the reason said. It is
// read as any file bbsview shows.
bool readForHistory(Disk& disk, const std::string& operand,
                    BulletinCounts* counts, long long* written) {
  const std::string path = operand == "-" ? "standard input" : operand;
  BlockFileReader file(disk, kLargestDisplayFile, kTooLarge);
  std::string bytes;
  if (Refusal refusal = openOperand(file, operand)) {
    fail(*refusal);
    return false;
  }
  if (!readUpTo(file, &bytes)) {
    failedRead(file, path);
    return false;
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
int addToHistory(Disk& disk, const ViewOptions& options) {
  History history;
  bool opened = false;
  int status = 0;
  for (const std::string& operand : options.bulletins) {
    BulletinCounts counts;
    HistoryEntry entry;
    if (!readForHistory(disk, operand, &counts, &entry.written)) {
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
  const int err = writeStandardOutputFully(text);
  return err == 0 ? 0 : failedOutput(err);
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
  bool canRewind() const override { return whole_ || file_.canRewind(); }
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
  bool canRewind() const override { return inner_.canRewind(); }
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
    return failedRead(file, path);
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
      return failedRead(file, path);
    case ViewResult::kWriteFailed:
      break;
  }
  return failedOutput(output.error());
}

}  // namespace

int sayRefused(const Refused& refused) {
  const FailureDetail& detail = refused.detail;
  return fail(detail.path, detail.reason.empty()
                               ? failureMessage(refused.kind())
                               : detail.reason);
}

int runBbsview(Disk& disk, const ViewOptions& options) {
  if (options.add) return addToHistory(disk, options);
  if (!options.history.empty() && options.mode != ViewMode::kHtml) {
    return showHistory(options);
  }
  const std::string path =
      options.file == "-" ? "standard input" : options.file;
  BlockFileReader file(disk, kLargestDisplayFile, kTooLarge);
  if (Refusal refusal = openOperand(file, options.file)) return fail(*refusal);
  if (options.counts != CountsFormat::kNone) {
    return showCounts(options, file, path);
  }
  return showScreen(options, file, path);
}
