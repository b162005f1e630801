/*
 * Renders a finished dry run, a CheckedRun, as text for a terminal or as one JSON object.
 * checkAsText and checkAsJson read the same fields and share codesWord, threeDigits and kBeyond,
 * so the two agree on wording and code format. They differ in detail: the text aligns columns and
 * shortens the list of unlisted area codes, while the JSON gives that list in full. Paths go
 * through shownOnTerminal in the one and jsonString in the other.
 */
#include "run/check_output.h"

#include <algorithm>
#include <vector>

#include "failure/failure.h"
#include "readback/counts_output.h"
#include "run/report.h"

namespace {

// What only writing can meet, and so a dry run cannot foresee.
const char* const kBeyond[] = {
    "a full disk or a spent quota",
    "an attribute of the earlier bulletin that cannot be carried over",
    "the rename that puts the new bulletin in place",
};

// Any choice other than kListed reads as "current", so a new value of AreaCodeChoice would need
// its own word here.
const char* codesWord(AreaCodeChoice codes) {
  return codes == AreaCodeChoice::kListed ? "listed" : "current";
}

// Pads with zeros on the left: 7 becomes "007". The min keeps the unsigned subtraction from
// wrapping when the text is longer than three, and such a text comes out unchanged.
std::string threeDigits(int code) {
  std::string text = std::to_string(code);
  return std::string(3 - std::min<std::size_t>(3, text.size()), '0') + text;
}

// Text already at or over the width is kept whole, so a long label pushes its column right and is
// not cut. The width counts bytes.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string rightAligned(std::uint64_t number, std::size_t width) {
  std::string text = std::to_string(number);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Eight states to a line, as "  AL    3".
void appendStates(std::string& out, const std::vector<CountRow>& states) {
  // An entry takes 2 + 3 + 5 = 10 columns while its label and count fit, so eight fill 80. The
  // single test for a line end covers both a full line and the last entry, so 51 states make six
  // full lines and one of three, and a list of exactly 8 gets no blank line after it.
  for (std::size_t i = 0; i < states.size(); ++i) {
    out += "  " + padded(states[i].label, 3) +
           rightAligned(static_cast<std::uint64_t>(states[i].count), 5);
    if (i % 8 == 7 || i + 1 == states.size()) out += "\n";
  }
}

// The count ends at column 44 (2 + 36 + 6) as long as the label and number fit their widths.
void appendLine(std::string& out, const std::string& label,
                std::uint64_t count) {
  out += "  " + padded(label, 36) + rightAligned(count, 6) + "\n";
}

void appendOtherCountries(std::string& out, const OtherCountries& other) {
  out += "\nOther Countries, by what the telephone field holds:\n";
  appendLine(out, "blank or zeroed numbers", other.blank());
  appendLine(out, "numbers outside North America", other.abroad());
  appendLine(out, "area codes the table does not list", other.unlisted());
  // The codes are printed in the order unlistedCodes returns them, up to kMostCodesShown; the line
  // after the loop tells how many were left out.
  const std::vector<OtherCountries::CodeCount> codes = other.unlistedCodes();
  for (std::size_t i = 0; i < codes.size() && i < kMostCodesShown; ++i) {
    // The extra indent is part of the label and so is padded with it, which keeps these counts in
    // the same column as the others.
    appendLine(out, "  " + threeDigits(codes[i].code), codes[i].count);
  }
  if (codes.size() > kMostCodesShown) {
    out += "    and " + std::to_string(codes.size() - kMostCodesShown) +
           " codes more (--json lists them all)\n";
  }
  appendLine(out, "forms the reader cannot read", other.unread());
  for (const std::string& example : other.unreadExamples()) {
    out += "    \"" + example + "\"\n";
  }
}

// The separator goes before each row but the first, so no comma trails, which JSON forbids. An
// empty list still gives a valid array. These rows hold only label and count, without the name
// that countsAsJson adds.
std::string jsonRows(const std::vector<CountRow>& rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out += i == 0 ? "\n" : ",\n";
    out += "    {\"label\": " + jsonString(rows[i].label) +
           ", \"count\": " + std::to_string(rows[i].count) + "}";
  }
  return out + "\n  ]";
}

// Codes are written as strings because a JSON number cannot begin with a zero, as "007" does.
std::string jsonCodes(const OtherCountries& other) {
  std::string out = "[";
  const std::vector<OtherCountries::CodeCount> codes = other.unlistedCodes();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    out += i == 0 ? "" : ", ";
    out += "{\"code\": \"" + threeDigits(codes[i].code) +
           "\", \"count\": " + std::to_string(codes[i].count) + "}";
  }
  return out + "]";
}

