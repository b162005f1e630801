// Fuzzes bbsview's reading of a bulletin's counts, behind --json, --csv,
// --svg and the bulletin's page, with arbitrary bytes. Checks:
// - bytes refused say why in one line of printable text, at a line from 1
//   to 23;
// - bytes read back are a whole bulletin: the bulletin's own composer,
//   given the counts, writes the same bytes (the telephone number in the
//   footer may be another board's);
// - the JSON of the counts is well formed, its strings say what was put in
//   them, and the CSV has four plain fields a line;
// - the time a bulletin was written reads back as the same time.
// The first eight bytes of the input are also a time, and its first 64
// bytes a file name, for the JSON.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "bulletin/compose.h"
#include "figures/figures.h"
#include "figures/labels.h"
#include "fuzz/json_check.h"
#include "fuzz/utf8_decode.h"
#include "layout/bulletin_layout.h"
#include "readback/bulletin_counts.h"
#include "readback/counts_output.h"
#include "regions/region_tables.h"
#include "tally/tally.h"

namespace {

constexpr std::size_t kBulletinSize = 3207;
constexpr std::size_t kLongestName = 64;
// The composer's own telephone number; a bulletin may hold another.
constexpr std::string_view kTelephone = "(555) 555-0199";

void check(bool condition) {
  if (!condition) std::abort();
}

void checkReason(const LayoutMismatch& mismatch) {
  check(mismatch.line >= 1 && mismatch.line <= 23);
  check(!mismatch.expected.empty());
  for (char c : mismatch.expected) check(c >= 0x20 && c < 0x7F);
}

// What a JSON reader gets back from jsonString(text): the text with every byte
// that starts no UTF-8 character as U+FFFD.
std::string asRead(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    char32_t code = 0;
    const std::size_t length = fuzzcheck::decodeUtf8(text, at, &code);
    out += length > 0 ? text.substr(at, length) : "\xEF\xBF\xBD";
    at += length > 0 ? length : 1;
  }
  return out;
}

// A JSON string that reads back as the text, and that neither a terminal nor a
// page's script takes for more than text.
void checkJsonString(std::string_view text) {
  const std::string json = jsonString(text);
  fuzzcheck::JsonReader reader;
  check(reader.read(json) && reader.strings.size() == 1);
  check(reader.strings[0] == asRead(text));
  check(json.find_first_of("<>&") == std::string::npos);
  for (std::size_t at = 0; at < json.size();) {
    char32_t code = 0;
    const std::size_t length = fuzzcheck::decodeUtf8(json, at, &code);
    check(length > 0 && !fuzzcheck::isControl(code));
    check(code != 0x2028 && code != 0x2029);
    at += length;
  }
}

long long daysFromCivil(long long year, long long month, long long day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear =
      (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra =
      yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// Digits of `text` from `at`: `count` of them, or for 0 as many as there are.
long long number(const std::string& text, std::size_t* at, std::size_t count) {
  long long value = 0;
  const std::size_t from = *at;
  while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9' &&
         (count == 0 || *at - from < count)) {
    value = value * 10 + (text[(*at)++] - '0');
  }
  check(*at > from && (count == 0 || *at - from == count));
  return value;
}

void expect(const std::string& text, std::size_t* at, char c) {
  check(*at < text.size() && text[(*at)++] == c);
}

// "YYYY-MM-DDTHH:MM:SSZ", with a year of four or more digits, that is the time
// given.
void checkTime(long long seconds) {
  const std::string text = isoUtc(seconds);
  std::size_t at = 0;
  const bool before = text[0] == '-';
  if (before) ++at;
  const std::size_t yearFrom = at;
  const long long year = number(text, &at, 0) * (before ? -1 : 1);
  check(at - yearFrom >= (before ? 3u : 4u));
  expect(text, &at, '-');
  const long long month = number(text, &at, 2);
  expect(text, &at, '-');
  const long long day = number(text, &at, 2);
  expect(text, &at, 'T');
  const long long hour = number(text, &at, 2);
  expect(text, &at, ':');
  const long long minute = number(text, &at, 2);
  expect(text, &at, ':');
  const long long second = number(text, &at, 2);
  check(text.substr(at) == "Z");
  check(month >= 1 && month <= 12 && day >= 1 && day <= 31);
  check(hour < 24 && minute < 60 && second < 60);
  check(daysFromCivil(year, month, day) ==
        seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0));
  const long long inDay = seconds % 86400 + (seconds % 86400 < 0 ? 86400 : 0);
  check(hour * 3600 + minute * 60 + second == inDay);
}

