#include "display/renderers.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

std::string render(ViewMode mode, const std::string& bytes,
                   std::string_view title = "T") {
  std::string out;
  std::unique_ptr<Renderer> renderer = makeRenderer(mode, out, title);
  DisplayParser parser(*renderer);
  renderer->begin();
  parser.feed(bytes);
  parser.finish();
  renderer->end();
  return out;
}

// Every byte, control bytes and would-be escape sequences among them.
std::string hostileBytes() {
  std::string bytes =
      "\x1b[2J\x1b]0;owned\x07\x1b[31m\x9b"
      "31m\x1bP+q\x1b\\";
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  bytes +=
      "@X1@XZZ@X\x1b"
      "1@<script>alert(1)</script>@\r\n";
  bytes += std::string(300, '\x1b') + "\r\n@X4";
  return bytes;
}

// The code points of UTF-8 text; fails the test on a malformed sequence.
std::u32string decodeUtf8(const std::string& text) {
  std::u32string result;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    EXPECT_TRUE(lead < 0x80 || lead >= 0xC2) << "at " << i;
    EXPECT_LE(i + length, text.size());
    for (int k = 1; k < length && i + k < text.size(); ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      EXPECT_EQ(next & 0xC0, 0x80) << "at " << i + k;
      c = (c << 6) | (next & 0x3F);
    }
    result += c;
    i += length;
  }
  return result;
}

// No code point a terminal acts on, other than the line end.
void expectInert(const std::string& text) {
  for (char32_t c : decodeUtf8(text)) {
    bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
    EXPECT_TRUE(!control || c == '\n') << "U+" << std::hex << int(c);
  }
}

TEST(AnsiRendererTest, SetsColoursWhereTheyChangeAndResetsEveryRow) {
  EXPECT_EQ(render(ViewMode::kTerminal, "@X0Fab@X1Ec\r\n\r\nd"),
            "\x1b[97;40mab\x1b[93;44mc\x1b[0m\n"
            "\n"
            "\x1b[93;44md\x1b[0m\n");
}

TEST(AnsiRendererTest, ShowsCodePage437AsUtf8) {
  EXPECT_EQ(render(ViewMode::kTerminal, "\xDB\xC4\xB3\x1b"),
            "\x1b[37;40m\u2588\u2500\u2502\u2190\x1b[0m\n");
}

TEST(AnsiRendererTest, HostileBytesReachTheTerminalOnlyAsGlyphs) {
  std::string out = render(ViewMode::kTerminal, hostileBytes());
  // Take out the renderer's own sequences: then nothing may be left.
  std::string rest = std::regex_replace(
      out, std::regex("\x1b\\[(0|(3[0-7]|9[0-7]);4[0-7])m"), "");
  expectInert(rest);
  EXPECT_NE(rest.find("\u2190[2J"), std::string::npos);
  EXPECT_NE(rest.find("<script>"), std::string::npos);
}

TEST(TextRendererTest, PlainGlyphsWithoutColour) {
  std::string out = render(ViewMode::kText, "@X1E\xDA\xC4\xBF x\r\n\r\n@X7Fy");
  EXPECT_EQ(out, "\u250C\u2500\u2510 x\n\ny\n");
  std::string hostile = render(ViewMode::kText, hostileBytes());
  expectInert(hostile);
  EXPECT_NE(hostile.find("\u2190]0;owned\u2022"), std::string::npos);
}

// The renderer's own tags: any other "<" would have come from the file.
const std::regex kOwnTag(
    "<(!DOCTYPE html|/?html( lang=\"en\")?|/?head|meta [^<>]*|/?title|/?style|"
    "/?body|/?pre|span class=\"c[0-9]+ b[0-9]+\"( aria-hidden=\"true\")?|"
    "/span)>");

TEST(HtmlRendererTest, EscapesEverythingFromTheFile) {
  std::string page = render(ViewMode::kHtml, hostileBytes(), "<b>\x1b&.BBS");
  EXPECT_NE(page.find("<title>&lt;b&gt;?&amp;.BBS</title>"), std::string::npos);
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"),
            std::string::npos);
  std::string untagged = std::regex_replace(page, kOwnTag, "");
  EXPECT_EQ(untagged.find('<'), std::string::npos);
  EXPECT_EQ(untagged.find('>'), std::string::npos);
  expectInert(page);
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
  // Frame runs are hidden from screen readers, text is not; a full block
  // is drawn on its own colour, a background of 8 to 15 as the one 8 lower.
  EXPECT_NE(page.find("<span class=\"c0 b1\" aria-hidden=\"true\">"
                      "\u250C\u2500</span><span class=\"c11 b1\">ab</span>"
                      "<span class=\"c14 b14\" aria-hidden=\"true\">\u2588"
                      "</span>\n</pre>"),
            std::string::npos);
  page = render(ViewMode::kHtml, "@X9Ex");
  EXPECT_NE(page.find("<span class=\"c14 b1\">x</span>"), std::string::npos);
}

}  // namespace
