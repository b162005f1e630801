// Which table of area codes a run classifies by.
#ifndef ORVALMERE_TALLY_AREA_CODE_CHOICE_H_
#define ORVALMERE_TALLY_AREA_CODE_CHOICE_H_

// Two tables. The default holds the codes listed in mid-1995 and reads the
// first three bytes of the telephone field; boards rely on it. The other holds
// today's codes and reads the number as people type it.
enum class AreaCodeChoice { kListed, kCurrent };

#endif  // ORVALMERE_TALLY_AREA_CODE_CHOICE_H_
