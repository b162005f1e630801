/*
 * Reads the counts out of a bulletin by checking each byte against the layout that describes it.
 * The text is split at CR LF, and each line goes to a cursor that consumes it piece by piece from
 * the left. Fixed pieces must match exactly, while labels and numbers are cut out by width and
 * then checked. Results gather in one Reading, which is copied to the caller only after the last
 * line has passed. The first mismatch ends the whole read, so later steps can rely on the earlier
 * rows having been read.
 */
#include "readback/bulletin_counts.h"

#include <array>
#include <optional>

#include "layout/bulletin_layout.h"
#include "regions/region_tables.h"

namespace {

using layout::kNumberWidth;
using layout::kProvinceLabelWidth;
using layout::kStateLabelWidth;
using layout::Piece;

// A piece of the layout as bytes.
std::string made(void (*piece)(std::string&)) {
  // The layout's functions append to a string, so each piece is built in an empty one to be
  // compared.
  std::string bytes;
  piece(bytes);
  return bytes;
}

std::string made(void (*edge)(int, std::string&), int width) {
  std::string bytes;
  edge(width, bytes);
  return bytes;
}

std::string edgesLine(void (*edge)(int, std::string&)) {
  std::string bytes;
  layout::boxEdges(edge, bytes);
  return bytes;
}

// A number right-aligned in `field`: blanks, then digits with no leading zero.
// A count field's first character is the sign, a blank.
std::optional<int> fieldNumber(std::string_view field, bool signed_) {
  // With `signed_`, "  12" gives 12 and "12" is refused, as a digit or a minus stands where the
  // blank sign belongs. A field of blanks alone is refused too.
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos || (signed_ && first == 0)) {
    return std::nullopt;
  }
  const std::string_view digits = field.substr(first);
  // A lone "0" is a valid count; "007" is not.
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// One line's bytes, read from the left. The first piece that does not match
// stops the read with what was expected there.
class Cursor {
 public:
  // Keeps a view of the line and the caller's `mismatch` pointer, so both must outlive the cursor.
  Cursor(std::string_view line, int number, LayoutMismatch* mismatch)
      : rest_(line), number_(number), mismatch_(mismatch) {}

  bool take(std::string_view bytes, const std::string& what) {
    // substr stops at the end of the line, so a line that is too short compares unequal and is a
    // mismatch like any other.
    if (rest_.substr(0, bytes.size()) != bytes) return missed(what);
    rest_.remove_prefix(bytes.size());
    return true;
  }
  // The next `width` bytes, whatever they are; false when the line ends.
  bool takeSlot(std::size_t width, std::string_view* slot,
                const std::string& what) {
    if (rest_.size() < width) return missed(what);
    *slot = rest_.substr(0, width);
    rest_.remove_prefix(width);
    return true;
  }
  // `value` is written only when the whole field is a valid number.
  bool takeCount(std::size_t width, bool signed_, int* value,
                 const std::string& what) {
    std::string_view field;
    if (!takeSlot(width, &field, what)) return false;
    const std::optional<int> number = fieldNumber(field, signed_);
    if (!number) return missed(what);
    *value = *number;
    return true;
  }
  // Without this check, extra bytes after the last piece would go unnoticed.
  bool takeEnd() { return rest_.empty() || missed("the end of the line"); }
  // Notes what the line should hold here; always false.
  bool missed(const std::string& what) {
    // Returning false lets callers write `return line.missed(...)` or put it after `||`, so that
    // noting the mismatch and stopping the read are one step.
    mismatch_->line = number_;
    mismatch_->expected = what;
    return false;
  }
  int number() const { return number_; }

