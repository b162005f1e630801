#include "bulletin/compose.h"

#include <string_view>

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
constexpr char kVertical = '\xB3';

// The contact telephone number shown in the footer.
constexpr char kContactTelephone[] = "(555) 555-0199";

constexpr int kSmallBoxWidth = 10;
constexpr int kWideBoxWidth = 28;

void endLine(std::string& out) { out += "\r\n"; }

void repeat(char byte, int count, std::string& out) { out.append(count, byte); }

void leftEdge(std::string& out) {
  out += "@X0F";
  out += kFullBlock;
  out += "@X07";
  out += kFullBlock;
  out += "@X11";
  out += kFullBlock;
}

void rightEdge(std::string& out) {
  out += "@X11";
  out += kFullBlock;
  out += "@X07";
  out += kFullBlock;
  out += "@X08";
  out += kFullBlock;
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
  out += "@X19";
  repeat(kHorizontal, width, out);
  out += kBottomRight;
}

void cell(std::string_view text, std::string_view count, std::string& out) {
  out += "@X10";
  out += kVertical;
  out += "@X1B";
  out += text;
  out += "@X1E";
  out += count;
  out += "@X19";
  out += kVertical;
}

// What column 4 of a grid row holds.
enum class Piece {
  kProvince,
  kNovaScotia,
  kPrinceEdwardIsland,
  kBoxBottom,
  kBoxTop,
  kUnitedStates,
  kCanada,
  kOtherCountries,
  kRule,
  kTotal,
};

struct GridRow {
  int states[3];  // state region numbers of columns 1 to 3
  Piece piece;
  int province;  // for Piece::kProvince
};

constexpr int kNovaScotia = 6;
constexpr int kPrinceEdwardIsland = 10;

// The four boxes row by row, lines 4 to 20: DC sits below DE, and the
// provinces follow the board's own order, not their region numbers.
constexpr GridRow kGrid[] = {
    {{1, 17, 34}, Piece::kProvince, 2},
    {{2, 18, 35}, Piece::kProvince, 1},
    {{3, 19, 36}, Piece::kProvince, 9},
    {{4, 20, 37}, Piece::kProvince, 3},
    {{5, 21, 38}, Piece::kProvince, 7},
    {{6, 22, 39}, Piece::kProvince, 8},
    {{7, 23, 40}, Piece::kProvince, 5},
    {{8, 24, 41}, Piece::kProvince, 4},
    {{51, 25, 42}, Piece::kNovaScotia, 0},
    {{9, 26, 43}, Piece::kPrinceEdwardIsland, 0},
    {{10, 27, 44}, Piece::kBoxBottom, 0},
    {{11, 28, 45}, Piece::kBoxTop, 0},
    {{12, 29, 46}, Piece::kUnitedStates, 0},
    {{13, 30, 47}, Piece::kCanada, 0},
    {{14, 31, 48}, Piece::kOtherCountries, 0},
    {{15, 32, 49}, Piece::kRule, 0},
    {{16, 33, 50}, Piece::kTotal, 0},
};

// Nova Scotia shares its count with Prince Edward Island on the row below,
// which has no area code of its own.
void novaScotiaPiece(const RegionLabels& labels, const Figures& figures,
                     std::string& out) {
  std::string text = labels.province(kNovaScotia);
  text.erase(text.find_last_not_of(' ') + 1);
  text += '/';
  text.resize(kProvinceLabelWidth, ' ');
  cell(text, figures.province(kNovaScotia), out);
}

void princeEdwardIslandPiece(const RegionLabels& labels, std::string& out) {
  out += "@X10";
  out += kVertical;
  out += "@X1B";
  out += labels.province(kPrinceEdwardIsland);
  out += "      ";
  out += "@X19";
  out += kVertical;
}

void rulePiece(std::string& out) {
  out += "@X10";
  out += kVertical;
  out += "@X1F";
  out += ' ';
  repeat(kHorizontal, kWideBoxWidth - 2, out);
  out += ' ';
  out += "@X19";
  out += kVertical;
}

void totalPiece(float recordCount, std::string& out) {
  cell(" Total                ", makeGrandTotalField(recordCount) + ' ', out);
}

void columnFour(const GridRow& row, const RegionLabels& labels,
                const Figures& figures, float recordCount, std::string& out) {
  switch (row.piece) {
    case Piece::kProvince:
      cell(labels.province(row.province), figures.province(row.province), out);
      break;
    case Piece::kNovaScotia:
      novaScotiaPiece(labels, figures, out);
      break;
    case Piece::kPrinceEdwardIsland:
      princeEdwardIslandPiece(labels, out);
      break;
    case Piece::kBoxBottom:
      bottom(kWideBoxWidth, out);
      break;
    case Piece::kBoxTop:
      top(kWideBoxWidth, out);
      break;
    case Piece::kUnitedStates:
      cell(" United States        ", figures.unitedStatesField, out);
      break;
    case Piece::kCanada:
      cell(" Canada               ", figures.canadaField, out);
      break;
    case Piece::kOtherCountries:
      cell(" Other Countries      ", figures.otherCountriesField, out);
      break;
    case Piece::kRule:
      rulePiece(out);
      break;
    case Piece::kTotal:
      totalPiece(recordCount, out);
      break;
  }
}

void titleBar(std::string& out) {
  out += "@X0F";
  out += kFullBlock;
  out += "@X7F";
  repeat(kUpperHalf, 26, out);
  out += "@X71";
  out += " Callers By State ";
  out += "@X7F";
  repeat(kUpperHalf, 26, out);
  out += "@X08";
  out += kFullBlock;
}

void footerBar(std::string& out) {
  out += "@X0F";
  out += kFullBlock;
  out += "@X78";
  repeat(kLowerHalf, 12, out);
  out += "@X70";
  out += " Vormak v1.5 * Brambleworthy * ";
  out += kContactTelephone;
  out += ' ';
  out += "@X78";
  repeat(kLowerHalf, 12, out);
  out += "@X08";
  out += kFullBlock;
}

void boxEdges(void (*edge)(int, std::string&), std::string& out) {
  leftEdge(out);
  edge(kSmallBoxWidth, out);
  edge(kSmallBoxWidth, out);
  edge(kSmallBoxWidth, out);
  edge(kWideBoxWidth, out);
  rightEdge(out);
}

}  // namespace

void composeBulletin(const RegionLabels& labels, const Figures& figures,
                     float recordCount, std::string& out) {
  out += "@X0F@MOREOFF@@BREAKON@@CLS@";
  endLine(out);
  titleBar(out);
  endLine(out);
  boxEdges(top, out);
  endLine(out);
  for (const GridRow& row : kGrid) {
    leftEdge(out);
    for (int state : row.states) {
      cell(labels.state(state), figures.state(state), out);
    }
    columnFour(row, labels, figures, recordCount, out);
    rightEdge(out);
    endLine(out);
  }
  boxEdges(bottom, out);
  endLine(out);
  footerBar(out);
  endLine(out);
}
