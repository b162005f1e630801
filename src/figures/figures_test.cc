/*
 * Checks the path from a tally to the fixed-width fields of the bulletin. The small tests pin the
 * number text and the two field makers at the edges of their widths. The later ones fill a Tally
 * and compare the fields computeFigures makes from it. A figure that does not fit is caught as a
 * RunFailure, whose code, site and wording are compared. The last test fills its counters through
 * classifyAreaCode instead of by hand.
 */
#include "figures/figures.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "failure/sites.h"
#include "figures/labels.h"
#include "tally/area_code_table.h"
#include "tally/area_codes.h"
#include "tests/support/failures.h"

namespace {

// Fails the test unless the call stops the run with a too-wide figure at
// the given site.
void expectTooWide(const std::function<void()>& call, FailureSite site) {
  const std::optional<RunFailure> failure = failureOf(call);
  // The checks below dereference the optional, so an empty one has to end the helper here.
  // ASSERT_TRUE returns from this helper only; the calling test goes on.
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code(), FailureCode::kIllegalFunctionCall);
  EXPECT_EQ(failure->site().segment, site.segment);
  EXPECT_EQ(failure->site().offset, site.offset);
}

TEST(NumberTextTest, SignThenDigits) {
  EXPECT_EQ(numberText(0), " 0");
  EXPECT_EQ(numberText(42), " 42");
  EXPECT_EQ(numberText(-7), "-7");
  // A float holds both of these whole numbers exactly, so the text must match digit for digit,
  // with no exponent.
  EXPECT_EQ(numberText(8388607), " 8388607");
  EXPECT_EQ(numberText(16777216), " 16777216");
}

