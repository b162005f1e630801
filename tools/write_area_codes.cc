// write-area-codes FILE: writes today's North American area codes per state and
// province, as the source file of the current table. The places come from
// libphonenumber's offline geocoding data, asked about NPA-555-0100. That
// number is in the fictional range, which no town owns, so the answer is the
// code's own place. If a table below cannot put a code in a row, the tool stops
// and writes nothing.
#include <phonenumbers/geocoding/phonenumber_offline_geocoder.h>
#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>
#include <unicode/locid.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "regions/region_tables.h"

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberOfflineGeocoder;
using i18n::phonenumbers::PhoneNumberUtil;

// A row as the region tables name it: a state's abbreviation or a province's
// name. Empty means Other Countries.
struct Place {
  std::string_view name;  // as the library writes it
  std::string_view row;
};

// The library's names of the states and provinces. A place without its own row
// counts where the listed table counted it: the territories (867) with Alberta,
// as 403 counted them, and Prince Edward Island with Nova Scotia, whose row
// holds 902. A code of no place (toll free, personal and other services) is
// named by the country alone.
constexpr Place kPlaceNames[] = {
    {"Alabama", "AL"},
    {"Alaska", "AK"},
    {"Arizona", "AZ"},
    {"Arkansas", "AR"},
    {"California", "CA"},
    {"Colorado", "CO"},
    {"Connecticut", "CT"},
    {"Delaware", "DE"},
    {"Florida", "FL"},
    {"Georgia", "GA"},
    {"Hawaii", "HI"},
    {"Idaho", "ID"},
    {"Illinois", "IL"},
    {"Indiana", "IN"},
    {"Iowa", "IA"},
    {"Kansas", "KS"},
    {"Kentucky", "KY"},
    {"Louisiana", "LA"},
    {"Maine", "ME"},
    {"Maryland", "MD"},
    {"Massachusetts", "MA"},
    {"Michigan", "MI"},
    {"Minnesota", "MN"},
    {"Mississippi", "MS"},
    {"Missouri", "MO"},
    {"Montana", "MT"},
    {"Nebraska", "NE"},
    {"Nevada", "NV"},
    {"New Hampshire", "NH"},
    {"New Jersey", "NJ"},
    {"New Mexico", "NM"},
    {"New York", "NY"},
    {"North Carolina", "NC"},
    {"North Dakota", "ND"},
    {"Ohio", "OH"},
    {"Oklahoma", "OK"},
    {"Oregon", "OR"},
    {"Pennsylvania", "PA"},
    {"Rhode Island", "RI"},
    {"South Carolina", "SC"},
    {"South Dakota", "SD"},
    {"Tennessee", "TN"},
    {"Texas", "TX"},
    {"Utah", "UT"},
    {"Vermont", "VT"},
    {"Virginia", "VA"},
    {"Washington State", "WA"},
    {"West Virginia", "WV"},
    {"Wisconsin", "WI"},
    {"Wyoming", "WY"},
    {"Washington D.C.", "DC"},
    {"Alberta", "Alberta"},
    {"British Columbia", "British Columbia"},
    {"Manitoba", "Manitoba"},
    {"Newfoundland and Labrador", "Newfoundland"},
    {"New Brunswick", "New Brunswick"},
    {"Nova Scotia/Prince Edward Island", "Nova Scotia"},
    {"Ontario", "Ontario"},
    {"Quebec", "Quebec"},
    {"Saskatchewan", "Saskatchewan"},
    {"Northwest Territories/Nunavut/Yukon", "Alberta"},
    // A city the library names without its state.
    {"Philadelphia", "PA"},
    {"United States", ""},
    {"Canada", ""},
};

// The postal abbreviations after a town ("Dallas, TX"). The states'
// abbreviations are their rows; the provinces' and territories' are these.
constexpr Place kProvinceAbbreviations[] = {
    {"AB", "Alberta"},      {"BC", "British Columbia"}, {"MB", "Manitoba"},
    {"NL", "Newfoundland"}, {"NB", "New Brunswick"},    {"NS", "Nova Scotia"},
    {"PE", "Nova Scotia"},  {"ON", "Ontario"},          {"QC", "Quebec"},
    {"SK", "Saskatchewan"}, {"NT", "Alberta"},          {"NU", "Alberta"},
    {"YT", "Alberta"},
};

// The plan's other members, by the library's region codes. Puerto Rico, the
// Pacific and Virgin Islands and the Caribbean count as Other Countries, as
// does every code the listed table lacks.
constexpr std::string_view kOtherMembers[] = {
    "AG", "AI", "AS", "BB", "BM", "BS", "DM", "DO", "GD", "GU", "JM", "KN",
    "KY", "LC", "MP", "MS", "PR", "SX", "TC", "TT", "VC", "VG", "VI",
};