// A count read back has at most five digits, so a float holds it exactly.
CountField fieldOf(int count) {
  return makeCountField(static_cast<float>(count));
}

// The figures that show the counts read, as the composer takes them: each
// row's count in the field of the region it carries. A region with no row
// keeps an empty field, so the bytes composed differ.
Figures figuresOf(const BulletinCounts& counts) {
  Figures figures;
  for (const CountRow& row : counts.states) {
    check(row.region >= 1 && row.region <= kStateCount);
    check(row.label == kStateTable[row.region - 1].abbreviation);
    figures.stateFields[row.region - 1] = fieldOf(row.count);
  }
  // Prince Edward Island shows no count: Nova Scotia's row holds both.
  for (const CountRow& row : counts.provinces) {
    check(row.region >= 1 && row.region <= kProvinceCount &&
          row.region != layout::kPrinceEdwardIsland);
    std::string label(kProvinceTable[row.region - 1].name);
    if (row.region == layout::kNovaScotia) {
      label += "/ ";
      label += kProvinceTable[layout::kPrinceEdwardIsland - 1].name;
    }
    check(row.label == label);
    figures.provinceFields[row.region - 1] = fieldOf(row.count);
  }
  figures.provinceFields[layout::kPrinceEdwardIsland - 1] = makeCountField(0);
  figures.unitedStatesField = fieldOf(counts.unitedStates);
  figures.canadaField = fieldOf(counts.canada);
  figures.otherCountriesField = fieldOf(counts.otherCountries);
  return figures;
}

void checkRecomposes(std::string_view bytes, const BulletinCounts& counts) {
  check(bytes.size() == kBulletinSize);
  check(counts.states.size() == kStateCount);
  check(counts.provinces.size() == kProvinceCount - 1);
  Tally tally;
  const RegionLabels labels = initRegions(tally);
  std::string composed;
  composeBulletin(labels, figuresOf(counts), static_cast<float>(counts.total),
                  composed);
  const std::size_t telephone = composed.rfind(kTelephone);
  check(telephone != std::string::npos);
  composed.replace(telephone, kTelephone.size(),
                   bytes.substr(telephone, kTelephone.size()));
  check(composed == bytes);
}

// Four fields per line, none quoted: the header, then the rows.
void checkCsv(const std::string& csv, const std::string& written) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < csv.size(); ++lines) {
    const std::size_t end = csv.find('\n', at);
    check(end != std::string::npos);
    const std::string line = csv.substr(at, end - at);
    std::size_t commas = 0;
    for (char c : line) {
      check(c >= 0x20 && c < 0x7F && c != '"');
      commas += c == ',';
    }
    check(commas == 3);
    check(lines == 0 || line.substr(line.rfind(',') + 1) == written);
    at = end + 1;
  }
  check(lines == 1 + kStateCount + kProvinceCount - 1 + 4);
}

void checkOutputs(const BulletinCounts& counts, const std::string& name,
                  const std::string& written) {
  fuzzcheck::JsonReader reader;
  check(reader.read(countsAsJson(counts, name, written)));
  check(reader.strings.size() >= 4 && reader.strings[1] == asRead(name) &&
        reader.strings[3] == written);
  check(reader.read(countsAsJson(counts, std::nullopt, std::nullopt)));
  checkCsv(countsAsCsv(counts, written), written);
  checkCsv(countsAsCsv(counts, std::nullopt), "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string name(bytes.substr(0, kLongestName));
  long long seconds = 0;
  std::memcpy(&seconds, data, size < sizeof seconds ? size : sizeof seconds);
  checkTime(seconds);
  checkJsonString(name);

  BulletinCounts counts;
  LayoutMismatch mismatch;
  if (!readBulletinCounts(bytes, &counts, &mismatch)) {
    checkReason(mismatch);
    return 0;
  }
  checkRecomposes(bytes, counts);
  checkOutputs(counts, name, isoUtc(seconds));
  return 0;
}
