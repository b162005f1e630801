/*
 * Defines the two region tables, where an entry's position fixes its region number, so moving or
 * inserting one renumbers those after it. The header must come first: its extern declarations give
 * these const arrays external linkage, which they would otherwise lack.
 */
#include "regions/region_tables.h"

// 50 states in order of their full names, then the District of Columbia.
const StateEntry kStateTable[kStateCount] = {
    {"AL", "Alabama"},
    {"AK", "Alaska"},
    {"AZ", "Arizona"},
    {"AR", "Arkansas"},
    {"CA", "California"},
    {"CO", "Colorado"},
    {"CT", "Connecticut"},
    {"DE", "Delaware"},
    {"FL", "Florida"},
    {"GA", "Georgia"},
    {"HI", "Hawaii"},
    {"ID", "Idaho"},
    {"IL", "Illinois"},
    {"IN", "Indiana"},
    {"IA", "Iowa"},
    {"KS", "Kansas"},
    {"KY", "Kentucky"},
    {"LA", "Louisiana"},
    {"ME", "Maine"},
    {"MD", "Maryland"},
    {"MA", "Massachusetts"},
    {"MI", "Michigan"},
    {"MN", "Minnesota"},
    {"MS", "Mississippi"},
    {"MO", "Missouri"},
    {"MT", "Montana"},
    {"NE", "Nebraska"},
    {"NV", "Nevada"},
    {"NH", "New Hampshire"},
    {"NJ", "New Jersey"},
    {"NM", "New Mexico"},
    {"NY", "New York"},
    {"NC", "North Carolina"},
    {"ND", "North Dakota"},
    {"OH", "Ohio"},
    {"OK", "Oklahoma"},
    {"OR", "Oregon"},
    {"PA", "Pennsylvania"},
    {"RI", "Rhode Island"},
    {"SC", "South Carolina"},
    {"SD", "South Dakota"},
    {"TN", "Tennessee"},
    {"TX", "Texas"},
    {"UT", "Utah"},
    {"VT", "Vermont"},
    {"VA", "Virginia"},
    {"WA", "Washington"},
    {"WV", "West Virginia"},
    {"WI", "Wisconsin"},
    {"WY", "Wyoming"},
    {"DC", "District of Columbia"},
};

// Here the name comes before the abbreviation, the reverse of the state table; both are string
// views, so swapped fields would still compile. Prince Edward Island stands last, which leaves 1
// to 9 for the rows a bulletin shows. Sorting the table by name would break that.
const ProvinceEntry kProvinceTable[kProvinceCount] = {
    {"Alberta", "AB"},               // 1
    {"British Columbia", "BC"},      // 2
    {"Manitoba", "MB"},              // 3
    {"Newfoundland", "NL"},          // 4
    {"New Brunswick", "NB"},         // 5
    {"Nova Scotia", "NS"},           // 6
    {"Ontario", "ON"},               // 7
    {"Quebec", "QC"},                // 8
    {"Saskatchewan", "SK"},          // 9
    {"Prince Edward Island", "PE"},  // 10
};
