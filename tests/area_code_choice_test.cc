// The table of area codes a run counts by: the current table is the one
// libphonenumber's data gives, a board of today's numbers counts in its
// states and provinces by it, and the default bulletin is the listed
// table's, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/golden_bulletin.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_dir.h"

namespace {

// The count shown in the cell of a label, as the bulletin writes it.
std::string cell(const std::string& label, const std::string& field) {
  return label + "@X1E" + field + "@X19\xb3";
}

std::string province(const std::string& name) {
  return " " + name + std::string(21 - name.size(), ' ');
}

constexpr char kConfig[] = "Board\r\nSysop\r\n\r\nSTATES\r\n";

}  // namespace

// Written again from the library where it is installed, the table must be
// the committed one to the byte.
TEST(AreaCodeChoiceTest, TheCurrentTableIsTheLibrarys) {
#if defined(WRITE_AREA_CODES_UNBUILT)
  FAIL() << "libphonenumber is installed, but tools/write-area-codes was not "
            "built: " WRITE_AREA_CODES_UNBUILT;
#elif !defined(WRITE_AREA_CODES_BIN)
  GTEST_SKIP() << "no tools/write-area-codes: it is built where "
                  "libphonenumber-dev and libicu-dev are installed";
#else
  TempDir dir;
  const ProgramResult result =
      runProgram(dir.path(), {WRITE_AREA_CODES_BIN, dir / "table.h"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string committed =
      readWhole(std::string(ORVALMERE_SOURCE_DIR) +
                "/src/tally/current_area_code_table.h");
  ASSERT_FALSE(committed.empty());
  EXPECT_TRUE(dir.read("table.h") == committed)
      << "src/tally/current_area_code_table.h is not what the library gives: "
         "run build/write-area-codes src/tally/current_area_code_table.h";
#endif
}

// Callers of codes opened after mid-1995, typed as people type them: by
// today's table each counts in its state or province, and the islands,
// toll-free numbers and junk in Other Countries.
TEST(AreaCodeChoiceTest, TodaysNumbersCountInTheirStatesAndProvinces) {
  const struct {
    const char* field;
    int times;
  } kFields[] = {
      {"469-555-0142", 5},     // TX
      {"(972)555-0142", 4},    // TX
      {"+1 832 555 0142", 3},  // TX, cut by the field
      {"1-347-555-0142", 7},   // NY
      {"646.555.0142", 2},     // NY
      {"7865550142", 6},       // FL
      {"+17205550142", 1},     // CO
      {"(778) 555-0142", 8},   // British Columbia
      {"1 647 555 0142", 9},   // Ontario
      {"438-555-0142", 2},     // Quebec
      {"867-555-0142", 3},     // the territories, with Alberta
      {"587-555-0142", 1},     // Alberta
      {"782-555-0142", 4},     // Nova Scotia, with Prince Edward Island
      {"787-555-0142", 2},     // Puerto Rico
      {"876-555-0142", 1},     // Jamaica
      {"800-555-0142", 1},     // toll-free
      {"N/A", 1},
      {"214-555", 1},            // no whole number
      {"(+1) 713 555 0142", 2},  // TX, cut on a blank
      {"(1) 512 555 0142", 1},   // TX
      {"+1 512 555", 1},         // padding after a short number
      {"217 097 8059", 1},       // IL, by both tables
  };
  std::vector<std::string> fields;
  for (const auto& f : kFields) fields.insert(fields.end(), f.times, f.field);
  TempDir dir;
  dir.write("VORMAK.CFG", kConfig);
  dir.write("USERS.DAT", userRecordsOfFields(fields));

  ProgramResult result =
      runProgram(dir.path(), {ORVALMERE_BIN, "--area-codes=current"});
  ASSERT_EQ(result.status, 0) << result.out;
  std::string bulletin = dir.read("STATES.BBS");
  ASSERT_EQ(bulletin.size(), 3207u);
  const struct {
    std::string label;
    const char* field;
  } kCells[] = {
      {" TX ", "   15 "},
      {" IL ", "    1 "},
      {" NY ", "    9 "},
      {" FL ", "    6 "},
      {" CO ", "    1 "},
      {" AL ", "    0 "},
      {province("British Columbia"), "    8 "},
      {province("Ontario"), "    9 "},
      {province("Quebec"), "    2 "},
      {province("Alberta"), "    4 "},
      {province("Nova Scotia/"), "    4 "},  // the row it shares
      {province("Other Countries"), "    7 "},
  };
  for (const auto& c : kCells) {
    EXPECT_NE(bulletin.find(cell(c.label, c.field)), std::string::npos)
        << "current: " << c.label << c.field;
  }

  // The listed table reads three bytes: only "214-555" and "217 097 8059"
  // begin with a code it lists.
  result = runProgram(dir.path(), {ORVALMERE_BIN});
  ASSERT_EQ(result.status, 0) << result.out;
  bulletin = dir.read("STATES.BBS");
  EXPECT_NE(bulletin.find(cell(" TX ", "    1 ")), std::string::npos);
  EXPECT_NE(bulletin.find(cell(" IL ", "    1 ")), std::string::npos);
  EXPECT_NE(bulletin.find(cell(province("Other Countries"), "   64 ")),
            std::string::npos);
}

// A board of the golden counts, its codes written out here: the default,
// the listed table named, and an argument that is not an option all write
// the golden bulletin, byte for byte.
TEST(AreaCodeChoiceTest, TheDefaultBulletinIsTheGoldenOne) {
  const struct {
    const char* code;
    int times;
  } kCodes[] = {
      {"907", 9},  {"714", 120}, {"305", 75}, {"312", 60}, {"212", 412},
      {"214", 98}, {"206", 44},  {"307", 1},  {"202", 12}, {"403", 20},
      {"604", 31}, {"902", 50},  {"416", 37}, {"514", 28}, {"999", 1},
      {"(21", 1},  {"   ", 1},
  };
  std::vector<std::string> codes;
  for (const auto& c : kCodes) codes.insert(codes.end(), c.times, c.code);
  ASSERT_EQ(codes.size(), static_cast<std::size_t>(golden_bulletin::kRecords));
  TempDir dir;
  dir.write("VORMAK.CFG", kConfig);
  dir.write("USERS.DAT", userRecords(codes));
  const std::vector<std::string> kArguments[] = {
      {},
      {"--area-codes=listed"},
      {"3"},
      {"--area-codes=current", "--area-codes=listed"}};
  for (const std::vector<std::string>& arguments : kArguments) {
    std::vector<std::string> command = {ORVALMERE_BIN};
    command.insert(command.end(), arguments.begin(), arguments.end());
    SCOPED_TRACE(arguments.empty() ? "no argument" : arguments.front());
    dir.write("STATES.BBS", "");
    const ProgramResult result = runProgram(dir.path(), command);
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_TRUE(dir.read("STATES.BBS") == golden_bulletin::bytes());
  }
}
