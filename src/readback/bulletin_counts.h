// Reads back the counts from the bytes of a bulletin in orvalmere's layout, for
// a web page or a script. Every byte around the counts is checked, so a file of
// another layout is refused rather than misread.
#ifndef ORVALMERE_READBACK_BULLETIN_COUNTS_H_
#define ORVALMERE_READBACK_BULLETIN_COUNTS_H_

#include <string>
#include <string_view>
#include <vector>

// One row of a box: its label as shown, without the blanks around it, and the
// region whose label it is. A row read from a bulletin always knows its region.
struct CountRow {
  std::string label;
  int count = 0;
  int region = 0;  // its region number; 0 for a label no bulletin shows
};

struct BulletinCounts {
  // In region order. A label on two rows ("Nova Scotia/" above "Prince Edward
  // Island") is one row with one count, the first row's region.
  std::vector<CountRow> states;
  std::vector<CountRow> provinces;
  int unitedStates = 0;
  int canada = 0;
  int otherCountries = 0;
  int total = 0;
};

// Where the bytes depart from the layout: the line, counted from 1, and what it
// should hold there.
struct LayoutMismatch {
  int line = 0;
  std::string expected;
};

// The counts, or false with the first place that does not match.
bool readBulletinCounts(std::string_view bytes, BulletinCounts* counts,
                        LayoutMismatch* mismatch);

// The region of a row's label, for rows kept elsewhere, such as in a history.
// 0 for a label no bulletin shows.
int stateRowOf(std::string_view label);
int provinceRowOf(std::string_view label);

#endif  // ORVALMERE_READBACK_BULLETIN_COUNTS_H_
