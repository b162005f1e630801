// End to end: boards made by make-users, counted by orvalmere, read back by
// bbsview --json and --csv, and checked against counts worked out here
// from the user file and the area-code lists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "regions/region_tables.h"
#include "tally/area_code_table.h"
#include "tests/support/golden_bulletin.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"

namespace {

// What a bulletin should show: label and count in the order bbsview gives
// them (states, then provinces, then the totals).
using Counts = std::vector<std::pair<std::string, int>>;

// The counts a run makes of `users`, from its records' first three
// telephone bytes.
Counts expectedCounts(const std::string& users) {
  // Filled with emplace, which keeps the first entry for a key. A code listed twice therefore
  // stays with the region met first, and the states are entered before the provinces.
  std::map<std::string, std::pair<bool, int>> regionOf;  // state?, number
  for (int k = 1; k <= kStateCount; ++k) {
    for (std::string_view code : kAreaCodeTable.states[k - 1].codes) {
      // An empty slot holds no code, and as a key it could equal no three-byte field.
      if (!code.empty())
        regionOf.emplace(std::string(code), std::pair{true, k});
    }
  }
  for (int k = 1; k <= kProvinceCount; ++k) {
    for (std::string_view code : kAreaCodeTable.provinces[k - 1].codes) {
      if (!code.empty())
        regionOf.emplace(std::string(code), std::pair{false, k});
    }
  }
  std::vector<int> states(kStateCount), provinces(kProvinceCount);
  // A record is 256 bytes. The division drops an incomplete record at the end, so the substr below
  // has its three bytes in each record it reads.
  const std::size_t records = users.size() / 256;
  for (std::size_t r = 0; r < records; ++r) {
    // The telephone field starts 78 bytes into the record: for r = 2 this reads bytes 590 to 592
    // of the file.
    auto found = regionOf.find(users.substr(r * 256 + 78, 3));
    // A caller with an unlisted code is not lost: the subtraction from the total below puts it in
    // Other Countries.
    if (found == regionOf.end()) continue;
    auto [state, k] = found->second;
    // The conditional yields one of the two vectors itself, not a copy, so the increment lands in
    // it. Region numbers start at 1 and the vectors at 0.
    ++(state ? states : provinces)[k - 1];
  }
  Counts counts;
  int unitedStates = 0, canada = 0;
  for (int k = 1; k <= kStateCount; ++k) {
    counts.emplace_back(kStateTable[k - 1].abbreviation, states[k - 1]);
    unitedStates += states[k - 1];
  }
  for (int k = 1; k <= kProvinceCount; ++k) {
    // Added before the name is looked at, so a count under Prince Edward Island is in Canada's
    // total although that province gets no row of its own.
    canada += provinces[k - 1];
    const std::string name(kProvinceTable[k - 1].name);
    if (name == "Nova Scotia") {
      counts.emplace_back("Nova Scotia/ Prince Edward Island",
                          provinces[k - 1]);
    } else if (name != "Prince Edward Island") {
      counts.emplace_back(name, provinces[k - 1]);
    }
  }
  const int total = static_cast<int>(records);
  // Other Countries is what remains of the records. With the golden bulletin's numbers, 1000
  // callers less 831 in states and 166 in provinces leave 3.
  counts.insert(counts.end(),
                {{"United States", unitedStates},
                 {"Canada", canada},
                 {"Other Countries", total - unitedStates - canada},
                 {"Total", total}});
  return counts;
}

// The rows of --csv, each checked to carry `written`.
Counts csvCounts(const std::string& csv, const std::string& written) {
  std::vector<std::string> rows = lines(csv);
  Counts counts;
  // A missing or different header gives an empty list, which cannot equal the 64 entries the
  // caller expects, so the comparison there fails.
  if (rows.empty() || rows[0] != "kind,label,count,written") return counts;
  // The label may hold blanks and a slash but no comma. The last field may be empty, so a missing
  // time shows up in the comparison with `written` and not as a malformed row.
  const std::regex row("(state|province|total),([^,]+),([0-9]+),(.*)");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    std::smatch m;
    if (!std::regex_match(rows[i], m, row)) {
      // A fatal ASSERT needs a function returning void. This one returns a value, so it records
      // the failure and gives back an empty list in place of a partial one.
      ADD_FAILURE() << rows[i];
      return {};
    }
    EXPECT_EQ(m[4], written) << rows[i];
    counts.emplace_back(m[2], std::stoi(m[3]));
  }
  return counts;
}

