/*
 * Checks the composed bulletin byte by byte, against literals and against cells rebuilt here from
 * the same labels. The fixture holds a tally and its labels; a test fills the counters if it needs
 * them, composes, and compares slices of the resulting lines. The offsets follow from the shape of
 * a grid line: 15 bytes of left edge, three state cells of 28, the fourth column, and 15 bytes of
 * right edge. Lines are indexed from 0, so grid row r is lines[r + 2].
 */
#include "bulletin/compose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure/sites.h"
#include "tests/support/failures.h"
#include "tests/support/golden_bulletin.h"

namespace {

const std::string kLeftEdge = "@X0F\xDB@X07\xDB@X11\xDB";
const std::string kRightEdge = "@X11\xDB@X07\xDB@X08\xDB";

// Codes and borders take 18 bytes. A state cell adds a 4-byte label and a 6-byte count to make 28;
// a wide cell adds a 22-byte label and the count to make 46.
std::string cell(const std::string& text, const std::string& count) {
  return "@X10\xB3@X1B" + text + "@X1E" + count + "@X19\xB3";
}

// The lines of a bulletin without their CR LF. Every line must have one.
std::vector<std::string> linesOf(const std::string& bulletin) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bulletin.size()) {
    const std::size_t end = bulletin.find("\r\n", start);
    // ADD_FAILURE is used because ASSERT needs a void function. Without the break, npos + 2 would
    // wrap to 1 and the loop would start over.
    if (end == std::string::npos) {
      ADD_FAILURE() << "last line has no CR LF";
      break;
    }
    lines.push_back(bulletin.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class ComposeBulletinTest : public ::testing::Test {
 protected:
  // tally is declared before labels, so it is already constructed when initRegions gets it. The
  // two members must keep that order.
  ComposeBulletinTest() : labels(initRegions(tally)) {}

  // The figures come from the tally but the Total row from the argument, so a test can give the
  // two different record counts.
  std::string compose(float recordCount) {
    const Figures figures = computeFigures(tally);
    std::string out;
    composeBulletin(labels, figures, recordCount, out);
    return out;
  }

  // State k counts k callers, province k counts 100 k.
  void countRegionNumbers() {
    for (int k = 1; k <= kStateCount; ++k) {
      tally.stateCounters[k - 1] = static_cast<float>(k);
    }
    for (int k = 1; k <= kProvinceCount; ++k) {
      tally.provinceCounters[k - 1] = static_cast<float>(100 * k);
    }
    // The states add up to 51 * 52 / 2 = 1326 and the ten provinces to 100 * 55 = 5500, which
    // leaves 19 for other countries.
    tally.recordCount = 1326 + 5500 + 19;
  }

  Tally tally;
  RegionLabels labels;
};

TEST_F(ComposeBulletinTest, LineLengthsAndLineEnds) {
  const std::string bulletin = compose(0);
  // The 22 lengths below add up to 3163, and 22 line ends of 2 bytes bring that to 3207.
  EXPECT_EQ(bulletin.size(), 3207u);
  ASSERT_EQ(bulletin.substr(bulletin.size() - 2), "\r\n");
  const std::vector<std::string> lines = linesOf(bulletin);
  ASSERT_EQ(lines.size(), 22u);
  // A full grid row is 15 + 84 + 46 + 15 = 160. The label-only row and the rule have one 4-byte
  // colour code less, giving 156, and the box edges take 38 bytes in place of 46, giving 152.
  const std::size_t lengths[22] = {27,  92,  128, 160, 160, 160, 160, 160,
                                   160, 160, 160, 160, 156, 152, 152, 160,
                                   160, 160, 156, 160, 128, 92};
  for (int i = 0; i < 22; ++i) {
    EXPECT_EQ(lines[i].size(), lengths[i]) << "line " << i + 1;
    EXPECT_EQ(lines[i].find_first_of("\r\n"), std::string::npos);
  }
}

TEST_F(ComposeBulletinTest, TitleFrameAndFooterLines) {
  const std::vector<std::string> lines = linesOf(compose(0));
  ASSERT_EQ(lines.size(), 22u);
  const std::string upper(26, '\xDF'), lower(12, '\xDC');
  const std::string top10 = "@X10\xDA" + std::string(10, '\xC4') + "@X19\xBF";
  const std::string top28 = "@X10\xDA" + std::string(28, '\xC4') + "@X19\xBF";
  const std::string bottom10 =
      "@X10\xC0@X19" + std::string(10, '\xC4') + "\xD9";
  const std::string bottom28 =
      "@X10\xC0@X19" + std::string(28, '\xC4') + "\xD9";
  EXPECT_EQ(lines[0], "@X0F@MOREOFF@@BREAKON@@CLS@");
  EXPECT_EQ(lines[1], "@X0F\xDB@X7F" + upper + "@X71 Callers By State @X7F" +
                          upper + "@X08\xDB");
  EXPECT_EQ(lines[2], kLeftEdge + top10 + top10 + top10 + top28 + kRightEdge);
  EXPECT_EQ(lines[20],
            kLeftEdge + bottom10 + bottom10 + bottom10 + bottom28 + kRightEdge);
  EXPECT_EQ(lines[21], "@X0F\xDB@X78" + lower +
                           "@X70 Vormak v1.5 * Brambleworthy * (555) "
                           "555-0199 @X78" +
                           lower + "@X08\xDB");
  // The totals box closes the province box and opens its own.
  EXPECT_EQ(lines[13].substr(lines[13].size() - 38 - kRightEdge.size()),
            bottom28 + kRightEdge);
  EXPECT_EQ(lines[14].substr(lines[14].size() - 38 - kRightEdge.size()),
            top28 + kRightEdge);
}

TEST_F(ComposeBulletinTest, StatesAndProvincesInTheirCells) {
  countRegionNumbers();
  const std::vector<std::string> lines = linesOf(compose(tally.recordCount));
  ASSERT_EQ(lines.size(), 22u);
  // Columns 1 to 3 run down the states in table order, DC after DE.
  auto stateCell = [&](int k) {
    return cell(labels.state(k), makeCountField(static_cast<float>(k)));
  };
  // Province numbers in display order. 6 and 10 are absent because they share one count in the two
  // rows after these.
  const int provinces[8] = {2, 1, 9, 3, 7, 8, 5, 4};
  for (int r = 1; r <= 17; ++r) {
    SCOPED_TRACE(r);
    // Column one runs 1 to 8, then 51, then 9 to 16, so r = 10 gives state 9. The other columns
    // are plain runs, 17 to 33 and 34 to 50.
    const int first = r <= 8 ? r : r == 9 ? 51 : r - 1;
    const std::string states =
        stateCell(first) + stateCell(16 + r) + stateCell(33 + r);
    const std::string& line = lines[r + 2];
    EXPECT_EQ(line.substr(0, kLeftEdge.size() + states.size()),
              kLeftEdge + states);
    // From row 9 on, the fourth column holds other pieces, so the loop compares just the states
    // there.
    if (r <= 8) {
      const int k = provinces[r - 1];
      EXPECT_EQ(line, kLeftEdge + states +
                          cell(labels.province(k),
                               makeCountField(static_cast<float>(100 * k))) +
                          kRightEdge);
    }
  }
  // These labels are literals, since the loop above takes its labels from the table the composer
  // uses. State 32 is 16 + r at r = 16, hence lines[18].
  EXPECT_NE(lines[18].find(" NY @X1E   32 "), std::string::npos);
  EXPECT_NE(lines[11].find(" DC @X1E   51 "), std::string::npos);
}

TEST_F(ComposeBulletinTest, NovaScotiaAndPrinceEdwardIslandShareOneCount) {
  countRegionNumbers();
  const std::vector<std::string> lines = linesOf(compose(tally.recordCount));
  ASSERT_EQ(lines.size(), 22u);
  const std::string novaScotia =
      "@X10\xB3@X1B Nova Scotia/         @X1E  600 @X19\xB3";
  const std::string princeEdwardIsland =
      "@X10\xB3@X1B Prince Edward Island       @X19\xB3";
  EXPECT_EQ(lines[11].substr(kLeftEdge.size() + 84), novaScotia + kRightEdge);
  EXPECT_EQ(lines[12].substr(kLeftEdge.size() + 84),
            princeEdwardIsland + kRightEdge);
  // Province 10 counted 1000 callers, which its own line must not show.
  EXPECT_EQ(lines[12].find(" 1000 "), std::string::npos);
}

TEST_F(ComposeBulletinTest, TotalsBox) {
  countRegionNumbers();
  const std::vector<std::string> lines = linesOf(compose(12345));
  ASSERT_EQ(lines.size(), 22u);
  // Takes line numbers counted from 1, so column4(16) reads lines[15]. The 84 skips the three
  // state cells.
  auto column4 = [&](int line) {
    return lines[line - 1].substr(kLeftEdge.size() + 84);
  };
  EXPECT_EQ(column4(16), cell(" United States        ", " 1326 ") + kRightEdge);
  EXPECT_EQ(column4(17), cell(" Canada               ", " 5500 ") + kRightEdge);
  EXPECT_EQ(column4(18), cell(" Other Countries      ", "   19 ") + kRightEdge);
  EXPECT_EQ(column4(19), "@X10\xB3@X1F " + std::string(26, '\xC4') +
                             " @X19\xB3" + kRightEdge);
  EXPECT_EQ(column4(20), cell(" Total                ", "12345 ") + kRightEdge);
}

TEST_F(ComposeBulletinTest, EmptyTallyShowsZeroEverywhere) {
  const std::string bulletin = compose(0);
  int fields = 0;
  // The code @X1E stands right before each 6-byte count, so the hits also number the count fields.
  for (std::size_t at = bulletin.find("@X1E"); at != std::string::npos;
       at = bulletin.find("@X1E", at + 1)) {
    EXPECT_EQ(bulletin.substr(at + 4, 6), "    0 ") << "at byte " << at;
    ++fields;
  }
  // 51 states, 9 provinces, three totals and the grand total.
  EXPECT_EQ(fields, 64);
}

// The grand total is made only when the Total piece is reached. A record
// count too wide leaves everything before it composed.
TEST_F(ComposeBulletinTest, GrandTotalTooWideStopsAtTheTotalPiece) {
  const std::string whole = compose(0);
  const std::size_t totalPiece = whole.find("@X10\xB3@X1B Total ");
  ASSERT_NE(totalPiece, std::string::npos);

  const Figures figures = computeFigures(tally);
  std::string out;
  const std::optional<RunFailure> failure =
      failureOf([&] { composeBulletin(labels, figures, 100000, out); });
  if (failure) {
    EXPECT_EQ(failure->code(), FailureCode::kIllegalFunctionCall);
    EXPECT_EQ(failure->site().offset, sites::kGrandTotalField.offset);
  } else {
    ADD_FAILURE() << "a record count of 100000 was composed";
  }
  // The three state cells of the Total row come before this point, so they must be in the string.
  EXPECT_EQ(out, whole.substr(0, totalPiece));
}

}  // namespace

// The golden bulletin that the viewer's tests read matches this composer's
// output byte for byte.
TEST_F(ComposeBulletinTest, TheGoldenBoardGivesTheGoldenBulletin) {
  for (int k = 1; k <= kStateCount; ++k) {
    tally.stateCounters[k - 1] =
        static_cast<float>(golden_bulletin::kStateCounts[k - 1]);
  }
  for (int k = 1; k <= kProvinceCount; ++k) {
    tally.provinceCounters[k - 1] =
        static_cast<float>(golden_bulletin::kProvinceCounts[k - 1]);
  }
  tally.recordCount = golden_bulletin::kRecords;
  const std::string& golden = golden_bulletin::bytes();
  ASSERT_EQ(golden.size(), 3207u);
  EXPECT_EQ(compose(tally.recordCount), golden);
}