 private:
  std::string_view rest_;
  int number_;
  LayoutMismatch* mismatch_;
};

// A count field: the count's colour, the number, a blank and the right side.
// The grand total has no sign character.
bool takeCountField(Cursor& line, bool signed_, int* value,
                    const std::string& what) {
  // The order is that of the bytes on the line, and && stops at the first piece that fails, so
  // `what` is noted once.
  return line.take(layout::kCountColour, what) &&
         line.takeCount(kNumberWidth, signed_, value, what) &&
         line.take(" ", what) && line.take(layout::kCellEnd, what);
}

// A province's label; `slashed` on the first of two rows.
std::string labelOfProvince(int number, bool slashed) {
  // Region numbers start at 1 and table indexes at 0, hence the `- 1` here and wherever a number
  // picks an entry.
  const std::string label =
      layout::provinceLabel(kProvinceTable[number - 1].name);
  return slashed ? layout::firstOfTwoLabel(label) : label;
}

// The province whose label this is, or 0.
int provinceOf(std::string_view label, bool slashed) {
  for (int number = 1; number <= kProvinceCount; ++number) {
    // Compares the full field as the layout pads it, so a right name with wrong spacing is not
    // recognised.
    if (label == labelOfProvince(number, slashed)) return number;
  }
  return 0;
}

int stateOf(std::string_view label) {
  for (int number = 1; number <= kStateCount; ++number) {
    if (label == layout::stateLabel(kStateTable[number - 1].abbreviation)) {
      return number;
    }
  }
  return 0;
}

// What has been read so far, by region number.
struct Reading {
  // An empty optional means no count row has been read for that region, which is also how a state
  // shown twice is detected.
  std::array<std::optional<CountRow>, kStateCount> states;
  std::array<std::optional<CountRow>, kProvinceCount> provinces;
  // Kept apart from `provinces` because the second row of a two-row label shows a province but
  // gets no row of its own.
  std::array<bool, kProvinceCount> provinceShown{};
  int firstOfTwo = 0;  // the province above "Prince Edward Island"
  BulletinCounts totals;
};

std::string trimmed(std::string_view label) {
  // The label must hold a character other than a blank; with none, substr would throw. Callers
  // pass labels already matched to a table entry, or built from one.
  const std::size_t first = label.find_first_not_of(' ');
  const std::size_t last = label.find_last_not_of(' ');
  return std::string(label.substr(first, last - first + 1));
}

// The layout gives every label its place. A label found elsewhere is refused,
// not read by its name, since a bulletin always holds it in its place.
bool readStateCell(Cursor& line, int column, int expected, Reading& reading) {
  const std::string where = " in column " + std::to_string(column);
  const std::string what = "a state's cell" + where;
  std::string_view label;
  if (!line.take(layout::kCellStart, what) ||
      !line.takeSlot(kStateLabelWidth, &label, what)) {
    return false;
  }
  const int state = stateOf(label);
  if (state == 0) return line.missed("a state's label" + where);
  // Tested before the expected place, so a repeated state is reported as shown twice and not just
  // as the wrong state for this cell.
  if (reading.states[state - 1]) {
    return line.missed("a state not shown before" + where + " (" +
                       trimmed(label) + " is shown twice)");
  }
  // `expected` is the state number that the grid gives for this cell.
  if (state != expected) {
    return line.missed(std::string(kStateTable[expected - 1].abbreviation) +
                       where);
  }
  CountRow row{trimmed(label), 0, state};
  if (!takeCountField(line, true, &row.count, "a state's count" + where)) {
    return false;
  }
  // Stored only once the count has been read, so a filled entry is a complete one.
  reading.states[state - 1] = row;
  return true;
}

// A province's label in column 4, `slashed` on the first of two rows.
bool takeProvinceLabel(Cursor& line, bool slashed, int expected, int* province,
                       Reading& reading) {
  const std::string what = "a province's label in column 4";
  std::string_view label;
  if (!line.take(layout::kCellStart, what) ||
      !line.takeSlot(kProvinceLabelWidth, &label, what)) {
    return false;
  }
  *province = provinceOf(label, slashed);
  if (*province == 0) {
    // On the first of two rows a label without its slash fails here, as it is compared with the
    // slashed form.
    return line.missed(slashed ? what + " ending in \"/\"" : what);
  }
  if (reading.provinceShown[*province - 1]) {
    return line.missed("a province not shown before in column 4 (" +
                       trimmed(label) + " is shown twice)");
  }
  if (*province != expected) {
    return line.missed(std::string(kProvinceTable[expected - 1].name) +
                       " in column 4");
  }
  // Marked before the count is read. That does no harm, since a bad count ends the whole read.
  reading.provinceShown[*province - 1] = true;
  return true;
}

bool readProvince(Cursor& line, bool slashed, int expected, Reading& reading) {
  int province = 0;
  if (!takeProvinceLabel(line, slashed, expected, &province, reading)) {
    return false;
  }
  // The slashed label keeps its "/", and the second row later appends the other name to it.
  CountRow row{trimmed(labelOfProvince(province, slashed)), 0, province};
  if (!takeCountField(line, true, &row.count,
                      "a province's count in column 4")) {
    return false;
  }
  reading.provinces[province - 1] = row;
  // Tells the next step which row to extend.
  if (slashed) reading.firstOfTwo = province;
  return true;
}

// The second row of a two-row label: six blanks where the count would be.
bool readSecondOfTwo(Cursor& line, Reading& reading) {
  // Filled in by the label check but not needed after it for a count, since this row has none.
  int province = 0;
  if (!takeProvinceLabel(line, false, layout::kPrinceEdwardIsland, &province,
                         reading) ||
      !line.take(layout::kNoCount, "six blanks in the count column") ||
      !line.take(layout::kCellEnd, "six blanks in the count column")) {
    return false;
  }
  // Needs the slashed row to have been read first: `firstOfTwo` is then a valid number and its
  // entry is filled. The grid's order must keep that row above this one. The joined label reads
  // "Nova Scotia/ Prince Edward Island", with one blank between the two.
  reading.provinces[reading.firstOfTwo - 1]->label +=
      " " + trimmed(labelOfProvince(province, false));
  return true;
}

bool readTotal(Cursor& line, std::string_view text, int* value) {
  // The text is trimmed only for the message; the bytes on the line must match it with its blanks.
  const std::string what = "\"" + trimmed(text) + "\" and its count";
  return line.take(layout::kCellStart, what) && line.take(text, what) &&
         takeCountField(line, true, value, what);
}

bool readGrandTotal(Cursor& line, int* value) {
  const std::string what = "\"Total\" and the record count";
  return line.take(layout::kCellStart, what) &&
         line.take(layout::kTotalText, what) &&
         takeCountField(line, false, value, what);
}

bool readColumnFour(Cursor& line, const layout::GridRow& row,
                    Reading& reading) {
  BulletinCounts& totals = reading.totals;
  // The grid row says which piece stands in column 4. The grand total leaves the switch and is
  // read at the end, so every path returns a value.
  switch (row.piece) {
    case Piece::kProvince:
      return readProvince(line, false, row.province, reading);
    case Piece::kNovaScotia:
      return readProvince(line, true, layout::kNovaScotia, reading);
    case Piece::kPrinceEdwardIsland:
      return readSecondOfTwo(line, reading);
    case Piece::kBoxBottom:
      return line.take(made(layout::bottom, layout::kWideBoxWidth),
                       "the bottom of the provinces' box");
    case Piece::kBoxTop:
      return line.take(made(layout::top, layout::kWideBoxWidth),
                       "the top of the totals' box");
    case Piece::kUnitedStates:
      return readTotal(line, layout::kUnitedStatesText, &totals.unitedStates);
    case Piece::kCanada:
      return readTotal(line, layout::kCanadaText, &totals.canada);
    case Piece::kOtherCountries:
      return readTotal(line, layout::kOtherCountriesText,
                       &totals.otherCountries);
    case Piece::kRule:
      return line.take(made(layout::rule), "the rule above the total");
    case Piece::kTotal:
      break;
  }
  return readGrandTotal(line, &totals.total);
}

bool readGridRow(Cursor& line, int row, Reading& reading) {
  if (!line.take(made(layout::leftEdge), "the left edge of the frame"))
    return false;
  // `row` counts from 0 within the grid, while line numbers count from 1 within the file; the
  // caller subtracts the first grid line.
  const layout::GridRow& grid = layout::kGrid[row];
  // The three state cells come before column 4 on the line, so they must be taken first. `column`
  // counts from 1 for the messages.
  for (int column = 1; column <= 3; ++column) {
    if (!readStateCell(line, column, grid.states[column - 1], reading)) {
      return false;
    }
  }
  return readColumnFour(line, grid, reading) &&
         line.take(made(layout::rightEdge), "the right edge of the frame") &&
         line.takeEnd();
}

// `text` must be at least as long as the form, which the caller ensures by cutting a slot of that
// size. A 9 in the form stands for any digit and other characters for themselves: a form "99-9"
// would accept "12-3" and refuse "1-23".
bool isTelephone(std::string_view text) {
  constexpr std::string_view kForm = layout::kTelephoneForm;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kForm[i] == '9' ? !digit : text[i] != kForm[i]) return false;
  }
  return true;
}