// The labels and counts of --json, in order, and the totals after them.
Counts jsonCounts(const std::string& json) {
  Counts counts;
  // Matches the objects of states and provinces alike, so their order in the output is the order
  // compared. The name is matched but not captured, since the expected counts carry labels.
  const std::regex row(
      "\\{\"label\": \"([^\"]+)\", \"name\": \"[^\"]+\", \"count\": "
      "([0-9]+)\\}");
  for (std::sregex_iterator m(json.begin(), json.end(), row), end; m != end;
       ++m) {
    counts.emplace_back((*m)[1], std::stoi((*m)[2]));
  }
  // The order has to be that of the totals at the end of expectedCounts, because the two vectors
  // are compared element by element.
  const std::pair<const char*, const char*> kTotals[] = {
      {"united_states", "United States"},
      {"canada", "Canada"},
      {"other_countries", "Other Countries"},
      {"total", "Total"}};
  for (const auto& [field, label] : kTotals) {
    std::smatch m;
    // The line break and exactly two blanks tie the match to a member at the outer indentation,
    // not to the same word deeper in the output.
    const std::regex total(std::string("\n  \"") + field + "\": ([0-9]+)");
    if (!std::regex_search(json, m, total)) return {};
    counts.emplace_back(label, std::stoi(m[1]));
  }
  return counts;
}

