#include "display/renderers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "tests/support/golden_bulletin.h"
#include "tests/support/terminal_safety.h"

namespace {

// The order matters: begin before the first row, finish to hand over a last row that has no line
// end, and end after that. The renderer keeps a reference to `out`, so the string is declared
// first and outlives it. The screen size stays at its default, unknown.
std::string render(ViewMode mode, const std::string& bytes,
                   std::string_view title = "T",
                   const PageExtras& extras = {}) {
  std::string out;
  std::unique_ptr<Renderer> renderer = makeRenderer(mode, out, title, extras);
  DisplayParser parser(*renderer);
  renderer->begin();
  parser.feed(bytes);
  parser.finish();
  renderer->end();
  return out;
}

// Every byte, including control bytes and would-be escape sequences.
std::string hostileBytes() {
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, \x9b
  // and the 3 and 1 after it would be one number too big for a char.
  std::string bytes =
      "\x1b[2J\x1b]0;owned\x07\x1b[31m\x9b"
      "31m\x1bP+q\x1b\\";
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  bytes +=
      "@X1@XZZ@X\x1b"
      "1@<script>alert(1)</script>@\r\n";
  // A long run of escapes, and then a colour code with one digit missing, so that the input ends
  // inside a code.
  bytes += std::string(300, '\x1b') + "\r\n@X4";
  return bytes;
}

TEST(AnsiRendererTest, SetsColoursWhereTheyChangeAndResetsEveryRow) {
  // A colour code is background then foreground in hex: 1E is background 1 and foreground 14, sent
  // as 44 and 93. The empty row needs no sequence, and since a coloured row ends in a reset, the
  // third row has to set the same colour again.
  EXPECT_EQ(render(ViewMode::kTerminal, "@X0Fab@X1Ec\r\n\r\nd"),
            "\x1b[97;40mab\x1b[93;44mc\x1b[0m\n"
            "\n"
            "\x1b[93;44md\x1b[0m\n");
}

TEST(AnsiRendererTest, ShowsCodePage437AsUtf8) {
  // With no colour code the text is 37 on 40, and the escape byte comes out as the left arrow that
  // code page 437 draws for it.
  EXPECT_EQ(render(ViewMode::kTerminal, "\xDB\xC4\xB3\x1b"),
            "\x1b[37;40m\u2588\u2500\u2502\u2190\x1b[0m\n");
}

TEST(AnsiRendererTest, HostileBytesReachTheTerminalOnlyAsGlyphs) {
  std::string out = render(ViewMode::kTerminal, hostileBytes());
  // Remove the renderer's own sequences; nothing may be left.
  std::string rest = withoutViewerSgr(out);
  EXPECT_EQ(firstTerminalControl(rest), "");
  EXPECT_NE(rest.find("\u2190[2J"), std::string::npos);
  EXPECT_NE(rest.find("<script>"), std::string::npos);
}

TEST(TextRendererTest, PlainGlyphsWithoutColour) {
  std::string out = render(ViewMode::kText, "@X1E\xDA\xC4\xBF x\r\n\r\n@X7Fy");
  EXPECT_EQ(out, "\u250C\u2500\u2510 x\n\ny\n");
  std::string hostile = render(ViewMode::kText, hostileBytes());
  EXPECT_EQ(firstTerminalControl(hostile), "");
  EXPECT_NE(hostile.find("\u2190]0;owned\u2022"), std::string::npos);
}

bool isOwnSpan(const std::string& tag) {
  std::size_t c = 0, b = 0;
  if (std::sscanf(tag.c_str(), "span class=\"c%zu b%zu\"", &c, &b) != 2) {
    return false;
  }
  // sscanf reports two numbers even if the text after the second differs, and it takes forms such
  // as c07. Building the tag again from the numbers and comparing the whole string refuses both.
  std::string plain =
      "span class=\"c" + std::to_string(c) + " b" + std::to_string(b) + "\"";
  return c < 16 && b < 16 &&
         (tag == plain || tag == plain + " aria-hidden=\"true\"");
}

// The first tag the renderer does not write itself, or a stray ">". Either
// would have come from the file.
std::string firstForeignTag(const std::string& page) {
  static const std::set<std::string> kOwn = {"!DOCTYPE html",
                                             "html lang=\"en\"",
                                             "/html",
                                             "head",
                                             "/head",
                                             "title",
                                             "/title",
                                             "style",
                                             "/style",
                                             "body",
                                             "/body",
                                             "div class=\"screen\"",
                                             "/div",
                                             "pre",
                                             "/pre",
                                             "/span",
                                             "main",
                                             "/main",
                                             "h1 class=\"unseen\"",
                                             "/h1"};
  for (std::size_t at = 0; at < page.size();) {
    std::size_t open = page.find('<', at);
    std::size_t stray = page.find('>', at);
    // With no "<" left, `open` is npos, the largest value, so a remaining ">" still counts as
    // stray; with neither left the test is false and the loop ends below.
    if (stray < open) return ">";
    if (open == std::string::npos) break;
    std::size_t close = page.find('>', open);
    if (close == std::string::npos) return "<";
    std::string tag = page.substr(open + 1, close - open - 1);
    // Meta tags pass by their first five characters, but only ahead of the body, where the file's
    // rows have not begun.
    bool own = kOwn.count(tag) > 0 || isOwnSpan(tag) ||
               (tag.compare(0, 5, "meta ") == 0 && open < page.find("<body>"));
    if (!own) return tag;
    at = close + 1;
  }
  return "";
}

TEST(HtmlRendererTest, EscapesEverythingFromTheFile) {
  std::string page = render(ViewMode::kHtml, hostileBytes(), "<b>\x1b&.BBS");
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"),
            std::string::npos);
  EXPECT_EQ(firstForeignTag(page), "");
  EXPECT_EQ(firstTerminalControl(page), "");
}

