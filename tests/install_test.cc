// What an operator installs: `cmake --install` into a prefix, and the Debian
// package that cpack makes, unpacked; the installed programs run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/process_runner.h"
#include "tests/support/program_finder.h"
#include "tests/support/temp_dir.h"

namespace {

// The build: its make-users, its pages and its CPack configuration.
constexpr char kBuild[] = ORVALMERE_TOOLS_DIR;
constexpr char kVersion[] = ORVALMERE_VERSION;

// What both the prefix and the package hold, below the prefix.
const std::vector<std::string> kInstalled = {
    "bin/orvalmere",
    "bin/bbsview",
    "share/man/man1/orvalmere.1.gz",
    "share/man/man1/bbsview.1.gz",
    "share/doc/orvalmere/README.md",
    "share/doc/orvalmere/examples/board/VORMAK.CFG",
    "share/doc/orvalmere/examples/orvalmere.service",
    "share/doc/orvalmere/examples/orvalmere.timer",
    "share/doc/orvalmere/examples/crontab",
};

std::string quoted(const std::string& text) { return "'" + text + "'"; }

void expectInstalled(const std::string& prefix) {
  for (const std::string& name : kInstalled) {
    EXPECT_EQ(access((prefix + "/" + name).c_str(), R_OK), 0) << name;
  }
  for (const char* program : {"bin/orvalmere", "bin/bbsview"}) {
    EXPECT_EQ(access((prefix + "/" + program).c_str(), X_OK), 0) << program;
  }
  ProgramResult version =
      runProgram(prefix, {prefix + "/bin/bbsview", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("bbsview (Orvalmere) ") + kVersion + "\n");
}

// Runs the installed orvalmere on the sample board installed with it.
void expectSampleBoardRuns(const std::string& prefix) {
  TempDir board;
  ASSERT_EQ(
      runShell(board.path(),
               "cp " +
                   quoted(prefix + "/share/doc/orvalmere/examples/board/"
                                   "VORMAK.CFG") +
                   " . && " + quoted(std::string(kBuild) + "/make-users") +
                   " USERS.DAT 1000 1")
          .status,
      0);
  ProgramResult run = runProgram(board.path(), {prefix + "/bin/orvalmere"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  const std::string bulletin = board.read("STATES.BBS");
  EXPECT_EQ(bulletin.size(), 3207u);
  EXPECT_NE(bulletin.find(" Total                @X1E 1000 "),
            std::string::npos);
}

}  // namespace

TEST(InstallTest, PrefixHoldsBothProgramsAndPages) {
  TempDir prefix;
  ProgramResult install = runShell(
      prefix.path(), quoted(ORVALMERE_CMAKE_COMMAND) + " --install " +
                         quoted(kBuild) + " --prefix " + quoted(prefix.path()));
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  expectInstalled(prefix.path());
  expectSampleBoardRuns(prefix.path());

  // The pages carry the project's version.
  for (const char* page : {"orvalmere", "bbsview"}) {
    ProgramResult text = runShell(
        prefix.path(),
        "gzip -dc " +
            quoted(prefix / (std::string("share/man/man1/") + page + ".1.gz")));
    ASSERT_EQ(text.status, 0) << page;
    EXPECT_NE(text.out.find(std::string("\"Orvalmere ") + kVersion + "\""),
              std::string::npos)
        << page;
  }
}

// The pages as they are installed render without a warning.
TEST(InstallTest, PagesRenderCleanly) {
  if (findProgram("groff").empty()) GTEST_SKIP() << "groff is not installed";
  TempDir scratch;
  for (const char* page : {"orvalmere", "bbsview"}) {
    const std::string built = std::string(kBuild) + "/man/" + page + ".1.gz";
    ProgramResult groff = runShell(
        scratch.path(), "gzip -dc " + quoted(built) + " | groff -man -ww -z");
    EXPECT_EQ(groff.status, 0) << page;
    EXPECT_EQ(groff.err, "") << page;
  }
}

TEST(InstallTest, DebianPackageRunsTheSampleBoard) {
  for (const char* tool : {"dpkg", "dpkg-deb", "dpkg-shlibdeps"}) {
    if (findProgram(tool).empty()) {
      GTEST_SKIP() << tool << " is not installed: no Debian package made";
    }
  }
  TempDir scratch;
  ProgramResult arch = runShell(scratch.path(), "dpkg --print-architecture");
  ASSERT_EQ(arch.status, 0);
  const std::string deb = std::string("orvalmere_") + kVersion + "_" +
                          arch.out.substr(0, arch.out.find('\n')) + ".deb";

  ProgramResult pack = runShell(
      scratch.path(), quoted(ORVALMERE_CPACK_COMMAND) + " -G DEB --config " +
                          quoted(std::string(kBuild) + "/CPackConfig.cmake") +
                          " -B " + quoted(scratch / "out"));
  ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
  ASSERT_TRUE(scratch.exists("out/" + deb)) << pack.out;

  ProgramResult depends =
      runShell(scratch.path(),
               "dpkg-deb -f " + quoted(scratch / ("out/" + deb)) + " Depends");
  EXPECT_NE(depends.out.find("libc6"), std::string::npos) << depends.out;
  ASSERT_EQ(
      runShell(scratch.path(),
               "dpkg-deb -x " + quoted(scratch / ("out/" + deb)) + " root")
          .status,
      0);
  const std::string prefix = scratch / "root/usr";
  expectInstalled(prefix);
  expectSampleBoardRuns(prefix);
}