// When the file was last changed, as ISO 8601 UTC.
std::string modified(const std::string& path) {
  struct stat status = {};
  if (stat(path.c_str(), &status) != 0) return "";
  struct tm utc = {};
  gmtime_r(&status.st_mtime, &utc);
  // The text takes 20 characters for a four-digit year, and its closing zero byte fits as well.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Runs the programs inside a temporary directory, so the tests can use relative names. GoogleTest
// makes a new fixture for each test, so no files pass from one to the next. Standard input is
// /dev/null unless a test names another file, so a program that reads it meets the end at once.
class BbsviewCountsTest : public ::testing::Test {
 protected:
  ProgramResult run(const std::vector<std::string>& argv,
                    const std::string& input = "/dev/null") {
    ProgramOptions options;
    options.input = input;
    return runProgram(dir_.path(), argv, options);
  }

  TempDir dir_;
};

TEST_F(BbsviewCountsTest, ReadBackEqualsTheRunsCounts) {
  dir_.makeDirectory("BBS");
  dir_.makeDirectory("BBS/GEN");
  // The third line is the directory of USERS.DAT and the fourth the bulletin's path without its
  // .BBS, both written with DOS backslashes.
  dir_.write("VORMAK.CFG", "Board\r\nSysop\r\nBBS\\\r\nBBS\\GEN\\STATES\r\n");
  const std::string bulletin = dir_ / "BBS/GEN/STATES.BBS";
  // Empty, one caller, and boards of a few thousand of different mixes.
  const struct {
    int records;
    int seed;
  } kBoards[] = {{0, 1}, {1, 2}, {2477, 3}, {6000, 4}, {9300, 5}};
  for (const auto& board : kBoards) {
    const std::string what = std::to_string(board.records) + " callers";
    ASSERT_EQ(run({std::string(ORVALMERE_TOOLS_DIR) + "/make-users", "--force",
                   dir_ / "BBS/USERS.DAT", std::to_string(board.records),
                   std::to_string(board.seed)})
                  .status,
              0);
    const ProgramResult counted = run({ORVALMERE_BIN});
    ASSERT_EQ(counted.status, 0) << what << ": " << counted.out;
    const Counts expected = expectedCounts(dir_.read("BBS/USERS.DAT"));
    // Prince Edward Island shares a row, which leaves 9 for the provinces. The check also makes
    // sure that the empty list a failed parse returns can never pass as equal.
    ASSERT_EQ(expected.size(), 51u + 9u + 4u);

    const ProgramResult json = run({BBSVIEW_BIN, "--json", bulletin});
    ASSERT_EQ(json.status, 0) << what << ": " << json.err;
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(jsonCounts(json.out), expected) << what;
    EXPECT_NE(json.out.find("\"written\": \"" + modified(bulletin) + "\""),
              std::string::npos)
        << json.out;
    const ProgramResult csv = run({BBSVIEW_BIN, "--csv", bulletin});
    ASSERT_EQ(csv.status, 0) << what << ": " << csv.err;
    EXPECT_EQ(csvCounts(csv.out, modified(bulletin)), expected) << what;
  }
}

// A row has one name: the name --json gives it heads its row of the page's
// table, with its count, and titles its tile on the map.
TEST_F(BbsviewCountsTest, ARowHasOneNameInTheJsonThePageAndTheMap) {
  dir_.write("STATES.BBS", golden_bulletin::bytes());
  const ProgramResult json = run({BBSVIEW_BIN, "--json", "STATES.BBS"});
  const ProgramResult page = run({BBSVIEW_BIN, "--html", "STATES.BBS"});
  const ProgramResult map = run({BBSVIEW_BIN, "--svg", "STATES.BBS"});
  ASSERT_EQ(json.status + page.status + map.status, 0)
      << json.err << page.err << map.err;
  const std::regex row(
      "\\{\"label\": \"[^\"]+\", \"name\": \"([^\"]+)\", \"count\": "
      "([0-9]+)\\}");
  int rows = 0;
  for (std::sregex_iterator m(json.out.begin(), json.out.end(), row), end;
       m != end; ++m, ++rows) {
    const std::string name = (*m)[1], count = (*m)[2];
    const std::size_t at =
        page.out.find("<tr><th scope=\"row\">" + name + "</th>");
    ASSERT_NE(at, std::string::npos) << name;
    const std::string tableRow =
        page.out.substr(at, page.out.find('\n', at) - at);
    const std::string countCell = "<td class=\"n\">" + count + "</td></tr>";
    // Compares the end of the row with the count's cell. The minimum keeps the start from wrapping
    // below zero when the row is shorter than the cell: for 412 the cell is 27 characters.
    EXPECT_EQ(tableRow.substr(tableRow.size() -
                              std::min(tableRow.size(), countCell.size())),
              countCell);
    const std::string title = "<g><title>" + name + ": " + count +
                              (count == "1" ? " caller" : " callers");
    EXPECT_NE(map.out.find(title), std::string::npos) << name;
  }
  // Without this, a pattern that matched nothing would skip the loop and the test would pass with
  // no name checked.
  EXPECT_EQ(rows, 51 + 9);
  EXPECT_NE(json.out.find("\"name\": \"Nova Scotia and Prince Edward Island\""),
            std::string::npos);
}

// Anything but a bulletin of this layout: one line saying where it left
// the layout, nothing on standard output, status 1.
TEST_F(BbsviewCountsTest, RefusesAnotherFileInOneLine) {
  const std::string golden = golden_bulletin::bytes();
  dir_.write("STATES.BBS", golden);
  dir_.write("CUT.BBS", golden.substr(0, 2000));
  dir_.write("LONG.BBS", golden + std::string(1 << 20, 'x'));
  dir_.write("NOTES.TXT", "Callers By State\n");
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string err;
  } kCases[] = {
      {{"--json", "CUT.BBS"},
       "/dev/null",
       "bbsview: CUT.BBS: not a bulletin: line 14: expected the bottom of "
       "the provinces' box\n"},
      {{"--csv", "LONG.BBS"},
       "/dev/null",
       "bbsview: LONG.BBS: not a bulletin: line 23: expected the end of the "
       "file\n"},
      {{"--csv", "-"},
       dir_ / "NOTES.TXT",
       "bbsview: standard input: not a bulletin: line 1: expected the "
       "board's codes\n"},
      {{"--json", "NONE.BBS"},
       "/dev/null",
       "bbsview: NONE.BBS: No such file or directory\n"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> argv = c.args;
    argv.insert(argv.begin(), BBSVIEW_BIN);
    const ProgramResult outcome = run(argv, c.input);
    EXPECT_EQ(outcome.status, 1) << c.err;
    EXPECT_EQ(outcome.err, c.err);
    // The layout is checked before anything is written, so a refused file leaves no partial JSON
    // or CSV behind.
    EXPECT_EQ(outcome.out, "") << c.err;
  }
  // From a pipe there is no time of writing to give.
  const ProgramResult piped =
      run({"/bin/sh", "-c", "cat STATES.BBS | '" BBSVIEW_BIN "' --json -"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  // The name is null too, since the operand "-" names no file.
  EXPECT_NE(piped.out.find("\"file\": null,\n  \"written\": null,\n"),
            std::string::npos)
      << piped.out;
}

}  // namespace
