/*
 * Builds the bulletin from top to bottom by appending to one string: board codes, title bar, box
 * tops, the rows of layout::kGrid, box bottoms and footer. In a grid row the state cells come
 * first, then columnFour adds the piece that the row names. Nothing clears the string, so bytes
 * already in it stay in front.
 */
#include "bulletin/compose.h"

#include <string_view>

#include "layout/bulletin_layout.h"

namespace {

using layout::cell;
using layout::Piece;

// The contact telephone number shown in the footer.
constexpr char kContactTelephone[] = "(555) 555-0199";
// sizeof counts the closing null, hence the minus one: 15 bytes hold 14 characters. A number of
// another length fails to build instead of changing the footer's width.
static_assert(sizeof kContactTelephone - 1 == layout::kTelephoneForm.size());

void endBulletinLine(std::string& out) { out += "\r\n"; }

// "Nova Scotia/" in the width of a label, with the count for both rows.
void novaScotiaPiece(const RegionLabels& labels, const Figures& figures,
                     std::string& out) {
  cell(layout::firstOfTwoLabel(labels.province(layout::kNovaScotia)),
       figures.province(layout::kNovaScotia), out);
}

void totalPiece(float recordCount, std::string& out) {
  cell(layout::kTotalText, makeGrandTotalField(recordCount) + ' ', out);
}

void columnFour(const layout::GridRow& row, const RegionLabels& labels,
                const Figures& figures, float recordCount, std::string& out) {
  // There is no default, so a Piece value without a case here would append nothing and leave its
  // row short.
  switch (row.piece) {
    case Piece::kProvince:
      cell(labels.province(row.province), figures.province(row.province), out);
      break;
    case Piece::kNovaScotia:
      novaScotiaPiece(labels, figures, out);
      break;
    case Piece::kPrinceEdwardIsland:
      // The count for this province is in the figure novaScotiaPiece writes, so the row has a
      // label alone.
      layout::labelOnlyCell(labels.province(layout::kPrinceEdwardIsland), out);
      break;
    case Piece::kBoxBottom:
      layout::bottom(layout::kWideBoxWidth, out);
      break;
    case Piece::kBoxTop:
      layout::top(layout::kWideBoxWidth, out);
      break;
    case Piece::kUnitedStates:
      cell(layout::kUnitedStatesText, figures.unitedStatesField, out);
      break;
    case Piece::kCanada:
      cell(layout::kCanadaText, figures.canadaField, out);
      break;
    case Piece::kOtherCountries:
      cell(layout::kOtherCountriesText, figures.otherCountriesField, out);
      break;
    case Piece::kRule:
      layout::rule(out);
      break;
    case Piece::kTotal:
      totalPiece(recordCount, out);
      break;
  }
}

}  // namespace

void composeBulletin(const RegionLabels& labels, const Figures& figures,
                     float recordCount, std::string& out) {
  out += layout::kBoardCodes;
  endBulletinLine(out);
  layout::titleBar(out);
  endBulletinLine(out);
  layout::boxEdges(layout::top, out);
  endBulletinLine(out);
  // Five line ends are written outside this loop, so a bulletin of 22 lines takes 17 rows in
  // kGrid.
  for (const layout::GridRow& row : layout::kGrid) {
    layout::leftEdge(out);
    for (int state : row.states) {
      cell(labels.state(state), figures.state(state), out);
    }
    columnFour(row, labels, figures, recordCount, out);
    layout::rightEdge(out);
    endBulletinLine(out);
  }
  layout::boxEdges(layout::bottom, out);
  endBulletinLine(out);
  layout::footerStart(out);
  out += kContactTelephone;
  layout::footerEnd(out);
  endBulletinLine(out);
}
