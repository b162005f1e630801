/*
 * Draws the screen a display file ends on, leaving out rows that a later clear wipes. A source
 * that can rewind is read twice: the first pass counts the clears and measures the rows after the
 * last, and the second passes the renderer only the rows after that many clears. Any other source
 * is read once, with every row drawn and the size left unknown.
 */
#include "display/view.h"

#include <algorithm>
#include <string>

namespace {

// Output is written out once it grows past this.
constexpr std::size_t kOutputChunk = 64 * 1024;

// Counts the clears, and measures the rows after the last.
class ClearCounter : public RowSink {
 public:
  void row(const DisplayRow& row) override {
    ++shown_.rows;
    shown_.columns = std::max(shown_.columns, row.width);
  }
  void clearScreen() override {
    ++clears_;
    // 25 rows, a clear, then 3 rows at most 40 wide measure as 3 by 40.
    shown_ = {};
  }
  long clears() const { return clears_; }
  ScreenSize shown() const { return shown_; }

 private:
  long clears_ = 0;
  ScreenSize shown_;
};

// Passes on only the rows after the first `skip` clears, and measures them.
class AfterClears : public RowSink {
 public:
  AfterClears(RowSink& next, long skip) : next_(next), skip_(skip) {}
  void row(const DisplayRow& row) override {
    if (skip_ > 0) return;
    next_.row(row);
    widest_ = std::max(widest_, row.width);
  }
  void clearScreen() override {
    // Stops at 0, so with a skip of 2 rows pass from the second clear on, and a third clear hides
    // nothing.
    if (skip_ > 0) --skip_;
  }
  int widest() const { return widest_; }

 private:
  RowSink& next_;
  long skip_;
  int widest_ = 0;
};

bool parseAll(DisplaySource& source, DisplayParser& parser, std::string& out,
              TextOutput& output, ViewResult* result) {
  std::string_view block;
  for (;;) {
    if (!source.next(&block)) {
      *result = ViewResult::kReadFailed;
      return false;
    }
    // An empty block marks the end of the file; a failed read is the false above.
    if (block.empty()) break;
    parser.feed(block);
    if (out.size() >= kOutputChunk) {
      if (!output.write(out)) {
        *result = ViewResult::kWriteFailed;
        return false;
      }
      out.clear();
    }
  }
  parser.finish();
  return true;
}

}  // namespace

ViewResult viewDisplayFile(DisplaySource& source, ViewMode mode,
                           std::string_view title, TextOutput& output,
                           int* widestRow, const PageExtras& extras) {
  ViewResult result = ViewResult::kShown;
  std::string out;
  long skip = 0;
  ScreenSize size;
  if (source.canRewind()) {
    // This pass appends nothing to `out`, so a failure here returns before any output is written.
    ClearCounter counter;
    DisplayParser parser(counter);
    if (!parseAll(source, parser, out, output, &result)) return result;
    if (!source.rewind()) return ViewResult::kReadFailed;
    skip = counter.clears();
    size = counter.shown();
  }
  std::unique_ptr<Renderer> renderer =
      makeRenderer(mode, out, title, extras, size);
  AfterClears visible(*renderer, skip);
  DisplayParser parser(visible);
  renderer->begin();
  if (!parseAll(source, parser, out, output, &result)) return result;
  renderer->end();
  // Earlier returns leave the caller's value untouched, but a failed last write does not.
  if (widestRow != nullptr) *widestRow = visible.widest();
  return output.write(out) ? ViewResult::kShown : ViewResult::kWriteFailed;
}
