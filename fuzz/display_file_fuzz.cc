// Fuzzes bbsview's view of a display file with arbitrary bytes, through
// every renderer. The input is the file; its first bytes, up to 24, are
// also the page's title. Checks:
// - terminal: UTF-8 whose only controls are the line ends and the colour
//   sequences the renderer writes, every row back to the terminal's own
//   colours at its end, no row wider than the screen;
// - text: UTF-8 whose only control is the line end, no row wider than the
//   screen;
// - HTML: the page parses, holds no element or attribute but those in
//   kPageElements, and the text of its <pre> is the text view;
// - the same output whether the file comes whole or a byte at a time;
// - from a pipe, which keeps the rows before a clear, the text view ends
//   in the rows shown after the last clear.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "display/renderers.h"
#include "display/view.h"
#include "fuzz/html_check.h"
#include "fuzz/page_elements.h"
#include "fuzz/utf8_decode.h"
#include "readback/bulletin_counts.h"
#include "screen/screen.h"

namespace {

constexpr std::size_t kLongestTitle = 24;

void check(bool condition) {
  if (!condition) std::abort();
}

class StringSource : public DisplaySource {
 public:
  StringSource(std::string_view bytes, std::size_t block, bool rewinds)
      : bytes_(bytes), block_(block), rewinds_(rewinds) {}
  bool next(std::string_view* block) override {
    *block = bytes_.substr(at_, block_);
    at_ += block->size();
    return true;
  }
  bool canRewind() const override { return rewinds_; }
  bool rewind() override {
    at_ = 0;
    return rewinds_;
  }

 private:
  std::string_view bytes_;
  std::size_t block_;
  bool rewinds_;
  std::size_t at_ = 0;
};

class StringOutput : public TextOutput {
 public:
  bool write(std::string_view text) override {
    text_ += text;
    return true;
  }
  std::string text_;
};

std::string view(std::string_view bytes, ViewMode mode, std::string_view title,
                 std::size_t block, bool rewinds = true,
                 const PageExtras& extras = {}) {
  StringSource source(bytes, block, rewinds);
  StringOutput output;
  check(viewDisplayFile(source, mode, title, output, nullptr, extras) ==
        ViewResult::kShown);
  return output.text_;
}

bool isDigitTo7(char c) { return c >= '0' && c <= '7'; }

// The length of a colour sequence as the renderer writes it at `at`:
// "ESC [", "5;" for blink, a foreground 30-37 or 90-97, ";", a background
// 40-47, "m"; or the reset, "ESC [0m". 0 for anything else.
std::size_t sgrLength(std::string_view text, std::size_t at, bool* reset) {
  const std::string_view rest = text.substr(at);
  *reset = rest.substr(0, 4) == "\x1b[0m";
  if (*reset) return 4;
  std::size_t i = 2;
  if (rest.substr(0, 2) != "\x1b[") return 0;
  if (rest.substr(i, 2) == "5;") i += 2;
  if (rest.size() < i + 6) return 0;
  const std::string_view p = rest.substr(i, 6);
  const bool foreground = (p[0] == '3' || p[0] == '9') && isDigitTo7(p[1]);
  const bool background = p[3] == '4' && isDigitTo7(p[4]);
  if (!foreground || p[2] != ';' || !background || p[5] != 'm') return 0;
  return i + 6;
}

// UTF-8 with no control but the line end, and, on a terminal, the colour
// sequences; no row wider than the screen; a terminal's colours reset at
// the end of every row that set them.
void checkRows(std::string_view text, bool terminal) {
  int columns = 0;
  bool coloured = false;
  for (std::size_t at = 0; at < text.size();) {
    bool reset = false;
    const std::size_t sgr = terminal ? sgrLength(text, at, &reset) : 0;
    if (sgr > 0) {
      coloured = !reset;
      at += sgr;
      continue;
    }
    char32_t code = 0;
    const std::size_t length = fuzzcheck::decodeUtf8(text, at, &code);
    check(length > 0);
    at += length;
    if (code == '\n') {
      check(!coloured);
      columns = 0;
      continue;
    }
    check(!fuzzcheck::isControl(code));
    check(++columns <= kScreenColumns);
  }
  check(columns == 0);  // the last row has its line end
}

void checkPage(std::string_view page, const std::string& text) {
  fuzzcheck::HtmlScanner scanner(fuzzcheck::kPageElements, "pre");
  check(scanner.scan(page));
  // The line end after <pre> is the parser's, not a row's.
  check(scanner.text() == "\n" + text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string_view title = bytes.substr(0, kLongestTitle);
  const std::size_t whole = size + 1;

  const std::string terminal = view(bytes, ViewMode::kTerminal, title, whole);
  const std::string text = view(bytes, ViewMode::kText, title, whole);
  const std::string page = view(bytes, ViewMode::kHtml, title, whole);
  checkRows(terminal, true);
  checkRows(text, false);
  checkPage(page, text);

  // A bulletin's page also has its counts in a table and on a map.
  BulletinCounts counts;
  LayoutMismatch mismatch;
  if (readBulletinCounts(bytes, &counts, &mismatch)) {
    PageExtras extras;
    extras.counts = &counts;
    extras.written = std::string(title);
    checkPage(view(bytes, ViewMode::kHtml, title, whole, true, extras), text);
  }

  check(view(bytes, ViewMode::kTerminal, title, 1) == terminal);
  check(view(bytes, ViewMode::kText, title, 1) == text);
  check(view(bytes, ViewMode::kHtml, title, 1) == page);

  const std::string piped = view(bytes, ViewMode::kText, title, whole, false);
  checkRows(piped, false);
  check(piped.size() >= text.size() &&
        piped.compare(piped.size() - text.size(), text.size(), text) == 0);
  checkRows(view(bytes, ViewMode::kTerminal, title, whole, false), true);
  return 0;
}