bool readFooter(Cursor& line) {
  const std::string what = "the footer bar";
  std::string_view telephone;
  return line.take(made(layout::footerStart), what) &&
         line.takeSlot(layout::kTelephoneForm.size(), &telephone, what) &&
         (isTelephone(telephone) || line.missed("a telephone number")) &&
         line.take(made(layout::footerEnd), what) && line.takeEnd();
}

bool readBulletinLine(Cursor& line, Reading& reading) {
  const int number = line.number();
  // Grid lines are recognised by range first, so the switch sees only the lines around them.
  if (number >= layout::kFirstGridLine &&
      number < layout::kFirstGridLine + layout::kGridRows) {
    return readGridRow(line, number - layout::kFirstGridLine, reading);
  }
  switch (number) {
    case 1:
      return line.take(layout::kBoardCodes, "the board's codes") &&
             line.takeEnd();
    case 2:
      return line.take(made(layout::titleBar), "the title bar") &&
             line.takeEnd();
    case 3:
      return line.take(edgesLine(layout::top), "the top of the boxes") &&
             line.takeEnd();
    case 21:
      return line.take(edgesLine(layout::bottom), "the bottom of the boxes") &&
             line.takeEnd();
    // Takes any other number as the footer, which is right only while the caller stays within the
    // layout's line count.
    default:
      return readFooter(line);
  }
}

