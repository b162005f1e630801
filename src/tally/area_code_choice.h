// Which table of area codes a run classifies by.
#ifndef ORVALMERE_TALLY_AREA_CODE_CHOICE_H_
#define ORVALMERE_TALLY_AREA_CODE_CHOICE_H_

// The codes listed in mid-1995, read as the first three bytes of the
// telephone field (the default, whose bulletin boards rely on), or today's
// codes, read from the number as people type it.
enum class AreaCodeChoice { kListed, kCurrent };

#endif  // ORVALMERE_TALLY_AREA_CODE_CHOICE_H_
