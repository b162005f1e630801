/*
 * Checks both results of initRegions, the labels it returns and the counters it clears. A few
 * labels are compared as literal texts, then each one against its table entry.
 */
#include "figures/labels.h"

#include <gtest/gtest.h>

namespace {

TEST(LabelsTest, ExactTexts) {
  Tally tally;
  const RegionLabels labels = initRegions(tally);
  EXPECT_EQ(labels.state(1), " AL ");
  EXPECT_EQ(labels.state(15), " IA ");
  EXPECT_EQ(labels.state(27), " NE ");
  EXPECT_EQ(labels.state(51), " DC ");
  EXPECT_EQ(labels.province(1), " Alberta              ");
  EXPECT_EQ(labels.province(4), " Newfoundland         ");
  EXPECT_EQ(labels.province(5), " New Brunswick        ");
  EXPECT_EQ(labels.province(8), " Quebec               ");
  EXPECT_EQ(labels.province(10), " Prince Edward Island ");
}

TEST(LabelsTest, EveryLabelIsItsEntryFramedToWidth) {
  Tally tally;
  const RegionLabels labels = initRegions(tally);
  for (int k = 1; k <= kStateCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(labels.state(k).size(), 4u);
    EXPECT_EQ(labels.state(k).substr(1, 2), kStateTable[k - 1].abbreviation);
  }
  for (int k = 1; k <= kProvinceCount; ++k) {
    SCOPED_TRACE(k);
    const std::string& label = labels.province(k);
    const std::string_view name = kProvinceTable[k - 1].name;
    // Asserted, as the checks below cut the label by position.
    ASSERT_EQ(label.size(), 22u);
    EXPECT_EQ(label.substr(1, name.size()), name);
    // Only blanks may follow the name. Prince Edward Island has 20 characters, so the search
    // starts at index 21, the one closing blank.
    EXPECT_EQ(label.find_first_not_of(' ', name.size() + 1), std::string::npos);
  }
}

TEST(LabelsTest, InitRegionsZeroesEveryCounter) {
  Tally tally;
  // Values other than zero show that the call itself does the clearing.
  tally.stateCounters.fill(3);
  tally.provinceCounters.fill(5);
  initRegions(tally);
  for (float counter : tally.stateCounters) EXPECT_EQ(counter, 0);
  for (float counter : tally.provinceCounters) EXPECT_EQ(counter, 0);
}

}  // namespace