TEST(FieldsTest, CountAndGrandTotal) {
  struct Case {
    float value;
    const char* countField;  // nullptr: too wide
    const char* grandTotalField;
  };
  // The sign takes one of the five places of a count field, so 9999 is the most it holds. The
  // grand total drops the sign and reaches 99999. At 10000 the two part: the signed text is six
  // characters, the bare digits five.
  const Case cases[] = {
      {0, "    0 ", "    0"},      {7, "    7 ", "    7"},
      {42, "   42 ", "   42"},     {9999, " 9999 ", " 9999"},
      {10000, nullptr, "10000"},   {12345, nullptr, "12345"},
      {99999, nullptr, "99999"},   {100000, nullptr, nullptr},
      {8388607, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    if (c.countField) {
      EXPECT_EQ(makeCountField(c.value), c.countField);
    } else {
      expectTooWide([&] { makeCountField(c.value); }, sites::kCountField);
    }
    if (c.grandTotalField) {
      EXPECT_EQ(makeGrandTotalField(c.value), c.grandTotalField);
    } else {
      expectTooWide([&] { makeGrandTotalField(c.value); },
                    sites::kGrandTotalField);
    }
  }
}

TEST(ComputeFiguresTest, EmptyTallyIsAllZero) {
  const Figures figures = computeFigures(Tally{});
  for (const CountField& field : figures.stateFields) {
    EXPECT_EQ(field, "    0 ");
  }
  for (const CountField& field : figures.provinceFields) {
    EXPECT_EQ(field, "    0 ");
  }
  EXPECT_EQ(figures.unitedStatesField, "    0 ");
  EXPECT_EQ(figures.canadaField, "    0 ");
  EXPECT_EQ(figures.otherCountriesField, "    0 ");
}

TEST(ComputeFiguresTest, FieldsByRegionNumberAndTotals) {
  Tally tally;
  for (int k = 1; k <= kStateCount; ++k) {
    // Counter k - 1 holds k, so a field read from the wrong slot shows a different number.
    tally.stateCounters[k - 1] = static_cast<float>(k);
  }
  for (int k = 1; k <= kProvinceCount; ++k) {
    tally.provinceCounters[k - 1] = static_cast<float>(100 * k);
  }
  // 1 to 51 add up to 1326, and 100 to 1000 in hundreds to 5500. The 17 left over are in no
  // counter and must come out as Other Countries.
  tally.recordCount = 1326 + 5500 + 17;
  const Figures figures = computeFigures(tally);
  EXPECT_EQ(figures.state(1), "    1 ");
  EXPECT_EQ(figures.state(32), "   32 ");
  EXPECT_EQ(figures.state(51), "   51 ");
  EXPECT_EQ(figures.province(1), "  100 ");
  EXPECT_EQ(figures.province(10), " 1000 ");
  EXPECT_EQ(figures.unitedStatesTotal, 1326);
  EXPECT_EQ(figures.canadaTotal, 5500);
  EXPECT_EQ(figures.unitedStatesField, " 1326 ");
  EXPECT_EQ(figures.canadaField, " 5500 ");
  EXPECT_EQ(figures.otherCountriesField, "   17 ");
}

// Every too-wide figure stops the run, whichever field it lands in, and the
// failure says which figure and its value. Each tally makes only one field too
// wide.
TEST(ComputeFiguresTest, AnyTooWideFigureStopsNamingIt) {
  struct Case {
    const char* said;  // the failure's words for the operator
    std::function<void(Tally&)> arrange;
  };
  const Case cases[] = {
      {"the count of AL is 10,000, more than a count field holds (9,999)",
       [](Tally& t) {
         // The United States total would reach 10000 too, but the state's own field is made first,
         // so the failure names AL.
         t.stateCounters[0] = 10000;
         t.recordCount = 10000;
       }},
      {"the count of DC is 10,000, more than a count field holds (9,999)",
       [](Tally& t) {
         t.stateCounters[50] = 10000;
         t.recordCount = 10000;
       }},
      {"the United States total is 12,729, more than a count field holds "
       "(9,999)",
       [](Tally& t) {
         // Each state fits by itself, but 9999 + 2730 = 12729 does not, so the run gets through
         // all the state fields and stops at their total.
         t.stateCounters[4] = 9999;
         t.stateCounters[31] = 2730;
         t.recordCount = 12729;
       }},
      {"the count of Ontario is 10,000, more than a count field holds (9,999)",
       [](Tally& t) {
         t.provinceCounters[6] = 10000;
         t.recordCount = 10000;
       }},
      {"the Canada total is 10,000, more than a count field holds (9,999)",
       [](Tally& t) {
         // The United States total just fits at 9999, and so does each province at 5000. Their sum
         // of 10000 is the first figure too wide.
         t.stateCounters[0] = 9999;
         t.provinceCounters[0] = 5000;
         t.provinceCounters[8] = 5000;
         t.recordCount = 19999;
       }},
      {"Other Countries is 10,000, more than a count field holds (9,999)",
       [](Tally& t) {
         // Both totals sit at the largest value that fits, so the remainder, 29998 - 9999 - 9999 =
         // 10000, is what stops the run.
         t.stateCounters[0] = 9999;
         t.provinceCounters[0] = 9999;
         t.recordCount = 9999 + 9999 + 10000;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    Tally tally;
    c.arrange(tally);
    // The tally goes in by const reference, so the second call below meets the same numbers and
    // gives the failure whose wording is compared.
    expectTooWide([&] { computeFigures(tally); }, sites::kCountField);
    const std::optional<RunFailure> failure =
        failureOf([&] { computeFigures(tally); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->detail().path, "");
    EXPECT_EQ(failure->detail().reason, c.said);
  }
}

TEST(FieldsTest, TheTotalTooWideSaysByHowMuch) {
  const std::optional<RunFailure> failure =
      failureOf([] { makeGrandTotalField(1234567); });
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->detail().reason,
            "the Total is 1,234,567, more than the Total field holds (99,999)");
}

TEST(ComputeFiguresTest, LargestFittingFiguresAndGrandTotal) {
  Tally tally;
  // 9999 + 2346 = 12345 uses up the record count and leaves 0 for Other Countries. The record
  // count goes only into the wider grand total field.
  tally.stateCounters[42] = 9999;
  tally.provinceCounters[6] = 2346;
  tally.recordCount = 12345;
  const Figures figures = computeFigures(tally);
  EXPECT_EQ(figures.unitedStatesField, " 9999 ");
  EXPECT_EQ(figures.canadaField, " 2346 ");
  EXPECT_EQ(figures.otherCountriesField, "    0 ");
  EXPECT_EQ(makeGrandTotalField(tally.recordCount), "12345");
}

// A board of 1000 callers: 412 in New York (212), 37 in Ontario (416), 548
// elsewhere in the lists and 3 abroad.
TEST(ComputeFiguresTest, ThousandCallerBoard) {
  Tally tally;
  initRegions(tally);
  tally.recordCount = 1000;
  auto classify = [&](std::string_view code, int times) {
    for (int i = 0; i < times; ++i) {
      classifyAreaCode({code[0], code[1], code[2]}, tally);
    }
  };
  classify("212", 412);
  classify("416", 37);
  std::vector<std::string_view> elsewhere;
  for (int k = 1; k <= kStateCount; ++k) {
    // New York is left out here, and Ontario below, so that their counts stay at exactly 412 and
    // 37.
    if (k == 32) continue;
    for (std::string_view code : kAreaCodeTable.states[k - 1].codes) {
      // An empty entry has no three characters for classify to index.
      if (!code.empty()) elsewhere.push_back(code);
    }
  }
  for (int k = 1; k <= kProvinceCount; ++k) {
    if (k == 7) continue;
    for (std::string_view code : kAreaCodeTable.provinces[k - 1].codes) {
      if (!code.empty()) elsewhere.push_back(code);
    }
  }
  // The modulo starts the list over when it runs out, so 548 callers are counted whatever its
  // length.
  for (int i = 0; i < 548; ++i) classify(elsewhere[i % elsewhere.size()], 1);
  // These three must match no region. They show up only as the remainder, 1000 - (412 + 37 + 548)
  // = 3.
  classify("999", 1);
  classify("+44", 1);
  classify("   ", 1);

  const Figures figures = computeFigures(tally);
  EXPECT_EQ(figures.state(32), "  412 ");
  EXPECT_EQ(figures.province(7), "   37 ");
  EXPECT_EQ(figures.otherCountriesField, "    3 ");
  EXPECT_EQ(figures.unitedStatesTotal + figures.canadaTotal, 997);
  EXPECT_EQ(makeGrandTotalField(tally.recordCount), " 1000");
}

}  // namespace
