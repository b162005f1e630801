// Finds the region of a caller's area code by the table the run chose, and adds
// the caller to that region's counter.
#ifndef ORVALMERE_TALLY_AREA_CODES_H_
#define ORVALMERE_TALLY_AREA_CODES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "regions/region_tables.h"
#include "tally/area_code_choice.h"
#include "tally/area_code_table.h"
#include "tally/current_area_code_table.h"
#include "tally/tally.h"
#include "tally/user_file.h"

inline constexpr AreaCodeIndex kCurrentAreaCodeIndex =
    buildAreaCodeIndex(kCurrentAreaCodeTable);
static_assert(kCurrentAreaCodeIndex.wellFormed,
              "every current code is three digits and listed once");
static_assert(kCurrentAreaCodeIndex.entries == kCurrentCodeCount);
static_assert(kCurrentAreaCodeIndex.slots[0] == kNoSlot);

// The area code of a telephone field as people type it. The field may start
// with blanks or tabs and a trunk prefix "+1" or "1", which separators may
// surround and split: "(1)", "(+1)", "+ 1". Then come groups of 3, 3 and 4
// digits, with any mix of blanks, "-", ".", "/" and parentheses before and
// between them: 214-555-0142, (214) 555-0142, +1-214/555.0142. The exchange
// may be any digits. After the number come only blanks, zero bytes, or an
// extension ("x", "ext" or "#" and anything after it). A number cut short by
// the 13-byte field still counts once it has the first digit after the area
// code, and may end in one blank. Two or more blanks at the end are padding
// after a number too short, which does not count. Returns 0 to 999, or 0 (no
// listed code) when the field holds no such number.
int typedAreaCode(std::string_view telephone);

// The slot of a code in the listed table's index. "000" is no listed code, so
// slot 0 also serves anything that is not three digits, and the lookup needs no
// branch. This and classifyAreaCode run once per record, so they are inline.
inline AreaCodeSlot areaCodeSlot(const AreaCode& code) {
  static_assert(kAreaCodeIndex.slots[0] == kNoSlot);
  const unsigned d0 = static_cast<unsigned char>(code[0]) - unsigned{'0'};
  const unsigned d1 = static_cast<unsigned char>(code[1]) - unsigned{'0'};
  const unsigned d2 = static_cast<unsigned char>(code[2]) - unsigned{'0'};
  const bool digits = (d0 < 10) & (d1 < 10) & (d2 < 10);
  return kAreaCodeIndex.slots[digits ? d0 * 100 + d1 * 10 + d2 : 0];
}

// What classifying a code in each index slot does: add `add` to counter `index`
// of the state (table 0) or province (table 1) counters. A code in no list adds
// 0 to the first state counter, which leaves it unchanged. A branch would cost
// more, since a board's mix of codes defeats branch prediction.
struct CounterStep {
  std::uint8_t table;
  std::uint8_t index;
  float add;
};

constexpr std::array<CounterStep, provinceSlot(kProvinceCount) + 1>
counterSteps() {
  std::array<CounterStep, provinceSlot(kProvinceCount) + 1> steps{};
  steps[kNoSlot] = {0, 0, 0.0f};
  for (int k = 1; k <= kStateCount; ++k) {
    steps[stateSlot(k)] = {0, static_cast<std::uint8_t>(k - 1), 1.0f};
  }
  for (int k = 1; k <= kProvinceCount; ++k) {
    steps[provinceSlot(k)] = {1, static_cast<std::uint8_t>(k - 1), 1.0f};
  }
  return steps;
}

inline constexpr auto kCounterSteps = counterSteps();

inline void countSlot(AreaCodeSlot slot, Tally& tally) {
  const CounterStep step = kCounterSteps[slot];
  float* const counters = step.table == 0 ? tally.stateCounters.data()
                                          : tally.provinceCounters.data();
  counters[step.index] += step.add;
}

// Adds 1 to the counter of the region whose list holds the code, if any.
inline void classifyAreaCode(const AreaCode& code, Tally& tally) {
  countSlot(areaCodeSlot(code), tally);
}

// The index slot of a record's telephone field by the chosen table. A run
// chooses once, so the branch always goes the same way.
inline AreaCodeSlot telephoneSlot(std::string_view telephone,
                                  AreaCodeChoice choice) {
  if (choice == AreaCodeChoice::kListed) {
    return areaCodeSlot({telephone[0], telephone[1], telephone[2]});
  }
  return kCurrentAreaCodeIndex.slots[typedAreaCode(telephone)];
}

// Adds 1 to the counter of the record's region by the chosen table, if any.
inline void classifyRecord(const UserRecord& record, AreaCodeChoice choice,
                           Tally& tally) {
  countSlot(telephoneSlot(telephoneOf(record), choice), tally);
}

// Adds each of `count` records to the counter of its region by the chosen
// table, as classifyRecord does for one. A block of records costs less this way
// by the current table, whose fields it reads side by side.
void classifyRecords(const UserRecord* records, std::size_t count,
                     AreaCodeChoice choice, Tally& tally);

// The region an area code belongs to, as the listed table has it.
struct AreaCodeRegion {
  enum Kind { kNone, kState, kProvince } kind;
  int regionNumber;  // 1-based within its table; 0 for kNone
};
AreaCodeRegion regionOfAreaCode(const AreaCode& code);

#endif  // ORVALMERE_TALLY_AREA_CODES_H_
