#include "tally/area_codes.h"

#include "tally/area_code_table.h"

namespace {

// The forms a number is typed in after its optional trunk prefix: N is a
// digit, and the first three of them are the area code.
constexpr std::string_view kNumberForms[] = {
    "NNN-NNN-NNNN", "(NNN)NNN-NNNN", "(NNN) NNN-NNNN",
    "NNN.NNN.NNNN", "NNN NNN NNNN",  "NNNNNNNNNN",
};
constexpr std::string_view kTrunkPrefixes[] = {"+1 ", "+1", "1-",
                                               "1 ",  "1",  ""};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isPadding(char c) { return c == ' ' || c == '\0'; }

// Whether the field holds `form` from `at` on, as far as the field reaches;
// a number that ends within the field is followed by padding only.
bool holdsForm(std::string_view field, std::size_t at, std::string_view form) {
  for (const char wanted : form) {
    if (at == field.size()) return true;
    const char c = field[at++];
    if (wanted == 'N' ? !isDigit(c) : c != wanted) return false;
  }
  for (; at < field.size(); ++at) {
    if (!isPadding(field[at])) return false;
  }
  return true;
}

AreaCodeRegion regionOfSlot(AreaCodeSlot slot) {
  if (slot == kNoSlot) return {AreaCodeRegion::kNone, 0};
  if (slot <= stateSlot(kStateCount)) return {AreaCodeRegion::kState, slot};
  return {AreaCodeRegion::kProvince, slot - kStateCount};
}

}  // namespace

int typedAreaCode(std::string_view telephone) {
  for (const std::string_view prefix : kTrunkPrefixes) {
    if (telephone.substr(0, prefix.size()) != prefix) continue;
    for (const std::string_view form : kNumberForms) {
      if (!holdsForm(telephone, prefix.size(), form)) continue;
      return digitTriple(telephone.substr(prefix.size() + (form[0] == '('), 3));
    }
  }
  return 0;
}

AreaCodeRegion regionOfAreaCode(const AreaCode& code) {
  return regionOfSlot(areaCodeSlot(code));
}
