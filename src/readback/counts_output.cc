#include "readback/counts_output.h"

#include <cstdio>

#include "readback/region_names.h"
#include "screen/utf8.h"

namespace {

// Days since 1970-01-01 as a civil date (the proleptic Gregorian calendar).
void civilDate(long long days, long long* year, int* month, int* day) {
  // Starting years on 1 March puts the leap day last, so it shifts no other month. Day 0 becomes
  // 719468: era 4, day 135080 of it, year 369, day 306, month 10 from March, which is 1 January
  // 1970.
  const long long shifted = days + 719468;  // from 0000-03-01
  // Division truncates toward zero, so negative values are moved down first; dayOfEra then stays
  // within 0 to 146096.
  const long long era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const long long dayOfEra = shifted - era * 146097;
  // Takes out the leap days before dividing by 365. On the era's last day, 146096, the last term
  // keeps the year at 399 instead of 400.
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear =
      dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Five months from March take 153 days, so day 306 gives 1532 / 153 = 10, January.
  const long long monthFromMarch = (5 * dayOfYear + 2) / 153;
  *day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  *month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3
                                                : monthFromMarch - 9);
  *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}

// The code must fit four hex digits; a larger one would need a surrogate pair.
void appendEscape(std::string& out, unsigned code) {
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04x", code);
  out += text;
}

// One ASCII byte of a JSON string.
void appendAscii(std::string& out, char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '<':
    case '>':
    case '&':
      break;  // so the text can sit in a page's script
    default:
      if (c >= 0x20 && c != 0x7F) {
        out += c;
        return;
      }
  }
  appendEscape(out, static_cast<unsigned char>(c));
}

// Each row with its label, its name and its count. A row whose region is not
// known, as a history may hold, is named by its label.
void appendRows(std::string& out, const char* key,
                const std::vector<CountRow>& rows,
                std::string (*nameOf)(int region)) {
  out += "  \"";
  out += key;
  out += "\": [\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Appended in pieces: a history repeats this for millions of rows.
    const CountRow& row = rows[i];
    out += "    {\"label\": ";
    out += jsonString(row.label);
    out += ", \"name\": ";
    out +=
        row.region > 0 ? jsonString(nameOf(row.region)) : jsonString(row.label);
    out += ", \"count\": ";
    out += std::to_string(row.count);
    out += "}";
    out += i + 1 < rows.size() ? ",\n" : "\n";
  }
  out += "  ],\n";
}

std::string jsonOrNull(const std::optional<std::string>& text) {
  return text ? jsonString(*text) : "null";
}

}  // namespace

// For -1 the quotient is 0 and the remainder -1, so it becomes day -1 and second 86399, which is
// 23:59:59.
std::string isoUtc(long long seconds) {
  // Rounded down, without stepping past the range of a file's time.
  const bool early = seconds % 86400 < 0;
  const long long days = seconds / 86400 - (early ? 1 : 0);
  const long long inDay = seconds % 86400 + (early ? 86400 : 0);
  long long year = 0;
  int month = 0, day = 0;
  civilDate(days, &year, &month, &day);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lldZ",
                year, month, day, inDay / 3600, inDay / 60 % 60, inDay % 60);
  return text;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = 0;
    const std::size_t length = utf8Character(text, at, &code);
    if (length == 0) {
      // Skips one byte only, so a valid character right after a bad byte is still read.
      out += "\\ufffd";
      ++at;
      continue;
    }
    if (length == 1) {
      appendAscii(out, text[at]);
    } else if (isTerminalControl(code) || code == 0x2028 || code == 0x2029) {
      // Escaped, so JSON shown on a terminal shows what it says. U+2028 and
      // U+2029 end a line in a script, though not in JSON.
      appendEscape(out, static_cast<unsigned>(code));
    } else {
      out.append(text.substr(at, length));
    }
    at += length;
  }
  return out + "\"";
}

std::string countsAsJson(const BulletinCounts& counts,
                         const std::optional<std::string>& file,
                         const std::optional<std::string>& written) {
  std::string out = "{\n";
  out += "  \"file\": " + jsonOrNull(file) + ",\n";
  out += "  \"written\": " + jsonOrNull(written) + ",\n";
  appendRows(out, "states", counts.states, stateName);
  appendRows(out, "provinces", counts.provinces, provinceRowName);
  out += "  \"united_states\": " + std::to_string(counts.unitedStates) + ",\n";
  out += "  \"canada\": " + std::to_string(counts.canada) + ",\n";
  out +=
      "  \"other_countries\": " + std::to_string(counts.otherCountries) + ",\n";
  out += "  \"total\": " + std::to_string(counts.total) + "\n}\n";
  return out;
}

namespace {

// A field as CSV quotes it: in quotes, its quotes doubled, when it holds a
// comma, a quote or a line end. A history from another program may hold any
// label.
void appendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) out += c == '"' ? "\"\"" : std::string(1, c);
  out += '"';
}

}  // namespace

void appendCsvRows(std::string& out, const BulletinCounts& counts,
                   std::string_view before, std::string_view after) {
  const auto rows = [&](const char* kind, const std::vector<CountRow>& list) {
    for (const CountRow& row : list) {
      out.append(before).append(kind).append(",");
      appendCsvField(out, row.label);
      out.append(",").append(std::to_string(row.count)).append(after);
    }
  };
  rows("state", counts.states);
  rows("province", counts.provinces);
  rows("total", {{"United States", counts.unitedStates},
                 {"Canada", counts.canada},
                 {"Other Countries", counts.otherCountries},
                 {"Total", counts.total}});
}

std::string countsAsCsv(const BulletinCounts& counts,
                        const std::optional<std::string>& written) {
  std::string out = "kind,label,count,written\n";
  appendCsvRows(out, counts, "", "," + written.value_or("") + "\n");
  return out;
}
