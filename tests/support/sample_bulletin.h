// For tests: a complete bulletin built from its layout rules, with known
// counts (those of a board of 1,000 records), so the viewer can be checked
// against a file whose every byte is known.
#ifndef ORVALMERE_TESTS_SUPPORT_SAMPLE_BULLETIN_H_
#define ORVALMERE_TESTS_SUPPORT_SAMPLE_BULLETIN_H_

#include <string>

namespace sample_bulletin {

// Builds the bulletin as one string of raw bytes, from the inside out: names and counts are padded
// to fixed widths, boxed into cells, set four to a row, and stacked between borders. The 1-based
// region number that picks a name from a table also picks its count in the switch, so the two
// orders must agree. Fixed widths keep the frame straight.
constexpr const char* kStates[51] = {
    "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI",
    "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI",
    "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC",
    "ND", "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT",
    "VT", "VA", "WA", "WV", "WI", "WY", "DC"};

constexpr const char* kProvinces[10] = {
    "Alberta",       "British Columbia",    "Manitoba", "Newfoundland",
    "New Brunswick", "Nova Scotia",         "Ontario",  "Quebec",
    "Saskatchewan",  "Prince Edward Island"};

// Callers by region number (1-based); all others have none.
inline int stateCount(int k) {
  switch (k) {
    case 2:
      return 9;  // AK
    case 5:
      return 120;  // CA
    case 9:
      return 75;  // FL
    case 13:
      return 60;  // IL
    case 32:
      return 412;  // NY
    case 43:
      return 98;  // TX
    case 47:
      return 44;  // WA
    case 50:
      return 1;  // WY
    case 51:
      return 12;  // DC
    default:
      return 0;
  }
}

inline int provinceCount(int k) {
  switch (k) {
    case 1:
      return 20;  // Alberta
    case 2:
      return 31;  // British Columbia
    case 6:
      return 50;  // Nova Scotia
    case 7:
      return 37;  // Ontario
    case 8:
      return 28;  // Quebec
    default:
      return 0;
  }
}

// Written by hand, not summed: the state counts add up to 831 and the province counts to 166, and
// with 3 others that makes 1000. Change them together.
constexpr int kUnitedStates = 831;
constexpr int kCanada = 166;
constexpr int kOtherCountries = 3;
constexpr int kRecords = 1000;

// Six wide: 9 gives four blanks, the digit and a blank. Four digits are the limit, as with five
// the unsigned pad length wraps and the string constructor throws.
inline std::string countField(int value) {
  std::string text = " " + std::to_string(value);
  return std::string(5 - text.size(), ' ') + text + " ";
}

// Five wide, without countField's forced leading blank, so five digits still fit; the caller adds
// the closing blank.
inline std::string grandTotalField(int value) {
  std::string digits = std::to_string(value);
  return std::string(5 - digits.size(), ' ') + digits;
}

inline std::string times(int n, char byte) { return std::string(n, byte); }

inline std::string provinceLabel(int k) {
  // Always 22 wide, which with a six-wide count fills the 28 columns between the borders.
  std::string name = kProvinces[k - 1];
  return " " + name + std::string(21 - name.size(), ' ');
}

inline std::string cell(const std::string& a, const std::string& b) {
  return "@X10\xB3@X1B" + a + "@X1E" + b + "@X19\xB3";
}

inline std::string stateCell(int k) {
  return cell(std::string(" ") + kStates[k - 1] + " ",
              countField(stateCount(k)));
}

inline std::string provinceCell(int k) {
  return cell(provinceLabel(k), countField(provinceCount(k)));
}

inline std::string top(int n) {
  return "@X10\xDA" + times(n, '\xC4') + "@X19\xBF";
}
// Unlike in top, the colour changes right after the left corner, before the line.
inline std::string bottom(int n) {
  return "@X10\xC0@X19" + times(n, '\xC4') + "\xD9";
}

constexpr const char kLeftEdge[] = "@X0F\xDB@X07\xDB@X11\xDB";
constexpr const char kRightEdge[] = "@X11\xDB@X07\xDB@X08\xDB";

inline std::string fourthColumn(int row) {
  // Province numbers in display order, so row 1 shows British Columbia.
  static const int kProvinceRows[8] = {2, 1, 9, 3, 7, 8, 5, 4};
  if (row <= 8) return provinceCell(kProvinceRows[row - 1]);
  switch (row) {
    // Nova Scotia and Prince Edward Island share one entry over two rows, with the count on the
    // first and blanks in its place on the second.
    case 9:
      return "@X10\xB3@X1B Nova Scotia/" + times(9, ' ') + "@X1E" +
             countField(provinceCount(6)) + "@X19\xB3";
    case 10:
      return "@X10\xB3@X1B" + provinceLabel(10) + times(6, ' ') + "@X19\xB3";
    case 11:
      return bottom(28);
    case 12:
      return top(28);
    case 13:
      return cell(" United States        ", countField(kUnitedStates));
    case 14:
      return cell(" Canada               ", countField(kCanada));
    case 15:
      return cell(" Other Countries      ", countField(kOtherCountries));
    case 16:
      return "@X10\xB3@X1F " + times(26, '\xC4') + " @X19\xB3";
    default:
      return "@X10\xB3@X1B Total                @X1E" +
             grandTotalField(kRecords) + " @X19\xB3";
  }
}

inline std::string gridRow(int r) {
  // DC, number 51, is slotted in after Delaware, so later rows of the first column lag by one: row
  // 10 shows state 9 and row 17 state 16. The other columns run 17 to 33 and 34 to 50.
  int first = r <= 8 ? r : r == 9 ? 51 : r - 1;
  return kLeftEdge + stateCell(first) + stateCell(16 + r) + stateCell(33 + r) +
         fourthColumn(r) + kRightEdge;
}

// The 22 lines, each ending in CR LF: 3,207 bytes.
inline std::string bytes() {
  std::string out = "@X0F@MOREOFF@@BREAKON@@CLS@\r\n";
  // 26 + 18 + 26 characters and two edges make 72 columns, the width of a grid row.
  out += "@X0F\xDB@X7F" + times(26, '\xDF') + "@X71 Callers By State @X7F" +
         times(26, '\xDF') + "@X08\xDB\r\n";
  out +=
      kLeftEdge + top(10) + top(10) + top(10) + top(28) + kRightEdge + "\r\n";
  for (int r = 1; r <= 17; ++r) out += gridRow(r) + "\r\n";
  out += kLeftEdge + bottom(10) + bottom(10) + bottom(10) + bottom(28) +
         kRightEdge + "\r\n";
  out += "@X0F\xDB@X78" + times(12, '\xDC') +
         "@X70 Vormak v1.5 * Brambleworthy * (555) 555-0199 @X78" +
         times(12, '\xDC') + "@X08\xDB\r\n";
  return out;
}

}  // namespace sample_bulletin

#endif  // ORVALMERE_TESTS_SUPPORT_SAMPLE_BULLETIN_H_