// The title is the file's name as UTF-8, as the page itself is.
TEST(HtmlRendererTest, TitleIsTheNameAsUtf8) {
  // Each byte that is refused becomes one question mark, so the three bytes of the override give
  // three. In the Latin-1 name, \xc9 would need a continuation byte next, and the letter t is not
  // one.
  const struct {
    const char* what;
    std::string name;
    std::string title;
  } kCases[] = {
      {"markup and a control", "<b>\x1b&.BBS", "&lt;b&gt;?&amp;.BBS"},
      {"UTF-8 stands, not read as Latin-1", "\xc3\x89tats \xe2\x82\xac.BBS",
       "\xc3\x89tats \xe2\x82\xac.BBS"},
      {"Latin-1 bytes start no character", "\xc9tats.BBS", "?tats.BBS"},
      {"a right-to-left override", "STATES\xe2\x80\xaeSBB.exe",
       "STATES???SBB.exe"},
  };
  for (const auto& c : kCases) {
    const std::string page = render(ViewMode::kHtml, "x", c.name);
    EXPECT_NE(page.find("<title>" + c.title + "</title>"), std::string::npos)
        << c.what;
  }
}

// A title asked for names the page and its heading, escaped; the bulletin's
// picture is still labelled with the file's name.
TEST(HtmlRendererTest, ATitleAskedForNamesThePage) {
  BulletinCounts counts;
  LayoutMismatch mismatch;
  ASSERT_TRUE(readBulletinCounts(golden_bulletin::bytes(), &counts, &mismatch));
  PageExtras extras;
  extras.counts = &counts;
  extras.title = "Caf\xc3\xa9 <B&B> \"BBS\"";
  const std::string page =
      render(ViewMode::kHtml, golden_bulletin::bytes(), "STATES.BBS", extras);
  const std::string escaped = "Caf\xc3\xa9 &lt;B&amp;B&gt; &quot;BBS&quot;";
  EXPECT_NE(page.find("<title>" + escaped + "</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1 class=\"unseen\">" + escaped + "</h1>"),
            std::string::npos);
  EXPECT_NE(page.find("aria-label=\"The bulletin STATES.BBS as"),
            std::string::npos);
  EXPECT_EQ(page.find("<B&B>"), std::string::npos);
}

TEST(HtmlRendererTest, SelfContainedPage) {
  std::string page = render(ViewMode::kHtml, "@X1Ehello");
  for (const char* reference :
       {"<script", "src=", "href=", "url(", "@import"}) {
    EXPECT_EQ(page.find(reference), std::string::npos) << reference;
  }
  EXPECT_NE(page.find(".c14{color:#ffff55}"), std::string::npos);
  EXPECT_NE(page.find(".b1{background:#0000aa}"), std::string::npos);
  EXPECT_NE(page.find("<span class=\"c14 b1\">hello</span>\n</pre>"),
            std::string::npos);
}

TEST(HtmlRendererTest, RowsAndRuns) {
  std::string page =
      render(ViewMode::kHtml, "\r\n@X10\xDA\xC4@X1Bab@X9E\xDB\r\n");
  // A first empty row survives the line end the parser drops after <pre>.
  EXPECT_NE(page.find("<pre>\n\n<span"), std::string::npos);
  // Frame runs are hidden from screen readers and text is not. A full block is
  // drawn on its own colour, and a background of 8 to 15 as the colour 8 lower.
  EXPECT_NE(page.find("<span class=\"c0 b1\" aria-hidden=\"true\">"
                      "\u250C\u2500</span><span class=\"c11 b1\">ab</span>"
                      "<span class=\"c14 b14\" aria-hidden=\"true\">\u2588"
                      "</span>\n</pre>"),
            std::string::npos);
  // Background 9 comes out as 9 - 8 = 1, while the full block above kept 14 for both classes.
  page = render(ViewMode::kHtml, "@X9Ex");
  EXPECT_NE(page.find("<span class=\"c14 b1\">x</span>"), std::string::npos);
}