// Where a code counts: a row, empty for Other Countries, or none when the
// tables cannot place it.
std::optional<std::string_view> rowOf(const std::string& region,
                                      const std::string& description) {
  for (std::string_view member : kOtherMembers) {
    if (region == member) return "";
  }
  if (region != "US" && region != "CA") return std::nullopt;
  const std::size_t comma = description.rfind(", ");
  if (comma == std::string::npos) {
    for (const Place& place : kPlaceNames) {
      if (description == place.name) return place.row;
    }
    return std::nullopt;
  }
  const std::string postal = description.substr(comma + 2);
  for (const StateEntry& state : kStateTable) {
    if (postal == state.abbreviation) return state.abbreviation;
  }
  for (const Place& place : kProvinceAbbreviations) {
    if (postal == place.name) return place.row;
  }
  return std::nullopt;
}

bool isState(std::string_view row) {
  for (const StateEntry& state : kStateTable) {
    if (row == state.abbreviation) return true;
  }
  return false;
}

// A row of the wrong country is a fault in the tables above.
bool inItsCountry(const std::string& region, std::string_view row) {
  return row.empty() || isState(row) == (region == "US");
}

using Rows = std::map<std::string_view, std::vector<int>>;

// Each row's codes, or false after saying which code could not be placed.
bool placeEveryCode(Rows& rows) {
  const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
  const PhoneNumberOfflineGeocoder geocoder;
  const icu::Locale english("en");
  for (int code = 200; code <= 999; ++code) {
    PhoneNumber number;
    number.set_country_code(1);
    number.set_national_number(
        static_cast<unsigned long long>(code) * 10000000 + 5550100);
    std::string region;
    util.GetRegionCodeForNumber(number, &region);
    if (region == "ZZ") continue;  // no code of the plan
    const std::string description =
        geocoder.GetDescriptionForValidNumber(number, english);
    const std::optional<std::string_view> row = rowOf(region, description);
    if (!row || !inItsCountry(region, *row)) {
      std::cerr << "write-area-codes: cannot place " << code << " (" << region
                << ", \"" << description << "\")\n";
      return false;
    }
    if (!row->empty()) rows[*row].push_back(code);
  }
  return true;
}

void writeRow(std::ostream& out, std::string_view name,
              const std::vector<int>& codes) {
  std::string line = "        {\"" + std::string(name) + "\", {";
  const std::size_t indent = line.size();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    std::string item = "\"" + std::to_string(codes[i]) + "\"";
    if (i + 1 < codes.size()) item += ",";
    if (i > 0 && line.size() + 1 + item.size() > 79) {
      out << line << "\n";
      line = std::string(indent, ' ');
    } else if (i > 0) {
      line += " ";
    }
    line += item;
  }
  out << line << "}},\n";
}

std::size_t mostCodes(const Rows& rows) {
  std::size_t most = 0;
  for (const auto& row : rows) most = std::max(most, row.second.size());
  return most;
}

std::size_t allCodes(const Rows& rows) {
  std::size_t all = 0;
  for (const auto& row : rows) all += row.second.size();
  return all;
}

void writeTable(std::ostream& out, Rows& rows) {
  out << "// Today's North American area codes per region, written by\n"
         "// tools/write-area-codes from libphonenumber's offline geocoding\n"
         "// data; a test writes it again and fails on any difference. Not\n"
         "// to be edited: run the tool instead.\n"
         "#ifndef ORVALMERE_TALLY_CURRENT_AREA_CODE_TABLE_H_\n"
         "#define ORVALMERE_TALLY_CURRENT_AREA_CODE_TABLE_H_\n\n"
         "#include <cstddef>\n\n"
         "#include \"tally/area_code_table.h\"\n\n"
         "inline constexpr char kCurrentAreaCodeSource[] =\n"
         "    \"libphonenumber " ORVALMERE_PHONENUMBER_VERSION
         ", data of " ORVALMERE_PHONENUMBER_DATE "\";\n\n"
      << "constexpr std::size_t kMostCurrentCodesPerRegion = "
      << mostCodes(rows) << ";\n"
      << "constexpr int kCurrentCodeCount = " << allCodes(rows) << ";\n\n"
      << "// clang-format off\n"
         "inline constexpr AreaCodeListsOf<kMostCurrentCodesPerRegion>\n"
         "    kCurrentAreaCodeTable = {\n    {\n";
  for (const StateEntry& state : kStateTable) {
    writeRow(out, state.abbreviation, rows[state.abbreviation]);
  }
  out << "    },\n    {\n";
  for (const ProvinceEntry& province : kProvinceTable) {
    writeRow(out, province.name, rows[province.name]);
  }
  out << "    },\n};\n// clang-format on\n\n"
         "#endif  // ORVALMERE_TALLY_CURRENT_AREA_CODE_TABLE_H_\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write-area-codes FILE\n";
    return 2;
  }
  Rows rows;
  if (!placeEveryCode(rows)) return 1;
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  writeTable(out, rows);
  out.close();
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
