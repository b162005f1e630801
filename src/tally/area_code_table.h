// The area codes of each region as listed in mid-1995, and an index built from
// them at compile time, so a lookup costs one array access. The index and the
// tools are made from these lists alone.
#ifndef ORVALMERE_TALLY_AREA_CODE_TABLE_H_
#define ORVALMERE_TALLY_AREA_CODE_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "regions/region_tables.h"

constexpr std::size_t kMostCodesPerRegion = 12;
constexpr int kListedCodeCount = 143;

// One region's codes in test order, at most kMost of them; unused places stay
// empty. `region` is the entry's abbreviation or name, so the rows can be
// checked against the region tables.
template <std::size_t kMost>
struct AreaCodeListOf {
  std::string_view region;
  std::array<std::string_view, kMost> codes;
};

template <std::size_t kMost>
struct AreaCodeListsOf {
  AreaCodeListOf<kMost> states[kStateCount];
  AreaCodeListOf<kMost> provinces[kProvinceCount];
};

using AreaCodeList = AreaCodeListOf<kMostCodesPerRegion>;
using AreaCodeLists = AreaCodeListsOf<kMostCodesPerRegion>;

// clang-format off
inline constexpr AreaCodeLists kAreaCodeTable = {
    {
        {"AL", {"205", "334"}},
        {"AK", {"907"}},
        {"AZ", {"602", "520"}},
        {"AR", {"501"}},
        {"CA", {"714", "805", "310", "909", "209", "213", "510", "916", "619", "415", "408", "707"}},
        {"CO", {"303", "719"}},
        {"CT", {"203"}},
        {"DE", {"302"}},
        {"FL", {"904", "305", "813", "407"}},
        {"GA", {"706", "404", "912"}},
        {"HI", {"808"}},
        {"ID", {"208"}},
        {"IL", {"618", "708", "309", "217", "312", "815"}},
        {"IN", {"812", "219", "317"}},
        {"IA", {"319", "712", "515"}},
        {"KS", {"913", "316"}},
        {"KY", {"606", "502"}},
        {"LA", {"504", "318"}},
        {"ME", {"207"}},
        {"MD", {"410", "301"}},
        {"MA", {"617", "413", "508"}},
        {"MI", {"313", "616", "906", "517", "810"}},
        {"MN", {"218", "612", "507"}},
        {"MS", {"601"}},
        {"MO", {"314", "417", "816"}},
        {"MT", {"406"}},
        {"NE", {"308", "402"}},
        {"NV", {"702"}},
        {"NH", {"603"}},
        {"NJ", {"609", "201", "908"}},
        {"NM", {"505"}},
        {"NY", {"518", "607", "716", "516", "914", "718", "212", "315"}},
        {"NC", {"704", "919", "910"}},
        {"ND", {"701"}},
        {"OH", {"216", "614", "513", "419"}},
        {"OK", {"918", "405"}},
        {"OR", {"503"}},
        {"PA", {"814", "215", "412", "717", "610"}},
        {"RI", {"401"}},
        {"SC", {"803"}},
        {"SD", {"605"}},
        {"TN", {"615", "901"}},
        {"TX", {"915", "806", "512", "210", "214", "903", "817", "409", "713"}},
        {"UT", {"801"}},
        {"VT", {"802"}},
        {"VA", {"703", "804"}},
        {"WA", {"206", "509", "360"}},
        {"WV", {"304"}},
        {"WI", {"414", "715", "608"}},
        {"WY", {"307"}},
        {"DC", {"202"}},
    },
    {
        {"Alberta",              {"403"}},
        {"British Columbia",     {"604"}},
        {"Manitoba",             {"204"}},
        {"Newfoundland",         {"709"}},
        {"New Brunswick",        {"506"}},
        {"Nova Scotia",          {"902"}},
        {"Ontario",              {"416", "519", "613", "705", "807", "905"}},
        {"Quebec",               {"514", "418", "819"}},
        {"Saskatchewan",         {"306"}},
        {"Prince Edward Island", {}},
    },
};
// clang-format on

// A slot of the index: 0 for no region, 1 to 51 for a state, then 52 to 61
// for the provinces 1 to 10.
using AreaCodeSlot = std::uint8_t;
constexpr AreaCodeSlot kNoSlot = 0;
constexpr AreaCodeSlot stateSlot(int regionNumber) {
  return static_cast<AreaCodeSlot>(regionNumber);
}
constexpr AreaCodeSlot provinceSlot(int regionNumber) {
  return static_cast<AreaCodeSlot>(kStateCount + regionNumber);
}

// Three digit characters as 0 to 999.
constexpr int digitTriple(std::string_view code) {
  return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

constexpr bool isListedCodeForm(std::string_view code) {
  if (code.size() != 3) return false;
  for (char c : code) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// What building the index found. The index is used only when every code has
// three digits and no code is in two places.
struct AreaCodeIndex {
  std::array<AreaCodeSlot, 1000> slots{};
  int entries = 0;
  bool wellFormed = true;
};

template <std::size_t kMost>
constexpr void addToIndex(const AreaCodeListOf<kMost>& list, AreaCodeSlot slot,
                          AreaCodeIndex& index) {
  for (const std::string_view& code : list.codes) {
    if (code.empty()) continue;
    ++index.entries;
    if (!isListedCodeForm(code) || index.slots[digitTriple(code)] != kNoSlot) {
      index.wellFormed = false;
      continue;
    }
    index.slots[digitTriple(code)] = slot;
  }
}

template <std::size_t kMost>
constexpr AreaCodeIndex buildAreaCodeIndex(
    const AreaCodeListsOf<kMost>& table) {
  AreaCodeIndex index;
  for (int k = 1; k <= kStateCount; ++k) {
    addToIndex(table.states[k - 1], stateSlot(k), index);
  }
  for (int k = 1; k <= kProvinceCount; ++k) {
    addToIndex(table.provinces[k - 1], provinceSlot(k), index);
  }
  return index;
}

inline constexpr AreaCodeIndex kAreaCodeIndex =
    buildAreaCodeIndex(kAreaCodeTable);
static_assert(kAreaCodeIndex.wellFormed,
              "every listed code is three digits and listed once");
static_assert(kAreaCodeIndex.entries == kListedCodeCount);

#endif  // ORVALMERE_TALLY_AREA_CODE_TABLE_H_
