#include "tally/area_codes.h"

#include "tally/area_code_table.h"

AreaCodeRegion regionOfAreaCode(const AreaCode& code) {
  const AreaCodeSlot slot = areaCodeSlot(code);
  if (slot == kNoSlot) return {AreaCodeRegion::kNone, 0};
  if (slot <= stateSlot(kStateCount)) return {AreaCodeRegion::kState, slot};
  return {AreaCodeRegion::kProvince, slot - kStateCount};
}
