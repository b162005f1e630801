/*
 * Runs viewDisplayFile on strings in memory and compares the result, the text written or the width
 * measured. One class plays the input, as a file, a pipe or a read that fails, and another gathers
 * the output or refuses it. A helper joins the two for runs that should succeed, while tests of
 * width, block size and failure build the pair themselves. The golden bulletin checks a full
 * screen at chosen rows; short strings check clears and wrapping.
 */
#include "display/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/golden_bulletin.h"
#include "tests/support/text.h"

namespace {

// Hands out its bytes in blocks of at most blockSize_. The blocks are views into bytes_, so they
// last only as long as the source does.
class StringSource : public DisplaySource {
 public:
  StringSource(std::string bytes, bool canRewind, std::size_t blockSize = 4096)
      : bytes_(std::move(bytes)),
        canRewind_(canRewind),
        blockSize_(blockSize) {}
  bool next(std::string_view* block) override {
    // The position is tested before a block is given out, so a failure set inside a block shows at
    // the next call. At the end the position equals the size, where substr gives an empty block,
    // the sign that the input is over.
    if (failAt_ != std::string::npos && position_ >= failAt_) return false;
    *block = std::string_view(bytes_).substr(position_, blockSize_);
    position_ += block->size();
    return true;
  }
  bool canRewind() const override { return canRewind_; }
  bool rewind() override {
    // The two flags stay apart so that a source can say it rewinds and then fail to, which a pipe
    // never does.
    if (!canRewind_ || failRewind_) return false;
    position_ = 0;
    return true;
  }
  void failAt(std::size_t position) { failAt_ = position; }
  void failRewind() { failRewind_ = true; }

 private:
  std::string bytes_;
  bool canRewind_;
  std::size_t blockSize_;
  std::size_t position_ = 0;
  // npos means that no read fails.
  std::size_t failAt_ = std::string::npos;
  bool failRewind_ = false;
};

// Joins the pieces written and keeps the size of the largest, which shows whether the text went
// out in chunks or all at once.
class StringOutput : public TextOutput {
 public:
  bool write(std::string_view text) override {
    // Refuses before anything is added, so a broken output gathers no text.
    if (broken) return false;
    text_ += text;
    largestWrite = std::max(largestWrite, text.size());
    return true;
  }
  std::string text_;
  std::size_t largestWrite = 0;
  bool broken = false;
};

std::string view(const std::string& bytes, ViewMode mode,
                 bool canRewind = true) {
  StringSource source(bytes, canRewind);
  StringOutput output;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this function
  // must return a string.
  EXPECT_EQ(viewDisplayFile(source, mode, "STATES.BBS", output),
            ViewResult::kShown);
  return output.text_;
}

// Repeats a string and not a char, because the box-drawing characters take three bytes each in
// UTF-8.
std::string repeat(int n, const std::string& piece) {
  std::string result;
  for (int i = 0; i < n; ++i) result += piece;
  return result;
}

TEST(ViewTest, GoldenBulletinAsText) {
  // Pins the input first, so that a changed bulletin fails here and not as a puzzling difference
  // between rows.
  ASSERT_EQ(golden_bulletin::bytes().size(), 3207u);
  std::vector<std::string> rows =
      lines(view(golden_bulletin::bytes(), ViewMode::kText));
  // Line 1 holds only codes: the cleared screen's first row stays empty.
  ASSERT_EQ(rows.size(), 22u);
  EXPECT_EQ(rows[0], "");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(columns(rows[i]), 72u) << "row " << i + 1;
  }
  const std::string block = "\u2588", line = "\u2500", bar = "\u2502";
  const std::string edge = block + block + block;
  // The pieces add up to the 72 columns checked above: 1 + 26 + 18 + 26 + 1.
  EXPECT_EQ(rows[1], block + repeat(26, "\u2580") + " Callers By State " +
                         repeat(26, "\u2580") + block);
  // Three boxes of 12 columns and one of 30, between edges of 3, again make 72.
  EXPECT_EQ(rows[2], edge + repeat(3, "\u250C" + repeat(10, line) + "\u2510") +
                         "\u250C" + repeat(28, line) + "\u2510" + edge);
  EXPECT_EQ(rows[3], edge + bar + " AL     0 " + bar + bar + " KY     0 " +
                         bar + bar + " ND     0 " + bar + bar +
                         " British Columbia        31 " + bar + edge);
  EXPECT_EQ(rows[11], edge + bar + " DC    12 " + bar + bar + " MO     0 " +
                          bar + bar + " TN     0 " + bar + bar +
                          " Nova Scotia/            50 " + bar + edge);
  EXPECT_EQ(rows[12], edge + bar + " FL    75 " + bar + bar + " MT     0 " +
                          bar + bar + " TX    98 " + bar + bar +
                          " Prince Edward Island       " + bar + edge);
  const std::string boxEnd = "\u2514" + repeat(28, line) + "\u2518" + edge;
  // Compares only the tail of the row, by the byte length of boxEnd.
  EXPECT_EQ(rows[13].substr(rows[13].size() - boxEnd.size()), boxEnd);
  EXPECT_EQ(rows[18], edge + bar + " IA     0 " + bar + bar + " NY   412 " +
                          bar + bar + " WI     0 " + bar + bar + " " +
                          repeat(26, line) + " " + bar + edge);
  EXPECT_EQ(rows[19], edge + bar + " KS     0 " + bar + bar + " NC     0 " +
                          bar + bar + " WY     1 " + bar + bar +
                          " Total                 1000 " + bar + edge);
  EXPECT_EQ(rows[21], block + repeat(12, "\u2584") +
                          " Vormak v1.5 * Brambleworthy * (555) 555-0199 " +
                          repeat(12, "\u2584") + block);
  // The three sums agree with the Total row above: 831 + 166 + 3 = 1000.
  for (const char* total :
       {" United States          831 ", " Canada                 166 ",
        " Other Countries          3 "}) {
    EXPECT_NE(view(golden_bulletin::bytes(), ViewMode::kText).find(total),
              std::string::npos)
        << total;
  }
}

