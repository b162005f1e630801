/*
 * Gives small fixed bodies to the region and bulletin functions: the tables hold empty entries,
 * and classifyAreaCode leaves the tally as it was.
 */
#include "regions/regions.h"
#include "bulletin/bulletin.h"
const StateEntry StateTable[kStateCount] = {};
const ProvinceEntry ProvinceTable[kProvinceCount] = {};
RegionLabels initRegions(Tally& t) { t = Tally{}; return {}; }
// Drops the fraction and puts a space in front, so 2.9 gives " 2".
std::string numberText(float v) { return " " + std::to_string((long)v); }
CountField makeCountField(float v) { return numberText(v); }
std::string makeGrandTotalField(float v) { return numberText(v); }
Figures computeFigures(const Tally&) { return {}; }
AreaCode areaCodeOf(const UserRecord& r) { return {char(r.bytes[78]), char(r.bytes[79]), char(r.bytes[80])}; }
void classifyAreaCode(const AreaCode&, Tally&) {}
void composeBulletin(const RegionLabels&, const Figures&, float, std::string& out) { out += "BULLETIN\r\n"; }
