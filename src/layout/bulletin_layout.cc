/*
 * Appends the bulletin's frame, cells and bars to the caller's string, while the label helpers
 * return padded text for the cells. A colour code adds bytes but no screen column, and its colour
 * holds until the next code, so the order of appends matters.
 */
#include "layout/bulletin_layout.h"

namespace layout {

namespace {

// Code page 437 bytes of the frame.
constexpr char kFullBlock = '\xDB';
constexpr char kUpperHalf = '\xDF';
constexpr char kLowerHalf = '\xDC';
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr char kHorizontal = '\xC4';

void repeat(char byte, int count, std::string& out) {
  // A negative count would turn into a huge length in the cast.
  out.append(static_cast<std::size_t>(count), byte);
}

// A colour code, then one block.
void block(std::string_view colour, std::string& out) {
  out += colour;
  out += kFullBlock;
}

}  // namespace

void leftEdge(std::string& out) {
  block("@X0F", out);
  block("@X07", out);
  block("@X11", out);
}

void rightEdge(std::string& out) {
  block("@X11", out);
  block("@X07", out);
  block("@X08", out);
}

void top(int width, std::string& out) {
  out += "@X10";
  out += kTopLeft;
  repeat(kHorizontal, width, out);
  out += "@X19";
  out += kTopRight;
}

void bottom(int width, std::string& out) {
  out += "@X10";
  out += kBottomLeft;
  // Set before the line, not after it as in `top`, so the lower and right sides share one colour.
  out += "@X19";
  repeat(kHorizontal, width, out);
  out += kBottomRight;
}

void boxEdges(void (*edge)(int, std::string&), std::string& out) {
  // With corners, 3 + 3 * 12 + 30 + 3 = 72 columns, the title bar's width too.
  leftEdge(out);
  edge(kSmallBoxWidth, out);
  edge(kSmallBoxWidth, out);
  edge(kSmallBoxWidth, out);
  edge(kWideBoxWidth, out);
  rightEdge(out);
}

void cell(std::string_view text, std::string_view count, std::string& out) {
  out += kCellStart;
  out += text;
  out += kCountColour;
  out += count;
  out += kCellEnd;
}

void labelOnlyCell(std::string_view text, std::string& out) {
  out += kCellStart;
  out += text;
  out += kNoCount;
  out += kCellEnd;
}

std::string stateLabel(std::string_view abbreviation) {
  std::string label = " ";
  label += abbreviation;
  label += ' ';
  return label;
}

std::string provinceLabel(std::string_view name) {
  std::string label = " ";
  label += name;
  // Also cuts a name longer than 21 characters.
  label.resize(kProvinceLabelWidth, ' ');
  return label;
}

std::string firstOfTwoLabel(std::string_view label) {
  // An all-blank label gives npos, and npos + 1 wraps to 0, so no name is kept.
  std::string text(label.substr(0, label.find_last_not_of(' ') + 1));
  text += '/';
  // " Nova Scotia/" is 13 characters, so 9 blanks restore 22. A label without a trailing blank
  // loses its slash here.
  text.resize(label.size(), ' ');
  return text;
}

void rule(std::string& out) {
  out += "@X10\xB3@X1F ";
  repeat(kHorizontal, kWideBoxWidth - 2, out);
  out += ' ';
  out += kCellEnd;
}

void titleBar(std::string& out) {
  block("@X0F", out);
  out += "@X7F";
  repeat(kUpperHalf, 26, out);
  out += "@X71 Callers By State @X7F";
  repeat(kUpperHalf, 26, out);
  block("@X08", out);
}

void footerStart(std::string& out) {
  block("@X0F", out);
  out += "@X78";
  repeat(kLowerHalf, 12, out);
  // Start and end take 44 and 14 columns, so a 14-character telephone fills 72.
  out += "@X70 Vormak v1.5 * Brambleworthy * ";
}

void footerEnd(std::string& out) {
  out += " @X78";
  repeat(kLowerHalf, 12, out);
  block("@X08", out);
}

}  // namespace layout
