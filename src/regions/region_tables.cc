#include "regions/region_tables.h"

// 50 states in order of their full names, then the District of Columbia.
const StateEntry kStateTable[kStateCount] = {
    {"AL"}, {"AK"}, {"AZ"}, {"AR"}, {"CA"}, {"CO"}, {"CT"}, {"DE"}, {"FL"},
    {"GA"}, {"HI"}, {"ID"}, {"IL"}, {"IN"}, {"IA"}, {"KS"}, {"KY"}, {"LA"},
    {"ME"}, {"MD"}, {"MA"}, {"MI"}, {"MN"}, {"MS"}, {"MO"}, {"MT"}, {"NE"},
    {"NV"}, {"NH"}, {"NJ"}, {"NM"}, {"NY"}, {"NC"}, {"ND"}, {"OH"}, {"OK"},
    {"OR"}, {"PA"}, {"RI"}, {"SC"}, {"SD"}, {"TN"}, {"TX"}, {"UT"}, {"VT"},
    {"VA"}, {"WA"}, {"WV"}, {"WI"}, {"WY"}, {"DC"},
};

const ProvinceEntry kProvinceTable[kProvinceCount] = {
    {"Alberta"},               // 1
    {"British Columbia"},      // 2
    {"Manitoba"},              // 3
    {"Newfoundland"},          // 4
    {"New Brunswick"},         // 5
    {"Nova Scotia"},           // 6
    {"Ontario"},               // 7
    {"Quebec"},                // 8
    {"Saskatchewan"},          // 9
    {"Prince Edward Island"},  // 10
};