// The rows of a page's tables, one line each.
std::multiset<std::string> tableRows(const std::string& page) {
  std::multiset<std::string> rows;
  for (std::size_t at = page.find("<tr><th scope=\"row\">");
       at != std::string::npos;
       at = page.find("<tr><th scope=\"row\">", at + 1)) {
    rows.insert(page.substr(at, page.find('\n', at) - at));
  }
  return rows;
}

// A table row is named by the region its row carries, wherever the row stands:
// rows in another order give the same names, each with its own count.
TEST(HtmlRendererTest, ATableRowIsNamedByItsRegion) {
  BulletinCounts counts;
  LayoutMismatch mismatch;
  ASSERT_TRUE(readBulletinCounts(golden_bulletin::bytes(), &counts, &mismatch));
  BulletinCounts reordered = counts;
  std::reverse(reordered.states.begin(), reordered.states.end());
  std::reverse(reordered.provinces.begin(), reordered.provinces.end());
  const auto page = [](const BulletinCounts& shown) {
    PageExtras extras;
    extras.counts = &shown;
    return render(ViewMode::kHtml, golden_bulletin::bytes(), "S.BBS", extras);
  };
  const std::multiset<std::string> rows = tableRows(page(counts));
  EXPECT_EQ(rows.size(), 51u + 9u + 4u);
  EXPECT_EQ(tableRows(page(reordered)), rows);
}

// A bulletin's page: the art is one labelled picture, the counts are a table by
// full name, and the map follows. Any other file's text is read as it is, with
// no table.
TEST(HtmlRendererTest, ABulletinsPageSaysItsCountsInWords) {
  BulletinCounts counts;
  LayoutMismatch mismatch;
  ASSERT_TRUE(readBulletinCounts(golden_bulletin::bytes(), &counts, &mismatch));
  PageExtras extras;
  extras.counts = &counts;
  extras.written = "2026-12-24T04:30:00Z";
  const std::string page =
      render(ViewMode::kHtml, golden_bulletin::bytes(), "S&.BBS", extras);
  EXPECT_NE(page.find("<pre role=\"img\" aria-label=\"The bulletin S&amp;.BBS "
                      "as the board's callers see it, written 2026-12-24 "
                      "04:30 UTC\">"),
            std::string::npos);
  for (const char* row :
       {"<tr><th scope=\"row\">New York</th><td>NY</td><td class=\"n\">412"
        "</td></tr>",
        "<tr><th scope=\"row\">District of Columbia</th><td>DC</td>"
        "<td class=\"n\">12</td></tr>",
        "<tr><th scope=\"row\">Nova Scotia and Prince Edward Island</th>"
        "<td>NS/PE</td><td class=\"n\">50</td></tr>",
        "<tr><th scope=\"row\">Other Countries</th><td class=\"n\">3</td></tr>",
        "<tr><th scope=\"row\">Total</th><td class=\"n\">1000</td></tr>"}) {
    EXPECT_NE(page.find(row), std::string::npos) << row;
  }
  const std::size_t grid = page.find("</pre>");
  const std::size_t table = page.find("<table>");
  const std::size_t map = page.find("<svg ");
  EXPECT_LT(grid, table);
  EXPECT_LT(table, map);
  EXPECT_LT(map, page.find("</main>"));
  // One heading of the first level, and the map's own title.
  EXPECT_EQ(page.find("<h1"), page.rfind("<h1"));
  EXPECT_NE(page.find("<title id=\"caller-map-title\">Map of callers"),
            std::string::npos);
  // Right under the grid, a line points to the tables and the map, and the
  // grid leaves room for it. The map's box, which may scroll, takes the
  // keyboard.
  const std::size_t cue = page.find(
      "<p class=\"below\"><a href=\"#counts\">Counts as tables and a map "
      "below</a></p>\n");
  const std::string gridEnd = "</pre>\n</div>\n", cueEnd = "</p>\n";
  EXPECT_EQ(cue, page.find(gridEnd) + gridEnd.size());
  EXPECT_EQ(page.find("<div class=\"counts\" id=\"counts\">"),
            page.find(cueEnd, cue) + cueEnd.size());
  EXPECT_NE(page.find("<div class=\"screen cued\">"), std::string::npos);
  EXPECT_NE(page.find("<div class=\"map\" tabindex=\"0\">\n<svg "),
            std::string::npos);

  const std::string plain = render(ViewMode::kHtml, golden_bulletin::bytes());
  EXPECT_EQ(plain.find("role=\"img\""), std::string::npos);
  EXPECT_EQ(plain.find("<table>"), std::string::npos);
  EXPECT_EQ(plain.find("<svg"), std::string::npos);
  EXPECT_EQ(plain.find("href="), std::string::npos);
  EXPECT_EQ(plain.find(" cued"), std::string::npos);
  EXPECT_NE(plain.find("<main>"), std::string::npos);
}

}  // namespace
