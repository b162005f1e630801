// Runs the built make-users tool and checks the user files it writes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tally/tally.h"

namespace {

namespace fs = std::filesystem;

class MakeUsers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (fs::temp_directory_path() / "make-users-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The exit status of make-users run with the given arguments; what it
  // says on standard error is kept in the directory.
  int run(const std::string& arguments) {
    const std::string command = std::string("'") + ORVALMERE_TOOLS_DIR +
                                "/make-users' " + arguments + " 2>'" +
                                (dir_ / "stderr").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string make(const std::string& name, const std::string& arguments) {
    const fs::path path = dir_ / name;
    EXPECT_EQ(run("'" + path.string() + "' " + arguments), 0);
    return read(name);
  }

  fs::path dir_;
};

TEST_F(MakeUsers, WholeRecordsTheSameForASeed) {
  const std::string a = make("a.dat", "1000 7");
  EXPECT_EQ(a.size(), 1000 * kRecordSize);
  EXPECT_EQ(make("b.dat", "1000 7"), a);
  EXPECT_NE(make("c.dat", "1000 8"), a);
  EXPECT_EQ(make("d.dat", "0").size(), 0u);
  // A longer file starts with the same records.
  EXPECT_EQ(make("e.dat", "20000 7").substr(0, a.size()), a);
}

TEST_F(MakeUsers, MostlyListedCodesWithEveryOtherKindPresent) {
  const std::string file = make("users.dat", "4000 3");
  ASSERT_EQ(file.size(), 4000 * kRecordSize);
  int listed = 0, unlistedDigits = 0, blank = 0, zero = 0, other = 0;
  for (std::size_t at = 0; at < file.size(); at += kRecordSize) {
    UserRecord record;
    std::copy(file.begin() + at, file.begin() + at + kRecordSize,
              record.bytes.begin());
    const AreaCode code = areaCodeOf(record);
    const std::string text(code.data(), code.size());
    if (regionOfAreaCode(code).kind != AreaCodeRegion::kNone) {
      ++listed;
    } else if (text.find_first_not_of("0123456789") == std::string::npos) {
      ++unlistedDigits;
    } else if (text == "   ") {
      ++blank;
    } else if (text == std::string(3, '\0')) {
      ++zero;
    } else {
      ++other;
    }
    const std::string name = file.substr(at, 25);
    EXPECT_EQ(name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ "),
              std::string::npos)
        << "record " << at / kRecordSize + 1;
    EXPECT_NE(name[0], ' ');
  }
  EXPECT_GT(listed, 3200);
  EXPECT_GT(unlistedDigits, 100);
  EXPECT_GT(blank, 10);
  EXPECT_GT(zero, 10);
  EXPECT_GT(other, 50);
}

TEST_F(MakeUsers, RefusesBadArguments) {
  const std::string path = "'" + (dir_ / "x.dat").string() + "'";
  const std::string usage = "usage: make-users [--force] FILE N [SEED]\n";
  const struct {
    std::string arguments;
    int status;
    std::string err;  // "" for any text
  } kCases[] = {
      {"", 2, usage},
      {path, 2, usage},
      {path + " 12x", 2, usage},
      {path + " -1", 2, usage},
      {path + " 10 seed", 2, usage},
      {path + " 10 1 2", 2, usage},
      {path + " 18446744073709551616", 2, usage},
      {"'" + (dir_ / "missing" / "x.dat").string() + "' 10", 1, ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(run(c.arguments), c.status) << c.arguments;
    if (!c.err.empty()) {
      EXPECT_EQ(read("stderr"), c.err) << c.arguments;
    }
    EXPECT_NE(read("stderr"), "") << c.arguments;
    EXPECT_FALSE(fs::exists(dir_ / "x.dat")) << c.arguments;
  }
}

TEST_F(MakeUsers, ReplacesAFileOnlyWithForce) {
  const fs::path path = dir_ / "USERS.DAT";
  std::ofstream(path, std::ios::binary) << "the board's own callers";
  EXPECT_EQ(run("'" + path.string() + "' 10 1"), 1);
  EXPECT_EQ(read("stderr"), "make-users: " + path.string() +
                                " exists; give --force to replace it\n");
  EXPECT_EQ(read("USERS.DAT"), "the board's own callers");

  EXPECT_EQ(run("--force '" + path.string() + "' 10 1"), 0);
  EXPECT_EQ(read("stderr"), "");
  EXPECT_EQ(read("USERS.DAT").size(), 10 * kRecordSize);
}

}  // namespace