void collect(const Reading& reading, BulletinCounts* counts) {
  *counts = reading.totals;
  for (const std::optional<CountRow>& row : reading.states) {
    // Reads the optional unchecked, so the grid must give every state a cell. The rows come out in
    // the order of the state numbers, not of the cells.
    counts->states.push_back(*row);
  }
  for (const std::optional<CountRow>& row : reading.provinces) {
    // A province without a row, such as the second of a two-row label, is left out here, as its
    // name is already in the first one's label.
    if (row) counts->provinces.push_back(*row);
  }
}

}  // namespace

bool readBulletinCounts(std::string_view bytes, BulletinCounts* counts,
                        LayoutMismatch* mismatch) {
  // `counts` is untouched when the read fails, and `mismatch` is untouched when it succeeds.
  Reading reading;
  for (int number = 1; number <= layout::kLines; ++number) {
    if (bytes.empty()) {
      Cursor(bytes, number, mismatch).missed("a line, not the end of the file");
      return false;
    }
    // A line ended by LF alone runs on into the next one, so its own reader reports extra bytes
    // before the end of the line.
    const std::size_t end = bytes.find("\r\n");
    Cursor line(bytes.substr(0, end), number, mismatch);
    if (!readBulletinLine(line, reading)) return false;
    // Checked after the contents, so a last line that is cut short is reported by the piece it
    // lacks, and this message means that only the line ending is missing.
    if (end == std::string_view::npos) return line.missed("CR LF at its end");
    bytes.remove_prefix(end + 2);
  }
  // Bytes left after the last line are reported as belonging to the line that would follow.
  if (!bytes.empty()) {
    Cursor(bytes, layout::kLines + 1, mismatch).missed("the end of the file");
    return false;
  }
  collect(reading, counts);
  return true;
}

int stateRowOf(std::string_view label) {
  for (int number = 1; number <= kStateCount; ++number) {
    // Compares trimmed labels, the form in which the read stores them, so a stored label leads
    // back to its state number. Text that matches none gives 0.
    if (label ==
        trimmed(layout::stateLabel(kStateTable[number - 1].abbreviation))) {
      return number;
    }
  }
  return 0;
}

int provinceRowOf(std::string_view label) {
  // The first of two rows holds both labels: "Nova Scotia/ Prince ...".
  for (int number = 1; number <= kProvinceCount; ++number) {
    // The blank after the slash makes this a prefix of the joined label only: "Nova Scotia/ Prince
    // Edward Island" gives Nova Scotia's number, while "Nova Scotia/" alone matches nothing.
    const std::string firstOfTwo = trimmed(labelOfProvince(number, true)) + " ";
    if (label == trimmed(labelOfProvince(number, false)) ||
        label.substr(0, firstOfTwo.size()) == firstOfTwo) {
      return number;
    }
  }
  return 0;
}
