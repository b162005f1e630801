#include <cstdio>

#include "display/printable_name.h"
#include "display/renderers.h"
#include "screen/cp437.h"
#include "screen/pc_colours.h"

namespace {

// The page allows itself nothing but its own style sheet.
constexpr char kHead[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
    "'none'; style-src 'unsafe-inline'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, "
    "initial-scale=1\">\n";

// The grid stands in the middle of a wide window. Below a desktop window
// the letters shrink with it, but not below 12px, where they stop being
// readable: a narrower window (a phone's) scrolls the grid sideways
// instead. 80 columns of a monospaced face are about 48.2 times its size,
// so 1.95vw leaves the 96vw inside the padding a little to spare. A
// browser that knows no clamp() keeps the fixed 20px.
constexpr char kStyle[] =
    "body{margin:0;background:#000}\n"
    "div{overflow-x:auto;padding:16px;padding:min(16px,2vw)}\n"
    "pre{width:max-content;margin:0 auto;color:#aaa;background:#000;"
    "font:20px/1 \"DejaVu Sans Mono\",\"Liberation Mono\",monospace;"
    "font-size:clamp(12px,1.95vw,20px)}\n";

void appendEscaped(std::string& out, char32_t c) {
  switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      appendUtf8(out, c);
  }
}

// A file name is UTF-8 as the page is: its characters stand, and what
// starts no printable character is '?'.
void appendTitle(std::string& out, const std::string& title) {
  for (char c : printableName(title)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      appendEscaped(out, byte);
    } else {
      out += c;
    }
  }
}

void appendColourRule(std::string& out, const char* rule, int colour) {
  char text[48];
  std::snprintf(text, sizeof text, ".%c%d{%s:#%06x}\n", rule[0], colour, rule,
                pcColourRgb(colour));
  out += text;
}

constexpr std::uint8_t kFullBlock = 219;

// The colours a cell is drawn in. The PC shows a background of 8 to 15 as
// the colour 8 lower; a full block gets its own colour as background too,
// so that no seam of the background shows between two rows of blocks.
struct PageColours {
  int foreground;
  int background;
  bool operator==(const PageColours& other) const {
    return foreground == other.foreground && background == other.background;
  }
};

PageColours pageColours(const Cell& cell) {
  int background =
      cell.character == kFullBlock ? cell.foreground : cell.background & 7;
  return {cell.foreground, background};
}

// Box lines, blocks and blanks only: a screen reader skips such a run.
bool isFrame(const DisplayRow& row, int from, int to) {
  for (int column = from; column < to; ++column) {
    char32_t c = cp437Glyph(row.cells[column].character);
    if (c != ' ' && (c < 0x2500 || c > 0x259F)) return false;
  }
  return true;
}

class HtmlRenderer : public Renderer {
 public:
  HtmlRenderer(std::string& out, std::string_view title)
      : Renderer(out), title_(title) {}

  void begin() override {
    out_ += kHead;
    out_ += "<title>";
    appendTitle(out_, title_);
    out_ += "</title>\n<style>\n";
    out_ += kStyle;
    for (int colour = 0; colour < 16; ++colour) {
      appendColourRule(out_, "color", colour);
    }
    for (int colour = 0; colour < 16; ++colour) {
      appendColourRule(out_, "background", colour);
    }
    // The parser drops a line end right after <pre>: this one, not a row's.
    out_ += "</style>\n</head>\n<body>\n<div>\n<pre>\n";
  }

  void row(const DisplayRow& row) override {
    int from = 0;
    while (from < row.width) {
      int to = from + 1;
      while (to < row.width &&
             pageColours(row.cells[to]) == pageColours(row.cells[from])) {
        ++to;
      }
      appendRun(row, from, to);
      from = to;
    }
    out_ += '\n';
  }

  void end() override { out_ += "</pre>\n</div>\n</body>\n</html>\n"; }

 private:
  void appendRun(const DisplayRow& row, int from, int to) {
    PageColours colours = pageColours(row.cells[from]);
    out_ += "<span class=\"c" + std::to_string(colours.foreground) + " b" +
            std::to_string(colours.background) + "\"";
    if (isFrame(row, from, to)) out_ += " aria-hidden=\"true\"";
    out_ += '>';
    for (int column = from; column < to; ++column) {
      appendEscaped(out_, cp437Glyph(row.cells[column].character));
    }
    out_ += "</span>";
  }

  std::string title_;
};

}  // namespace

std::unique_ptr<Renderer> makeHtmlRenderer(std::string& out,
                                           std::string_view title) {
  return std::make_unique<HtmlRenderer>(out, title);
}
