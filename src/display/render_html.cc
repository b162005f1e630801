#include <cstdio>

#include "display/printable_name.h"
#include "display/renderers.h"
#include "readback/caller_map.h"
#include "readback/region_names.h"
#include "screen/cp437.h"
#include "screen/pc_colours.h"

namespace {

// The page's security policy allows nothing but its own style sheet.
constexpr char kHead[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src "
    "'none'; style-src 'unsafe-inline'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, "
    "initial-scale=1\">\n";

// The grid is as large as fits the window both ways, centred in it. 80 columns
// of a monospaced font are about 48.2 times its size. The grid takes 96% of the
// width or the height, whichever it reaches first, so a slightly wider font
// still fits. A bulletin's page keeps room under the grid for the line that
// points to the counts below, so the grid takes less of a short window's
// height. In a narrow window, such as a phone's, the grid is scaled to the
// width and placed at the top, with the counts right below it. The screen's
// rows and columns come with the grid; without them it is sized as a full 80 by
// 25 screen. A browser that supports none of this keeps the fixed 20px.
constexpr char kStyle[] =
    "html{background:#000;color:#e0e0e0;"
    "font:16px/1.4 \"DejaVu Sans\",\"Liberation Sans\",sans-serif}\n"
    "body{margin:0}\n"
    "a{color:#8ab4f8}\n"
    ".unseen{position:absolute;width:1px;height:1px;overflow:hidden;"
    "clip:rect(0 0 0 0);white-space:nowrap}\n"
    ".screen{container-type:inline-size;display:flex;align-items:center;"
    "justify-content:center}\n"
    ".cued{--room:min(96vh,100vh - 4.5rem)}\n"
    "pre{margin:0;color:#aaa;background:#000;"
    "font:20px/1 \"DejaVu Sans Mono\",\"Liberation Mono\",monospace;"
    "font-size:min(96cqw / (var(--columns,80) * 0.6021),"
    "var(--room,96vh) / var(--rows,25))}\n"
    ".below{margin:0;padding:.5em;text-align:center;font-size:1.125rem}\n"
    "@media (min-width:40em){.screen{min-height:100vh;min-height:100svh}\n"
    ".below{margin-top:-2.25rem;padding:0;line-height:2.25rem}}\n"
    ".counts{display:flex;flex-wrap:wrap;justify-content:center;"
    "align-items:flex-start;gap:1em 3em;padding:1em .5em}\n"
    "table{border-collapse:collapse;font-size:1.125rem}\n"
    "caption{text-align:left;font-weight:bold;color:#fff;padding:.3em .5em}\n"
    "th,td{padding:.15em .5em;border-bottom:1px solid #555;text-align:left;"
    "font-weight:normal}\n"
    "thead th{font-weight:bold;color:#fff}\n"
    "td.n{text-align:right}\n"
    ".written{text-align:center;margin:0 1em 1em}\n"
    ".map{padding:0 .5em 2em;overflow-x:auto}\n"
    ".map svg{display:block;width:100%;height:auto;max-width:44rem;"
    "margin:0 auto}\n";

// A narrow window does not shrink the map below the width at which its
// smallest text is 12px; the map's box scrolls sideways instead.
std::string mapWidthRule() {
  constexpr int kReadable = 12;
  const int width =
      (kMapWidth * kReadable + kMapSmallestText - 1) / kMapSmallestText;
  return ".map svg{min-width:" + std::to_string(width) + "px}\n";
}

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

// A file name is UTF-8, as the page is. Its characters are kept, and any byte
// that starts no printable character becomes '?'.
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

// The colours a cell is drawn in. The PC shows a background of 8 to 15 as the
// colour 8 lower. A full block also gets its own colour as background, so no
// background seam shows between two rows of blocks.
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

// Only box lines, blocks and blanks; a screen reader skips such a run.
bool isFrame(const DisplayRow& row, int from, int to) {
  for (int column = from; column < to; ++column) {
    char32_t c = cp437Glyph(row.cells[column].character);
    if (c != ' ' && (c < 0x2500 || c > 0x259F)) return false;
  }
  return true;
}

// "2026-12-24T04:30:00Z" as "2026-12-24 04:30 UTC".
std::string readableTime(const std::string& iso) {
  if (iso.size() != 20 || iso[10] != 'T') return iso;
  return iso.substr(0, 10) + " " + iso.substr(11, 5) + " UTC";
}

std::string tableCell(const char* tag, const std::string& text,
                      const char* attributes = "") {
  return std::string("<") + tag + attributes + ">" + text + "</" + tag + ">";
}

void appendHeader(std::string& out, const char* caption, const char* place) {
  out += "<table>\n<caption>";
  out += caption;
  out += "</caption>\n<thead><tr>";
  out += tableCell("th", place, " scope=\"col\"");
  out += tableCell("th", "Postal code", " scope=\"col\"");
  out += tableCell("th", "Callers", " scope=\"col\"");
  out += "</tr></thead>\n<tbody>\n";
}

void appendRow(std::string& out, const std::string& name,
               const std::string& abbreviation, int count) {
  out += "<tr>";
  out += tableCell("th", name, " scope=\"row\"");
  out += tableCell("td", abbreviation);
  out += tableCell("td", std::to_string(count), " class=\"n\"");
  out += "</tr>\n";
}

void appendTotalRow(std::string& out, const char* name, int count) {
  out += "<tr>";
  out += tableCell("th", name, " scope=\"row\"");
  out += tableCell("td", std::to_string(count), " class=\"n\"");
  out += "</tr>\n";
}

// One country's table: a row for each of its places, named by its region. A
// row read from a bulletin always knows its region.
void appendPlaceTable(std::string& out, const char* caption, const char* place,
                      const std::vector<CountRow>& rows,
                      std::string (*name)(int),
                      std::string (*abbreviation)(int)) {
  appendHeader(out, caption, place);
  for (const CountRow& row : rows) {
    appendRow(out, name(row.region), abbreviation(row.region), row.count);
  }
  out += "</tbody>\n</table>\n";
}

// The counts in words: the states and DC, the provinces' rows, the totals.
void appendCountTables(std::string& out, const BulletinCounts& counts) {
  out += "<div class=\"counts\" id=\"counts\">\n";
  appendPlaceTable(out, "United States", "State", counts.states, stateName,
                   stateAbbreviation);
  appendPlaceTable(out, "Canada", "Province", counts.provinces, provinceRowName,
                   provinceRowAbbreviation);
  out += "<table>\n<caption>Totals</caption>\n<thead><tr>";
  out += tableCell("th", "Where", " scope=\"col\"");
  out += tableCell("th", "Callers", " scope=\"col\"");
  out += "</tr></thead>\n<tbody>\n";
  appendTotalRow(out, "United States", counts.unitedStates);
  appendTotalRow(out, "Canada", counts.canada);
  appendTotalRow(out, "Other Countries", counts.otherCountries);
  appendTotalRow(out, "Total", counts.total);
  out += "</tbody>\n</table>\n</div>\n";
}

class HtmlRenderer : public Renderer {
 public:
  HtmlRenderer(std::string& out, std::string_view title,
               const PageExtras& extras, ScreenSize size)
      : Renderer(out), title_(title), extras_(extras), size_(size) {}

  void begin() override {
    out_ += kHead;
    out_ += "<title>";
    appendTitle(out_, heading());
    out_ += "</title>\n<style>\n";
    out_ += kStyle;
    out_ += mapWidthRule();
    for (int colour = 0; colour < 16; ++colour) {
      appendColourRule(out_, "color", colour);
    }
    for (int colour = 0; colour < 16; ++colour) {
      appendColourRule(out_, "background", colour);
    }
    out_ += "</style>\n</head>\n<body>\n<main>\n<h1 class=\"unseen\">";
    appendTitle(out_, heading());
    out_ += "</h1>\n<div class=\"screen";
    if (extras_.counts != nullptr) out_ += " cued";
    out_ += "\">\n<pre";
    appendGridAttributes();
    // The HTML parser drops a line end right after <pre>: this one, not a
    // row's.
    out_ += ">\n";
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

  void end() override {
    out_ += "</pre>\n</div>\n";
    if (extras_.counts != nullptr) {
      out_ +=
          "<p class=\"below\"><a href=\"#counts\">Counts as tables and a map "
          "below</a></p>\n";
      appendCountTables(out_, *extras_.counts);
      if (!extras_.written.empty()) {
        out_ += "<p class=\"written\">Written ";
        appendTitle(out_, readableTime(extras_.written));
        out_ += ".</p>\n";
      }
      // The box is in the keyboard's reach, since it may scroll.
      out_ += "<div class=\"map\" tabindex=\"0\">\n" +
              callerMapElement(*extras_.counts) + "</div>\n";
    }
    out_ += extras_.trend;
    out_ += "</main>\n</body>\n</html>\n";
  }

 private:
  // The page's title and heading: the one asked for, or else the file's name.
  const std::string& heading() const {
    return extras_.title.empty() ? title_ : extras_.title;
  }

  // To a screen reader, a bulletin's art is one picture, and the table below
  // gives it in words. Any other file's text is read as it is.
  void appendGridAttributes() {
    if (extras_.counts != nullptr) {
      out_ += " role=\"img\" aria-label=\"The bulletin ";
      appendTitle(out_, title_);
      out_ += " as the board's callers see it";
      if (!extras_.written.empty()) {
        out_ += ", written ";
        appendTitle(out_, readableTime(extras_.written));
      }
      out_ += "\"";
    }
    if (size_.rows > 0 && size_.columns > 0) {
      out_ += " style=\"--rows:" + std::to_string(size_.rows) +
              ";--columns:" + std::to_string(size_.columns) + "\"";
    }
  }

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
  PageExtras extras_;
  ScreenSize size_;
};

}  // namespace

std::unique_ptr<Renderer> makeHtmlRenderer(std::string& out,
                                           std::string_view title,
                                           const PageExtras& extras,
                                           ScreenSize size) {
  return std::make_unique<HtmlRenderer>(out, title, extras, size);
}
