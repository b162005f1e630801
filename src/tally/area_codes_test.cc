#include "tally/area_codes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tally/area_code_table.h"
#include "tally/tally.h"
#include "tally/user_file.h"

namespace {

AreaCode codeOf(std::string_view text) { return {text[0], text[1], text[2]}; }

bool sameRegion(AreaCodeRegion a, AreaCodeRegion b) {
  return a.kind == b.kind && a.regionNumber == b.regionNumber;
}

// A tally with one caller in the region, or none for kNone.
Tally oneCallerIn(AreaCodeRegion region) {
  Tally tally;
  if (region.kind == AreaCodeRegion::kState) {
    tally.stateCounters[region.regionNumber - 1] = 1;
  } else if (region.kind == AreaCodeRegion::kProvince) {
    tally.provinceCounters[region.regionNumber - 1] = 1;
  }
  return tally;
}

void expectSameCounters(const Tally& counted, const Tally& expected) {
  EXPECT_EQ(counted.stateCounters, expected.stateCounters);
  EXPECT_EQ(counted.provinceCounters, expected.provinceCounters);
}

// Each listed code with the row that lists it, taken straight from the lists.
// The index built from them must agree.
std::map<std::string, AreaCodeRegion> listedCodes() {
  std::map<std::string, AreaCodeRegion> codes;
  const auto add = [&](const AreaCodeList& list, AreaCodeRegion region) {
    for (std::string_view code : list.codes) {
      if (code.empty()) continue;
      EXPECT_TRUE(codes.emplace(std::string(code), region).second)
          << code << " twice";
    }
  };
  for (int k = 1; k <= kStateCount; ++k) {
    add(kAreaCodeTable.states[k - 1], {AreaCodeRegion::kState, k});
  }
  for (int k = 1; k <= kProvinceCount; ++k) {
    add(kAreaCodeTable.provinces[k - 1], {AreaCodeRegion::kProvince, k});
  }
  return codes;
}

// The index gives every digit triple the row that lists it, or none, and
// classifying all of them counts each row's codes once.
TEST(AreaCodeTableTest, IndexGivesEachListedCodeItsRow) {
  const std::map<std::string, AreaCodeRegion> listed = listedCodes();
  ASSERT_EQ(listed.size(), 143u);

  Tally tally, expected;
  for (int d = 0; d < 1000; ++d) {
    const std::string text = std::to_string(1000 + d).substr(1);
    auto it = listed.find(text);
    const AreaCodeRegion region = it == listed.end()
                                      ? AreaCodeRegion{AreaCodeRegion::kNone, 0}
                                      : it->second;
    const AreaCodeRegion found = regionOfAreaCode(codeOf(text));
    EXPECT_TRUE(sameRegion(found, region))
        << text << " gives kind " << found.kind << " region "
        << found.regionNumber;
    classifyAreaCode(codeOf(text), tally);
    if (region.kind == AreaCodeRegion::kState) {
      expected.stateCounters[region.regionNumber - 1] += 1;
    } else if (region.kind == AreaCodeRegion::kProvince) {
      expected.provinceCounters[region.regionNumber - 1] += 1;
    }
  }
  expectSameCounters(tally, expected);
}

// The longest rows match the published table of mid-1995 code for code, in test
// order. The other rows are checked against libphonenumber's places below, a
// source written apart from this one.
TEST(AreaCodeTableTest, LongestRowsAreThePublishedOnes) {
  const struct {
    int row;  // a state's number, or 51 + a province's
    const char* codes;
  } kRows[] = {
      {5, "714 805 310 909 209 213 510 916 619 415 408 707"},  // CA
      {43, "915 806 512 210 214 903 817 409 713"},             // TX
      {32, "518 607 716 516 914 718 212 315"},                 // NY
      {13, "618 708 309 217 312 815"},                         // IL
      {kStateCount + 7, "416 519 613 705 807 905"},            // Ontario
  };
  for (const auto& r : kRows) {
    const AreaCodeList& list =
        r.row <= kStateCount
            ? kAreaCodeTable.states[r.row - 1]
            : kAreaCodeTable.provinces[r.row - kStateCount - 1];
    std::string codes;
    for (std::string_view code : list.codes) {
      if (!code.empty())
        codes += (codes.empty() ? "" : " ") + std::string(code);
    }
    EXPECT_EQ(codes, r.codes) << list.region;
  }
}

// Both tables have their rows in the region tables' order. Only Prince Edward
// Island, which shares Nova Scotia's row, has no code.
template <std::size_t kMost>
void expectRowsOfTheRegionTables(const AreaCodeListsOf<kMost>& table) {
  for (int k = 1; k <= kStateCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(table.states[k - 1].region, kStateTable[k - 1].abbreviation);
    EXPECT_FALSE(table.states[k - 1].codes[0].empty());
  }
  for (int k = 1; k <= kProvinceCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(table.provinces[k - 1].region, kProvinceTable[k - 1].name);
    EXPECT_EQ(table.provinces[k - 1].codes[0].empty(), k == 10);
  }
}

TEST(AreaCodeTableTest, RowsFollowTheRegionTables) {
  {
    SCOPED_TRACE("listed");
    expectRowsOfTheRegionTables(kAreaCodeTable);
  }
  {
    SCOPED_TRACE("current");
    expectRowsOfTheRegionTables(kCurrentAreaCodeTable);
  }
}

// Only the digits of a listed code find a region, so the lookup's shortcut for
// non-digits is sound.
TEST(AreaCodeTableTest, IndexAgreesWithTheListsForEveryByteTriple) {
  std::vector<AreaCodeRegion> byDigits(1000, {AreaCodeRegion::kNone, 0});
  for (const auto& [code, region] : listedCodes()) {
    byDigits[std::stoi(code)] = region;
  }
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  int mismatches = 0;
  for (int bytes = 0; bytes < (1 << 24); ++bytes) {
    const AreaCode code = {static_cast<char>(bytes >> 16),
                           static_cast<char>(bytes >> 8),
                           static_cast<char>(bytes)};
    AreaCodeRegion expected{AreaCodeRegion::kNone, 0};
    if (isDigit(code[0]) && isDigit(code[1]) && isDigit(code[2])) {
      expected = byDigits[std::stoi(std::string(code.data(), 3))];
    }
    if (!sameRegion(regionOfAreaCode(code), expected)) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

// The cases the operator's documents name, one code at a time, and codes of
// every kind that match nothing.
TEST(ClassifyAreaCodeTest, AddsOneToTheListedRegionOnly) {
  struct Case {
    std::string_view code;
    AreaCodeRegion region;
  };
  using R = AreaCodeRegion;
  const Case cases[] = {
      {"216", {R::kState, 35}},  // OH
      {"205", {R::kState, 1}},
      {"707", {R::kState, 5}},  // last of the longest list
      {"212", {R::kState, 32}},
      {"202", {R::kState, 51}},
      {"403", {R::kProvince, 1}},
      {"709", {R::kProvince, 4}},  // tested after Saskatchewan, still 4
      {"902", {R::kProvince, 6}},
      {"905", {R::kProvince, 7}},
      {"306", {R::kProvince, 9}},
      {"   ", {R::kNone, 0}},
      {std::string_view("\0\0\0", 3), {R::kNone, 0}},
      {"(21", {R::kNone, 0}},
      {" 21", {R::kNone, 0}},
      {"21 ", {R::kNone, 0}},
      {"21a", {R::kNone, 0}},
      {"/12", {R::kNone, 0}},  // the bytes on either side of the digits
      {":12", {R::kNone, 0}},
      {"999", {R::kNone, 0}},
      {"800", {R::kNone, 0}},
      {"000", {R::kNone, 0}},
      {"\xB2\xB1\xB2", {R::kNone, 0}},  // "212" with the top bit set
      {"2\xB1"
       "2",
       {R::kNone, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code));
    EXPECT_TRUE(sameRegion(regionOfAreaCode(codeOf(c.code)), c.region));

    Tally tally;
    classifyAreaCode(codeOf(c.code), tally);
    expectSameCounters(tally, oneCallerIn(c.region));
    EXPECT_EQ(tally.recordCount, 0);
  }
}

// Every listed code, classified once, counts in its own row only, and a few
// rows have their printed sizes. Prince Edward Island never counts.
TEST(ClassifyAreaCodeTest,
     EveryListedCodeCountsOnceAndPrinceEdwardIslandNever) {
  Tally tally;
  for (const auto& [code, region] : listedCodes()) {
    classifyAreaCode(codeOf(code), tally);
  }
  EXPECT_EQ(tally.stateCounters[4], 12);    // CA
  EXPECT_EQ(tally.stateCounters[31], 8);    // NY
  EXPECT_EQ(tally.stateCounters[42], 9);    // TX
  EXPECT_EQ(tally.stateCounters[50], 1);    // DC
  EXPECT_EQ(tally.provinceCounters[5], 1);  // Nova Scotia
  EXPECT_EQ(tally.provinceCounters[6], 6);  // Ontario
  EXPECT_EQ(tally.provinceCounters[7], 3);  // Quebec
  EXPECT_EQ(tally.provinceCounters[9], 0);  // Prince Edward Island
  float states = 0, provinces = 0;
  for (float n : tally.stateCounters) states += n;
  for (float n : tally.provinceCounters) provinces += n;
  EXPECT_EQ(states, 127);
  EXPECT_EQ(provinces, 16);
}

// A code of mid-1995 still counts where it did by today's table, which comes
// from libphonenumber's data, apart from the listed table. A listed code
// mistyped or put in the wrong row shows up here.
TEST(CurrentAreaCodeTableTest, EveryListedCodeCountsWhereItDidIn1995) {
  for (const auto& [code, region] : listedCodes()) {
    SCOPED_TRACE(code);
    UserRecord record{};
    const std::string field = code + "-555-0100 ";
    std::copy(field.begin(), field.end(),
              record.bytes.begin() + kTelephoneOffset);
    Tally tally;
    classifyRecord(record, AreaCodeChoice::kCurrent, tally);
    expectSameCounters(tally, oneCallerIn(region));
  }
}

// Where each table counts a telephone field as typed. The listed table reads
// three bytes unchanged. The current table reads the number's typed forms,
// counts places without their own row where the listed table did, and counts
// the plan's other members as Other Countries.
TEST(TelephoneFieldTest, EachTableCountsTheFieldItsOwnWay) {
  using R = AreaCodeRegion;
  constexpr R kNone = {R::kNone, 0};
  constexpr R kIllinois = {R::kState, 13};
  constexpr R kTexas = {R::kState, 43};
  constexpr R kAlberta = {R::kProvince, 1};
  constexpr R kBritishColumbia = {R::kProvince, 2};
  constexpr R kNovaScotia = {R::kProvince, 6};
  constexpr R kOntario = {R::kProvince, 7};
  const struct {
    std::string_view field;  // padded with blanks to 13 bytes
    R listed;
    R current;
  } kCases[] = {
      // A listed code in every form, and cut where the field ends.
      {"214-555-0142", kTexas, kTexas},
      {"(214)555-0142", kNone, kTexas},
      {"(214) 555-0142", kNone, kTexas},
      {"214.555.0142", kTexas, kTexas},
      {"214 555 0142", kTexas, kTexas},
      {"2145550142", kTexas, kTexas},
      {"1-214-555-0142", kNone, kTexas},
      {"1 214 555 0142", kNone, kTexas},
      {"12145550142", kNone, kTexas},
      {"+1 214 555 0142", kNone, kTexas},
      {"+12145550142", kNone, kTexas},
      {"+1 (214) 555-0142", kNone, kTexas},
      {std::string_view("214-555-0142\0", 13), kTexas, kTexas},
      // Codes opened since, and the rows of places without one.
      {"469-555-0142", kNone, kTexas},
      {"647-555-0142", kNone, kOntario},
      {"(778) 555-0142", kNone, kBritishColumbia},
      {"902-555-0142", kNovaScotia, kNovaScotia},
      {"782-555-0142", kNone, kNovaScotia},  // Prince Edward Island's too
      {"403-555-0142", kAlberta, kAlberta},
      {"867-555-0142", kNone, kAlberta},  // the territories
      // The islands, the Caribbean and the codes of no place.
      {"787-555-0142", kNone, kNone},  // Puerto Rico
      {"671-555-0142", kNone, kNone},  // Guam
      {"340-555-0142", kNone, kNone},  // US Virgin Islands
      {"876-555-0142", kNone, kNone},  // Jamaica
      {"800-555-0142", kNone, kNone},
      {"900-555-0142", kNone, kNone},
      // Junk, and numbers in no form.
      {"N/A", kNone, kNone},
      {"", kNone, kNone},
      {std::string_view("\0\0\0\0\0\0\0\0\0\0\0\0\0", 13), kNone, kNone},
      {"+44 20 7946 0958", kNone, kNone},
      {"214-555", kTexas, kNone},
      {"214-555-01", kTexas, kNone},  // too short, not cut
      {"214-555 ", kTexas, kNone},
      {"+1 214-5", kNone, kNone},
      {"2l4-555-0142", kNone, kNone},
      {"+2 214 555 01", kNone, kNone},
      {"214-555-01423", kTexas, kNone},
      {"214-555-0142-", kTexas, kNone},
      {"214-555-0142z", kTexas, kNone},
      {"2145550142e", kTexas, kNone},  // not cut: padding follows
      {"214--555-0142", kTexas, kTexas},
      {"2-14-555-0142", kNone, kNone},
      {"1-800-FLOWERS", kNone, kNone},
      {"214-555-CALL", kTexas, kNone},
      {"11-214-555-01", kNone, kNone},
      // Other ways of typing, read as people read them: blanks and tabs before,
      // any separators between the groups, an extension after.
      {" 214-555-0142", kNone, kTexas},
      {"\t\t214.555.0142", kNone, kTexas},
      {"214 555-0142", kTexas, kTexas},
      {"214-5550142", kTexas, kTexas},
      {"(214)-555-0142", kNone, kTexas},
      {"214.555-0142", kTexas, kTexas},
      {"214/555-0142", kTexas, kTexas},
      {"(214 555-0142", kNone, kTexas},
      {"214 - 555 - 01", kTexas, kTexas},  // cut after a separator
      {"+1-214-555-0142", kNone, kTexas},
      {"+1 (214)/555.0", kNone, kTexas},
      {"1(214)555-0142", kNone, kTexas},
      {"214-555-0142x5", kTexas, kTexas},
      {"214-555-0142 x", kTexas, kTexas},
      {"2145550142ext7", kTexas, kTexas},
      {"214.555.0142EXT", kTexas, kTexas},
      {"214-555-0142#12", kTexas, kTexas},
      {"214 555 0142 e", kTexas, kTexas},  // the 13 bytes cut "ext" short
      {"(214) 5", kNone, kNone},
      {"  (214) 5550142", kNone, kTexas},  // cut after the exchange's digit
      {"   +1 214 5550", kNone, kTexas},
      {"      +1 214 ", kNone, kNone},    // cut before it
      {"+1 214 555  01", kNone, kTexas},  // two blanks, then a digit
      {"214555  -0142", kTexas, kTexas},  // two blanks, then a separator
      {"214-555  -0142", kTexas, kTexas},
      {"   +1 (214) 7", kNone, kTexas},  // cut on the exchange's first digit
      {"      (214) 7", kNone, kTexas},
      {"+1 214 555", kNone, kNone},  // padding, not a number cut
      // The trunk prefix with separators around and inside it.
      {"(1) 214 555 0142", kNone, kTexas},
      {"(1)2145550142", kNone, kTexas},
      {"(+1) 214 555 0142", kNone, kTexas},  // cut on the blank after 555
      {"(+1)214-555-0142", kNone, kTexas},
      {"+ 1 214 555 0142", kNone, kTexas},
      {"+ 1-(214)-555-0", kNone, kTexas},
      {"( +1 ) 214 555", kNone, kTexas},
      {"+(1)214555014", kNone, kTexas},
      {"-1-214-555-01", kNone, kTexas},
      {"1 (1) 214 555 0", kNone, kNone},  // a second prefix
      {"(1)(1)214-555", kNone, kNone},
      {"+ +1 214 5550", kNone, kNone},
      {"+ 2 214 555 0", kNone, kNone},
      {"(1) 214", kNone, kNone},
      // Any exchange: one that begins with 0 or 1 is no real number, but its
      // area code still says where the caller is.
      {"217 097 8059", kIllinois, kIllinois},
      {"217-197-8059", kIllinois, kIllinois},
      {"(217) 000-0000", kNone, kIllinois},
      {"+1 217 1978059", kNone, kIllinois},
      // One blank ending the field after the exchange is a separator the 13
      // bytes cut after. Two or more are padding after a number too short.
      {"  +1 214 555 ", kNone, kTexas},
      {"   214 555 - ", kNone, kTexas},
      {" +1 214 555  ", kNone, kNone},
      {"+1 214 555   ", kNone, kNone},
      {"   214-555 ", kNone, kNone},
      {std::string_view("+1 214 555 \0\0", 13), kNone, kNone},
      {"    +1 (214) ", kNone, kNone},  // one blank after the area code
  };
  std::vector<UserRecord> records;
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.field));
    UserRecord record;
    record.bytes.fill('x');
    std::string field(c.field.substr(0, kTelephoneLength));
    field.resize(kTelephoneLength, ' ');
    std::copy(field.begin(), field.end(),
              record.bytes.begin() + kTelephoneOffset);
    EXPECT_EQ(telephoneOf(record), field);
    for (const AreaCodeChoice choice :
         {AreaCodeChoice::kListed, AreaCodeChoice::kCurrent}) {
      SCOPED_TRACE(choice == AreaCodeChoice::kListed ? "listed" : "current");
      Tally tally;
      classifyRecord(record, choice, tally);
      expectSameCounters(
          tally, oneCallerIn(choice == AreaCodeChoice::kListed ? c.listed
                                                               : c.current));
    }
    records.push_back(record);
  }