TEST(ViewTest, GoldenBulletinOnTheTerminal) {
  std::vector<std::string> rows =
      lines(view(golden_bulletin::bytes(), ViewMode::kTerminal));
  ASSERT_EQ(rows.size(), 22u);
  EXPECT_EQ(rows[0], "");
  // Row 19: the NY count in yellow on blue, after its label in light cyan.
  EXPECT_NE(rows[18].find("\x1b[96;44m NY \x1b[93;44m  412 \x1b[94;44m"),
            std::string::npos);
  // Starts at 1 because row 0 is empty: taking 4 from its size would wrap around and make substr
  // throw. The other rows must end with the 4-byte colour reset.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].substr(rows[i].size() - 4), "\x1b[0m");
  }
}

TEST(ViewTest, OnlyWhatTheLastClearLeaves) {
  // Two clears, with a row before each. The last row has no line end in the input but gets one in
  // the output.
  const std::string bytes = "gone\r\n@CLS@also gone\r\n@CLS@kept\r\nand this";
  EXPECT_EQ(view(bytes, ViewMode::kText), "kept\nand this\n");
  // A pipe is read once: rows before a clear have gone out already.
  EXPECT_EQ(view(bytes, ViewMode::kText, false),
            "gone\nalso gone\nkept\nand this\n");
  std::string page = view("old\r\n@CLS@new", ViewMode::kHtml);
  // The angle brackets limit the search to text that fills an element.
  EXPECT_EQ(page.find(">old<"), std::string::npos);
  // The page's grid is sized to what the last clear leaves: one row of 3.
  EXPECT_NE(page.find("<pre style=\"--rows:1;--columns:3\">"),
            std::string::npos);
  EXPECT_NE(page.find(">new</span>"), std::string::npos);
  EXPECT_NE(page.find("</html>\n"), std::string::npos);
}

// The widest row shown, for the narrow-terminal note. Rows hidden by a clear do
// not count, a pipe's rows do, and a long line wraps at 80.
TEST(ViewTest, MeasuresTheWidestRowShown) {
  const struct {
    const char* what;
    std::string bytes;
    bool canRewind;
    int widest;
  } kCases[] = {
      {"the bulletin", golden_bulletin::bytes(), true, 72},
      {"a wide row cleared away", std::string(79, 'x') + "\r\n@CLS@abc", true,
       3},
      {"the same from a pipe", std::string(79, 'x') + "\r\n@CLS@abc", false,
       79},
      {"a long line", std::string(200, 'x'), true, 80},
      {"nothing", "", true, 0},
  };
  for (const auto& c : kCases) {
    StringSource source(c.bytes, c.canRewind);
    StringOutput output;
    // Starts at a value no row can have, so a call that leaves it unset fails even where 0 is
    // expected.
    int widest = -1;
    ASSERT_EQ(viewDisplayFile(source, ViewMode::kText, "", output, &widest),
              ViewResult::kShown);
    EXPECT_EQ(widest, c.widest) << c.what;
  }
}

TEST(ViewTest, LongLinesStreamInRowsOf80) {
  // 4 MB without a line end wraps, and goes out in chunks as it is read.
  std::string bytes(4 << 20, 'x');
  StringSource source(bytes, true, 64 * 1024);
  StringOutput output;
  ASSERT_EQ(viewDisplayFile(source, ViewMode::kTerminal, "", output),
            ViewResult::kShown);
  std::vector<std::string> rows = lines(output.text_);
  // Rounds up to count the part row: 4194304 bytes fill 52428 rows of 80 and leave 64 for one
  // more.
  ASSERT_EQ(rows.size(), (bytes.size() + 79) / 80);
  EXPECT_EQ(rows[0], "\x1b[37;40m" + std::string(80, 'x') + "\x1b[0m");
  // The output holds over 4 MB, so a largest write under 1 MB shows that it was not gathered into
  // one piece.
  EXPECT_LT(output.largestWrite, 1u << 20);
}

TEST(ViewTest, ReadAndWriteFailures) {
  // One output serves the three failed reads, since only their results are compared.
  StringOutput output;
  StringSource failsAtOnce(golden_bulletin::bytes(), true);
  failsAtOnce.failAt(0);
  EXPECT_EQ(viewDisplayFile(failsAtOnce, ViewMode::kText, "", output),
            ViewResult::kReadFailed);
  StringSource failsLater(std::string(1 << 20, 'x'), false);
  // Half of the input, or 128 blocks of 4096 bytes, is read before the failure, so the error comes
  // in the middle of the stream.
  failsLater.failAt(512 * 1024);
  EXPECT_EQ(viewDisplayFile(failsLater, ViewMode::kText, "", output),
            ViewResult::kReadFailed);
  // A file that can go back but fails to is a failed read, not a pipe.
  StringSource failsToRewind(golden_bulletin::bytes(), true);
  // canRewind still answers true here; only the call to rewind fails.
  failsToRewind.failRewind();
  EXPECT_EQ(viewDisplayFile(failsToRewind, ViewMode::kText, "", output),
            ViewResult::kReadFailed);
  StringOutput broken;
  broken.broken = true;
  StringSource source(golden_bulletin::bytes(), true);
  EXPECT_EQ(viewDisplayFile(source, ViewMode::kText, "", broken),
            ViewResult::kWriteFailed);
}

}  // namespace
