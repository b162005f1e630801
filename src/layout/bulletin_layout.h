// The bulletin's layout as data: the code page 437 bytes of its frame, the
// pieces its lines are made of, and what each row of its grid holds. The
// bulletin's writer builds its lines from these pieces, and bbsview reads a
// bulletin back by the same ones.
#ifndef ORVALMERE_LAYOUT_BULLETIN_LAYOUT_H_
#define ORVALMERE_LAYOUT_BULLETIN_LAYOUT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace layout {

constexpr int kLines = 22;
constexpr int kFirstGridLine = 4;
constexpr int kGridRows = 17;
constexpr int kSmallBoxWidth = 10;
constexpr int kWideBoxWidth = 28;

// Line 1: a colour, then the board's macros; it shows nothing.
constexpr std::string_view kBoardCodes = "@X0F@MOREOFF@@BREAKON@@CLS@";

// A box row: the left side in the label's colour, the count's colour after the
// label, and the right side after the count.
constexpr std::string_view kCellStart = "@X10\xB3@X1B";
constexpr std::string_view kCountColour = "@X1E";
constexpr std::string_view kCellEnd = "@X19\xB3";
// A count column with no count in it, as wide as a count field.
constexpr std::string_view kNoCount = "      ";

// The texts of the totals box, as wide as a province's label.
constexpr std::string_view kUnitedStatesText = " United States        ";
constexpr std::string_view kCanadaText = " Canada               ";
constexpr std::string_view kOtherCountriesText = " Other Countries      ";
constexpr std::string_view kTotalText = " Total                ";

// A state's label is its two letters between two blanks.
constexpr std::size_t kStateLabelWidth = 4;
// A province's label is as wide as the totals box's texts.
constexpr std::size_t kProvinceLabelWidth = kTotalText.size();
// A count field's number and the grand total are right-aligned in this many
// characters; a count field then ends in a blank.
constexpr std::size_t kNumberWidth = 5;

// A state's label: a blank, its abbreviation, a blank (" AL ").
std::string stateLabel(std::string_view abbreviation);
// A province's label: a blank, its name, blanks to kProvinceLabelWidth.
std::string provinceLabel(std::string_view name);

// The pieces, each appended to `out`.
void leftEdge(std::string& out);
void rightEdge(std::string& out);
void top(int width, std::string& out);
void bottom(int width, std::string& out);
// Left edge, the tops or bottoms of the four boxes, right edge: lines 3 and 21.
void boxEdges(void (*edge)(int, std::string&), std::string& out);
// A box row: `text` (a label) and `count` (a count field).
void cell(std::string_view text, std::string_view count, std::string& out);
// The row below "Nova Scotia/": a label and blanks in the count column.
void labelOnlyCell(std::string_view text, std::string& out);
// The label of the first of two rows, as wide as `label`, with a slash after
// its name: " Nova Scotia/".
std::string firstOfTwoLabel(std::string_view label);
void rule(std::string& out);
void titleBar(std::string& out);
// The form of the footer's contact telephone, a 9 for each digit.
constexpr std::string_view kTelephoneForm = "(999) 999-9999";
// The footer bar: its start, the contact telephone, and its end.
void footerStart(std::string& out);
void footerEnd(std::string& out);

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

// Nova Scotia shares its count with Prince Edward Island on the row below,
// which has no area code of its own.
constexpr int kNovaScotia = 6;
constexpr int kPrinceEdwardIsland = 10;

// The four boxes row by row, lines 4 to 20. DC sits below DE, and the provinces
// follow the board's own order, not their region numbers.
constexpr GridRow kGrid[kGridRows] = {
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

}  // namespace layout

#endif  // ORVALMERE_LAYOUT_BULLETIN_LAYOUT_H_