  // A block counts as its records one by one, whichever record comes first in
  // the fields read side by side.
  for (std::size_t first = 0; first < 9; ++first) {
    SCOPED_TRACE(first);
    for (const AreaCodeChoice choice :
         {AreaCodeChoice::kListed, AreaCodeChoice::kCurrent}) {
      Tally one, block;
      for (std::size_t i = first; i < records.size(); ++i) {
        classifyRecord(records[i], choice, one);
      }
      classifyRecords(records.data() + first, records.size() - first, choice,
                      block);
      expectSameCounters(block, one);
    }
  }
}

TEST(AreaCodeOfTest, FirstThreeBytesOfTheTelephoneField) {
  UserRecord record;
  for (std::size_t i = 0; i < kRecordSize; ++i) {
    record.bytes[i] = static_cast<std::uint8_t>('A' + i % 26);
  }
  const std::string telephone = "212-555-0123 ";
  std::copy(telephone.begin(), telephone.end(),
            record.bytes.begin() + kTelephoneOffset);
  EXPECT_EQ(areaCodeOf(record), codeOf("212"));

  record.bytes[kTelephoneOffset] = 0;
  record.bytes[kTelephoneOffset + 2] = 0xB2;
  EXPECT_EQ(areaCodeOf(record), codeOf(std::string_view("\0"
                                                        "1\xB2",
                                                        3)));
}

}  // namespace
