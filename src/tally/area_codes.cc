#include "tally/area_code_table.h"
#include "tally/tally.h"

namespace {

// "000" is no listed code, so slot 0 doubles as the answer for anything
// that is not three digits and the lookup needs no branch.
static_assert(kAreaCodeIndex.slots[0] == kNoSlot);

AreaCodeSlot slotOf(const AreaCode& code) {
  const unsigned d0 = static_cast<unsigned char>(code[0]) - unsigned{'0'};
  const unsigned d1 = static_cast<unsigned char>(code[1]) - unsigned{'0'};
  const unsigned d2 = static_cast<unsigned char>(code[2]) - unsigned{'0'};
  const bool digits = (d0 < 10) & (d1 < 10) & (d2 < 10);
  return kAreaCodeIndex.slots[digits ? d0 * 100 + d1 * 10 + d2 : 0];
}

}  // namespace

AreaCodeRegion regionOfAreaCode(const AreaCode& code) {
  const AreaCodeSlot slot = slotOf(code);
  if (slot == kNoSlot) return {AreaCodeRegion::kNone, 0};
  if (slot <= stateSlot(kStateCount)) return {AreaCodeRegion::kState, slot};
  return {AreaCodeRegion::kProvince, slot - kStateCount};
}

void classifyAreaCode(const AreaCode& code, Tally& tally) {
  const AreaCodeSlot slot = slotOf(code);
  if (slot == kNoSlot) return;
  if (slot <= stateSlot(kStateCount)) {
    tally.stateCounters[slot - 1] += 1.0f;
  } else {
    tally.provinceCounters[slot - provinceSlot(1)] += 1.0f;
  }
}
