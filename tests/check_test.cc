// orvalmere --check, the dry run, on the built program: what it says a run
// would read, write and count, why callers count as Other Countries, and
// that it fails as a run would without touching a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/json_value.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_dir.h"

namespace {

// One of each kind of Other Countries, and callers in NY, TX and Ontario.
const std::vector<std::string> kFields = {
    "212-555-0100",
    "212-555-0101",
    "212-555-0102",
    "214-555-0142",
    "416-555-0100",
    "(214) 555-0142",
    "",
    std::string(13, '\0'),
    "+44 20 7946 0",
    "011 33 1 2345",
    "469-555-0100",
    "469-555-0101",
    "999-555-0100",
    "\x1b[2J ask",
};

void makeFieldBoard(const TempDir& dir) {
  makeBoard(dir, kExactNames);
  dir.write(std::string(kExactNames.userDirectory) + "/" + kExactNames.userFile,
            userRecordsOfFields(kFields));
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

double numberAt(const JsonValue& object, const std::string& key) {
  const JsonValue* value = object.member(key);
  return value && value->kind == JsonValue::kNumber ? value->number : -1;
}

// The rows of a "states" or "provinces" array, as "label=count" lines.
std::string rowsOf(const JsonValue& object, const std::string& key) {
  std::string rows;
  const JsonValue* list = object.member(key);
  if (!list) return "none";
  for (const JsonValue& row : list->items) {
    const JsonValue* label = row.member("label");
    rows += (label ? label->text : "?") + "=" +
            std::to_string(static_cast<int>(numberAt(row, "count"))) + "\n";
  }
  return rows;
}

// `text` with the board's own directory written as BOARD.
std::string inBoard(std::string text, const TempDir& dir) {
  for (std::size_t at; (at = text.find(dir.path())) != std::string::npos;) {
    text.replace(at, dir.path().size(), "BOARD");
  }
  return text;
}

}  // namespace

TEST(CheckTest, TextSaysWhatARunWouldReadWriteAndCount) {
  TempDir dir;
  makeFieldBoard(dir);
  const Snapshot before = Snapshot::of(dir.path());
  const ProgramResult result =
      runProgram(dir.path(), {ORVALMERE_BIN, "--check"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(Snapshot::of(dir.path()) == before)
      << before.differences(Snapshot::of(dir.path()));
  const std::string& out = result.out;
  for (const std::string& line : std::vector<std::string>{
           "Area codes: listed\n",
           "Reads:  " + dir.path() + "/VORMAK.CFG\n",
           "Reads:  " + dir.path() + "/BBS/USERS.DAT, 14 records\n",
           "Writes: " + dir.path() +
               "/BBS/GEN/STATES.BBS, in place of the file there\n",
           "  NY     3\n  NC     0  ND     0",
           "  Ontario                                  1\n",
           "  United States                            4\n",
           "  Other Countries                          9\n",
           "  Total                                   14\n",
           "  blank or zeroed numbers                  2\n",
           "  numbers outside North America            2\n",
           "  area codes the table does not list       3\n",
           "    469                                    2\n"
           "    999                                    1\n"
           "  forms the reader cannot read             2\n"
           "    \"(214) 555-014\"\n"
           "    \"\\x1b[2J ask     \"\n",
           "A run would get as far as writing the bulletin.",
           "the rename that puts the new bulletin in place\n",
       }) {
    EXPECT_TRUE(has(out, line)) << line << "\nin:\n" << out;
  }
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

TEST(CheckTest, ANewBulletinIsSaidToBeNew) {
  TempDir dir;
  makeFieldBoard(dir);
  std::remove((dir / bulletinPath(kExactNames)).c_str());
  const std::set<std::string> before = dir.listing();
  const ProgramResult result =
      runProgram(dir.path(), {ORVALMERE_BIN, "--check"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(has(result.out, "/BBS/GEN/STATES.BBS, a new file\n"))
      << result.out;
  EXPECT_EQ(dir.listing(), before);
}

// The JSON has the same keys every time, its counts are those the bulletin
// of a real run then holds, and its kinds add up to Other Countries.
TEST(CheckTest, JsonHoldsTheSameAsTheBulletinOfARun) {
  for (const char* codes : {"--area-codes=listed", "--area-codes=current"}) {
    SCOPED_TRACE(codes);
    TempDir dir;
    makeFieldBoard(dir);
    const ProgramResult check =
        runProgram(dir.path(), {ORVALMERE_BIN, "--check", "--json", codes});
    ASSERT_EQ(check.status, 0) << check.err;
    JsonValue json;
    ASSERT_TRUE(parseJson(check.out, &json)) << check.out;
    EXPECT_EQ(json.keys(),
              (std::vector<std::string>{
                  "area_codes", "configuration", "user_file", "records",
                  "bulletin", "replaces", "states", "provinces",
                  "united_states", "canada", "other_countries", "total",
                  "other_countries_by_kind", "beyond_a_dry_run"}));
    const JsonValue* kinds = json.member("other_countries_by_kind");
    ASSERT_TRUE(kinds);
    EXPECT_EQ(kinds->keys(),
              (std::vector<std::string>{
                  "blank", "outside_north_america", "unlisted_area_codes",
                  "unlisted_by_code", "unread", "unread_examples"}));
    EXPECT_EQ(numberAt(*kinds, "blank") +
                  numberAt(*kinds, "outside_north_america") +
                  numberAt(*kinds, "unlisted_area_codes") +
                  numberAt(*kinds, "unread"),
              numberAt(json, "other_countries"));
    EXPECT_EQ(numberAt(json, "records"), 14);
    EXPECT_EQ(json.member("bulletin")->text,
              dir.path() + "/BBS/GEN/STATES.BBS");

    ASSERT_EQ(runProgram(dir.path(), {ORVALMERE_BIN, codes}).status, 0);
    const ProgramResult read = runProgram(
        dir.path(), {BBSVIEW_BIN, "--json", bulletinPath(kExactNames)});
    JsonValue bulletin;
    ASSERT_TRUE(parseJson(read.out, &bulletin)) << read.out;
    EXPECT_EQ(rowsOf(json, "states"), rowsOf(bulletin, "states"));
    EXPECT_EQ(rowsOf(json, "provinces"), rowsOf(bulletin, "provinces"));
    for (const char* total :
         {"united_states", "canada", "other_countries", "total"}) {
      EXPECT_EQ(numberAt(json, total), numberAt(bulletin, total)) << total;
    }
  }
}

// By today's codes, (214) 555-0142 is read and counts in TX, and 469 is
// listed; what is left is foreign, blank, 999 and the escape.
TEST(CheckTest, TheBreakdownFollowsTheTableInUse) {
  TempDir dir;
  makeFieldBoard(dir);
  const ProgramResult result = runProgram(
      dir.path(), {ORVALMERE_BIN, "--check", "--json", "--area-codes=current"});
  ASSERT_EQ(result.status, 0) << result.err;
  JsonValue json;
  ASSERT_TRUE(parseJson(result.out, &json)) << result.out;
  const JsonValue& kinds = *json.member("other_countries_by_kind");
  EXPECT_EQ(numberAt(json, "other_countries"), 6);
  EXPECT_EQ(numberAt(kinds, "blank"), 2);
  EXPECT_EQ(numberAt(kinds, "outside_north_america"), 2);
  const JsonValue& codes = *kinds.member("unlisted_by_code");
  ASSERT_EQ(codes.items.size(), 1u);
  EXPECT_EQ(codes.items[0].member("code")->text, "999");
  ASSERT_EQ(kinds.member("unread_examples")->items.size(), 1u);
  EXPECT_EQ(kinds.member("unread_examples")->items[0].text,
            "\\x1b[2J ask     ");
}

// A failure of the bulletin's path or of the user file, before anything is
// written: the dry run ends as the run does, on both streams, and touches
// nothing.
TEST(CheckTest, FailsAsARunWouldAndTouchesNothing) {
  const struct {
    const char* name;
    const char* config;
    const char* makeDirectory;  // made before the run, or null
    unsigned bulletinMode;      // given to the earlier bulletin, or 0
  } kCases[] = {
      {"no bulletin directory", "A\r\nB\r\nBBS\\\r\nNONE\\STATES\r\n", nullptr,
       0},
      {"bad bulletin name", "A\r\nB\r\nBBS\\\r\nBBS\\GEN\\CALLERSTATES\r\n",
       nullptr, 0},
      {"bulletin is a directory", "A\r\nB\r\nBBS\\\r\nBBS\\GEN\\DIR\r\n",
       "BBS/GEN/DIR.BBS", 0},
      {"read-only bulletin", kExactNames.config, nullptr, 0444},
      {"no user file", "A\r\nB\r\nBBS\r\nBBS\\GEN\\STATES\r\n", nullptr, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir runDir;
    TempDir checkDir;
    for (const TempDir* dir : {&runDir, &checkDir}) {
      makeBoard(*dir, kExactNames);
      dir->write("VORMAK.CFG", c.config);
      if (c.makeDirectory) dir->makeDirectory(c.makeDirectory);
      if (c.bulletinMode) {
        chmod((*dir / bulletinPath(kExactNames)).c_str(), c.bulletinMode);
      }
    }
    const Snapshot before = Snapshot::of(checkDir.path());
    const ProgramResult run = runProgram(runDir.path(), {ORVALMERE_BIN});
    const ProgramResult check =
        runProgram(checkDir.path(), {ORVALMERE_BIN, "--check"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(check.status, run.status);
    EXPECT_EQ(check.out, run.out);
    EXPECT_EQ(inBoard(check.err, checkDir), inBoard(run.err, runDir));
    EXPECT_TRUE(Snapshot::of(checkDir.path()) == before)
        << before.differences(Snapshot::of(checkDir.path()));
  }
}

// Where the run's user may not write the bulletin's directory, the dry run
// says so as the making of the new file would.
TEST(CheckTest, ADirectoryThatCannotBeWrittenIsRefused) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "root writes any directory; the fault sweep covers this "
                    "refusal in process";
  }
  TempDir runDir;
  TempDir checkDir;
  for (const TempDir* dir : {&runDir, &checkDir}) {
    makeBoard(*dir, kExactNames);
    chmod((*dir / kExactNames.bulletinDirectory).c_str(), 0555);
  }
  const ProgramResult run = runProgram(runDir.path(), {ORVALMERE_BIN});
  const ProgramResult check =
      runProgram(checkDir.path(), {ORVALMERE_BIN, "--check"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, run.out);
  // The same words as the run's, for the directory of its own board.
  std::string runErr = run.err;
  const std::size_t at = runErr.find(runDir.path());
  ASSERT_NE(at, std::string::npos) << runErr;
  runErr.replace(at, runDir.path().size(), checkDir.path());
  EXPECT_EQ(check.err, runErr);
  EXPECT_EQ(
      check.err.rfind(
          "orvalmere: " + checkDir.path() + "/BBS/GEN: Permission denied", 0),
      0u)
      << check.err;
  for (const TempDir* dir : {&runDir, &checkDir}) {
    chmod((*dir / kExactNames.bulletinDirectory).c_str(), 0755);
  }
}
