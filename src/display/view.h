// Shows a whole display file. It reads the file in blocks and renders the
// screen a caller is left with. What "@CLS@" clears never shows, so a file that
// can be read twice is read twice: once to count its clears, and once to render
// the rows after the last. From a pipe, rows before a clear are kept.
#ifndef ORVALMERE_DISPLAY_VIEW_H_
#define ORVALMERE_DISPLAY_VIEW_H_

#include <string_view>

#include "display/renderers.h"

// Where the file's bytes come from: a file or standard input in bbsview, a
// string in tests.
class DisplaySource {
 public:
  virtual ~DisplaySource() = default;
  // The next block, empty at the end; false when reading fails.
  virtual bool next(std::string_view* block) = 0;
  // Whether the source can go back to its first byte, as a regular file can
  // and a pipe cannot.
  virtual bool canRewind() const = 0;
  // Back to the first byte; false when that fails.
  virtual bool rewind() = 0;
};

// Where the rendered text goes: standard output in bbsview.
class TextOutput {
 public:
  virtual ~TextOutput() = default;
  // False when the text could not be written whole.
  virtual bool write(std::string_view text) = 0;
};

// How a view ended: the whole screen shown, or stopped by a failed read or
// write.
enum class ViewResult { kShown, kReadFailed, kWriteFailed };

// Renders the file from `source` to `output` in `mode`. `title` names the web
// page, and `extras` says what else it shows. `widestRow`, when given, receives
// the width in columns of the widest row shown.
ViewResult viewDisplayFile(DisplaySource& source, ViewMode mode,
                           std::string_view title, TextOutput& output,
                           int* widestRow = nullptr,
                           const PageExtras& extras = {});

#endif  // ORVALMERE_DISPLAY_VIEW_H_