std::string jsonStrings(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    out += (i == 0 ? "" : ", ") + jsonString(texts[i]);
  }
  return out + "]";
}

// The result starts at its opening brace and ends without a comma, so the caller supplies the key
// and what follows. Its inner indents assume it sits one level deep in checkAsJson's object.
std::string jsonOtherCountries(const OtherCountries& other) {
  return "{\n    \"blank\": " + std::to_string(other.blank()) +
         ",\n    \"outside_north_america\": " + std::to_string(other.abroad()) +
         ",\n    \"unlisted_area_codes\": " + std::to_string(other.unlisted()) +
         ",\n    \"unlisted_by_code\": " + jsonCodes(other) +
         ",\n    \"unread\": " + std::to_string(other.unread()) +
         ",\n    \"unread_examples\": " + jsonStrings(other.unreadExamples()) +
         "\n  }";
}

}  // namespace

std::string checkAsText(const CheckedRun& run) {
  const BulletinCounts& counts = run.counts;
  std::string out = "A dry run: no file is written or made.\n";
  out += std::string("Area codes: ") + codesWord(run.codes) + "\n";
  out += "Reads:  " + shownOnTerminal(run.configPath) + "\n";
  // The record count is grouped for a reader here, whereas checkAsJson writes plain digits, since
  // a JSON number takes no separators.
  out += "Reads:  " + shownOnTerminal(run.userFilePath) + ", " +
         groupedNumber(run.records) + " records\n";
  out += "Writes: " + shownOnTerminal(run.bulletinPath) +
         (run.replaces ? ", in place of the file there\n" : ", a new file\n");
  out += "\nThe bulletin would show:\n";
  appendStates(out, counts.states);
  // Provinces get a line each through appendLine, so their counts line up with the totals below;
  // only the states are packed several to a line.
  for (const CountRow& row : counts.provinces) {
    appendLine(out, row.label, static_cast<std::uint64_t>(row.count));
  }
  appendLine(out, "United States",
             static_cast<std::uint64_t>(counts.unitedStates));
  appendLine(out, "Canada", static_cast<std::uint64_t>(counts.canada));
  appendLine(out, "Other Countries",
             static_cast<std::uint64_t>(counts.otherCountries));
  appendLine(out, "Total", static_cast<std::uint64_t>(counts.total));
  appendOtherCountries(out, run.other);
  out +=
      "\nA run would get as far as writing the bulletin. A dry run "
      "cannot foresee\nthe failures that only writing meets:\n";
  for (const char* beyond : kBeyond) out += std::string("  ") + beyond + "\n";
  return out;
}

std::string checkAsJson(const CheckedRun& run) {
  const BulletinCounts& counts = run.counts;
  // Copied into a vector because jsonStrings takes one; the text form loops over the same array,
  // so an entry added to kBeyond shows up in both.
  std::vector<std::string> beyond(std::begin(kBeyond), std::end(kBeyond));
  std::string out = "{\n";
  // codesWord goes in without jsonString, which holds only while its words contain nothing that
  // needs escaping.
  out += std::string("  \"area_codes\": \"") + codesWord(run.codes) + "\",\n";
  out += "  \"configuration\": " + jsonString(run.configPath) + ",\n";
  out += "  \"user_file\": " + jsonString(run.userFilePath) + ",\n";
  out += "  \"records\": " + std::to_string(run.records) + ",\n";
  out += "  \"bulletin\": " + jsonString(run.bulletinPath) + ",\n";
  out += std::string("  \"replaces\": ") + (run.replaces ? "true" : "false") +
         ",\n";
  out += "  \"states\": " + jsonRows(counts.states) + ",\n";
  out += "  \"provinces\": " + jsonRows(counts.provinces) + ",\n";
  out += "  \"united_states\": " + std::to_string(counts.unitedStates) + ",\n";
  out += "  \"canada\": " + std::to_string(counts.canada) + ",\n";
  out +=
      "  \"other_countries\": " + std::to_string(counts.otherCountries) + ",\n";
  out += "  \"total\": " + std::to_string(counts.total) + ",\n";
  out +=
      "  \"other_countries_by_kind\": " + jsonOtherCountries(run.other) + ",\n";
  // The last member, so it closes the object with no comma after it; a member added below must
  // move the comma.
  out += "  \"beyond_a_dry_run\": " + jsonStrings(beyond) + "\n}\n";
  return out;
}
