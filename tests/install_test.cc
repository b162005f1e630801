// What an operator installs: `cmake --install` into a prefix, and the Debian
// package that cpack makes, unpacked; the installed programs run.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"
#include "tests/support/program_finder.h"
#include "tests/support/systemd_units.h"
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
    "share/bash-completion/completions/orvalmere",
    "share/bash-completion/completions/bbsview",
    "share/doc/orvalmere/README.md",
    "share/doc/orvalmere/BENCHMARKS.md",
    "share/doc/orvalmere/doc/DEVELOPING.md",
    "share/doc/orvalmere/doc/TESTING.md",
    "share/doc/orvalmere/copyright",
    "share/doc/orvalmere/examples/board/VORMAK.CFG",
    "share/doc/orvalmere/examples/board/USERS.DAT",
    "share/doc/orvalmere/examples/crontab",
    "lib/systemd/system/orvalmere@.service",
    "lib/systemd/system/orvalmere@.timer",
    "lib/systemd/system/orvalmere@.path",
};
constexpr char kService[] = "lib/systemd/system/orvalmere@.service";
// The board the tests name as an instance, as systemd-escape --path gives it.
constexpr char kBoardInstance[] = "srv-bbs";

// Each link from an installed document to a file, as "name: target", that
// leads to no installed file. Links to the web and to a heading of the same
// document are not followed, nor README's to LICENSE, which is installed as
// `copyright`, as README says.
std::string brokenDocumentLinks(const std::string& docs) {
  return runShell(
             docs,
             "find . -name '*.md' | while read -r doc; do "
             "grep -oE '\\]\\([^)#]+' \"$doc\" | cut -c3- | "
             "grep -v -e '^[a-z]*:' -e '^LICENSE$' | while read -r target; do "
             "[ -e \"$(dirname \"$doc\")/$target\" ] || "
             "echo \"$doc: $target\"; done; done")
      .out;
}

// What is installed in `prefix`, to run from `runsFrom` (the package's
// from /usr).
void expectInstalled(const std::string& prefix, const std::string& runsFrom) {
  for (const std::string& name : kInstalled) {
    EXPECT_EQ(access((prefix + "/" + name).c_str(), R_OK), 0) << name;
  }
  for (const char* program : {"bin/orvalmere", "bin/bbsview"}) {
    EXPECT_EQ(access((prefix + "/" + program).c_str(), X_OK), 0) << program;
  }
  ProgramResult version =
      runProgram(prefix, {prefix + "/bin/bbsview", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1),
            std::string("bbsview (Orvalmere) ") + kVersion + "\n");
  // The service starts the program where it runs from.
  EXPECT_NE(readWhole(prefix + "/" + kService)
                .find("\nExecStart=" + runsFrom + "/bin/orvalmere\n"),
            std::string::npos);
  // README's links to the developers' and testers' pages hold where it is
  // installed too.
  EXPECT_EQ(brokenDocumentLinks(prefix + "/share/doc/orvalmere"), "");
}

// A copy of the installed sample board, run by the installed orvalmere as
// README shows, writes its bulletin.
void expectSampleBoardRuns(const std::string& prefix) {
  TempDir scratch;
  ASSERT_EQ(
      runShell(scratch.path(),
               "cp -R " +
                   shellQuote(prefix + "/share/doc/orvalmere/examples/board") +
                   " board")
          .status,
      0);
  ProgramResult run =
      runProgram(scratch / "board", {prefix + "/bin/orvalmere"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "");
  const std::string bulletin = scratch.read("board/STATES.BBS");
  EXPECT_EQ(bulletin.size(), 3207u);
  EXPECT_NE(bulletin.find(" Total                @X1E  100 "),
            std::string::npos);
}

// Every directory below `root` that is not 0755, one a line.
std::string directoriesNot0755(const std::string& root) {
  return runShell(root, "find . -type d ! -perm 0755 -printf '%m %p\\n'").out;
}

// The members of the ar archive `deb`, each as its name and its mode, one
// a line; or what is wrong with the archive.
std::string arMembers(const std::string& deb) {
  const std::string bytes = readWhole(deb);
  if (bytes.compare(0, 8, "!<arch>\n") != 0) return "not an ar archive\n";
  std::string members;
  std::size_t at = 8;
  while (at < bytes.size()) {
    if (bytes.size() - at < 60) return members + "a header cut short\n";
    const std::string header = bytes.substr(at, 60);
    const std::string name = header.substr(0, header.find(' '));
    const std::string mode = header.substr(40, header.find(' ', 40) - 40);
    const std::size_t size = std::stoul(header.substr(48, 10));
    members += name + " " + mode + "\n";
    at += 60 + size + size % 2;
  }
  return members;
}

// The programs the tests run from the build, each as its name, mode and time
// of last write, one a line.
std::string builtPrograms() {
  std::ostringstream programs;
  for (const char* name :
       {"orvalmere", "bbsview", "make-users", "orvalmere_tests"}) {
    struct stat st {};
    programs << name;
    if (stat((std::string(kBuild) + "/" + name).c_str(), &st) != 0) {
      programs << " missing\n";
      continue;
    }
    programs << " " << std::oct << (st.st_mode & 07777) << std::dec << " "
             << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec << "\n";
  }
  return programs.str();
}

// The package cpack makes from the build, as a packager makes it, unpacked.
class DebianPackage {
 public:
  // Makes it, the maintainer from DEBFULLNAME and DEBEMAIL, or unset when
  // `email` is empty; under umask 077, which must not show in it. Says in
  // missing() why it made none.
  void make(const std::string& fullName = "", const std::string& email = "") {
    for (const char* tool : {"dpkg", "dpkg-deb", "dpkg-shlibdeps"}) {
      if (findProgram(tool).empty()) {
        missing_ =
            std::string(tool) + " is not installed: no Debian package made";
        return;
      }
    }
    ProgramResult arch = runShell(scratch_.path(), "dpkg --print-architecture");
    ASSERT_EQ(arch.status, 0);
    deb_ = scratch_ / ("out/orvalmere_" + std::string(kVersion) + "-1_" +
                       arch.out.substr(0, arch.out.find('\n')) + ".deb");
    // cpack builds the tree before it installs (the preinstall target). The
    // tests beside this one run the built programs, and a build here would
    // link them again under umask 077, while they run. make only says what
    // it would build (MAKEFLAGS=n): the package holds the build as it is, as
    // every other test runs it.
    std::string env =
        "env -u DEBFULLNAME -u DEBEMAIL -u NAME -u EMAIL MAKEFLAGS=n";
    if (!email.empty()) {
      env += " DEBFULLNAME=" + shellQuote(fullName) +
             " DEBEMAIL=" + shellQuote(email);
    }
    const std::string built = builtPrograms();
    ProgramResult pack =
        runShell(scratch_.path(),
                 "umask 077 && " + env + " " +
                     shellQuote(ORVALMERE_CPACK_COMMAND) + " -G DEB --config " +
                     shellQuote(std::string(kBuild) + "/CPackConfig.cmake") +
                     " -B " + shellQuote(scratch_ / "out"));
    ASSERT_EQ(pack.status, 0) << pack.out << pack.err;
    EXPECT_EQ(builtPrograms(), built)
        << "cpack built the programs again: its build tool ignores MAKEFLAGS";
    ASSERT_EQ(access(deb_.c_str(), R_OK), 0) << pack.out;
    ASSERT_EQ(
        runShell(scratch_.path(), "dpkg-deb -x " + shellQuote(deb_) + " root")
            .status,
        0);
  }
  // Why no package was made, or "".
  const std::string& missing() const { return missing_; }
  const std::string& deb() const { return deb_; }
  std::string root() const { return scratch_ / "root"; }
  std::string prefix() const { return scratch_ / "root/usr"; }
  std::string field(const std::string& name) const {
    ProgramResult value = runShell(
        scratch_.path(), "dpkg-deb -f " + shellQuote(deb_) + " " + name);
    return value.out.substr(0, value.out.find('\n'));
  }
  const TempDir& scratch() const { return scratch_; }

 private:
  TempDir scratch_;
  std::string missing_;
  std::string deb_;
};

// The packager the tests name: a reserved domain, no one's address.
constexpr char kPackagerName[] = "Package Test";
constexpr char kPackagerEmail[] = "package-test@example.org";

}  // namespace

TEST(InstallTest, PrefixHoldsBothProgramsAndPages) {
  TempDir prefix;
  // A prefix not there yet, under a umask that keeps others out.
  ProgramResult install = runShell(
      prefix.path(), "umask 077 && " + shellQuote(ORVALMERE_CMAKE_COMMAND) +
                         " --install " + shellQuote(kBuild) + " --prefix " +
                         shellQuote(prefix / "usr"));
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  expectInstalled(prefix / "usr", prefix / "usr");
  EXPECT_EQ(directoriesNot0755(prefix / "usr"), "");
  expectSampleBoardRuns(prefix / "usr");

  // The pages carry the project's version.
  for (const char* page : {"orvalmere", "bbsview"}) {
    ProgramResult text = runShell(
        prefix.path(),
        "gzip -dc " + shellQuote(prefix / (std::string("usr/share/man/man1/") +
                                           page + ".1.gz")));
    ASSERT_EQ(text.status, 0) << page;
    EXPECT_NE(text.out.find(std::string("\"Orvalmere ") + kVersion + "\""),
              std::string::npos)
        << page;
  }
}

// A directory that was there keeps its mode; only those made are 0755.
TEST(InstallTest, KeepsTheModeOfADirectoryThatWasThere) {
  TempDir prefix;
  prefix.makeDirectory("share");
  ASSERT_EQ(chmod((prefix / "share").c_str(), 02775), 0);
  ProgramResult install = runShell(
      prefix.path(), "umask 077 && " + shellQuote(ORVALMERE_CMAKE_COMMAND) +
                         " --install " + shellQuote(kBuild) + " --prefix " +
                         shellQuote(prefix.path()));
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  struct stat share {};
  ASSERT_EQ(stat((prefix / "share").c_str(), &share), 0);
  EXPECT_EQ(share.st_mode & 07777, 02775u);
  struct stat bin {};
  ASSERT_EQ(stat((prefix / "bin").c_str(), &bin), 0);
  EXPECT_EQ(bin.st_mode & 07777, 0755u);
}

// The pages as they are installed render without a warning.
TEST(InstallTest, PagesRenderCleanly) {
  if (findProgram("groff").empty()) GTEST_SKIP() << "groff is not installed";
  TempDir scratch;
  for (const char* page : {"orvalmere", "bbsview"}) {
    const std::string built = std::string(kBuild) + "/man/" + page + ".1.gz";
    ProgramResult groff =
        runShell(scratch.path(),
                 "gzip -dc " + shellQuote(built) + " | groff -man -ww -z");
    EXPECT_EQ(groff.status, 0) << page;
    EXPECT_EQ(groff.err, "") << page;
  }
}

TEST(InstallTest, DebianPackageRunsTheSampleBoard) {
  DebianPackage package;
  ASSERT_NO_FATAL_FAILURE(package.make());  // no DEBFULLNAME or DEBEMAIL
  if (!package.missing().empty()) GTEST_SKIP() << package.missing();
  EXPECT_NE(package.field("Depends").find("libc6"), std::string::npos);
  // bbsview's history links Debian's shared SQLite.
  EXPECT_NE(package.field("Depends").find("libsqlite3-0"), std::string::npos)
      << package.field("Depends");
  // The maintainer is the builder, user@host, as Debian's tools name them.
  const std::string user = getpwuid(geteuid())->pw_name;
  EXPECT_NE(package.field("Maintainer").find("<" + user + "@"),
            std::string::npos)
      << package.field("Maintainer");
  EXPECT_EQ(directoriesNot0755(package.root()), "");
  // Nor does the umask show in the archive's own headers.
  EXPECT_EQ(arMembers(package.deb()),
            "debian-binary 100644\ncontrol.tar.gz 100644\n"
            "data.tar.gz 100644\n");
  expectInstalled(package.prefix(), "/usr");
  expectSampleBoardRuns(package.prefix());
  EXPECT_NE(readWhole(package.prefix() + "/share/doc/orvalmere/copyright")
                .find("\nLicense: Expat\n"),
            std::string::npos);
}

// lintian finds no error and no warning: what Debian's archive would refuse.
TEST(InstallTest, DebianPackageIsLintianClean) {
  const std::string lintian = findProgram("lintian");
  if (lintian.empty()) GTEST_SKIP() << "lintian is not installed";
  DebianPackage package;
  ASSERT_NO_FATAL_FAILURE(package.make(kPackagerName, kPackagerEmail));
  if (!package.missing().empty()) GTEST_SKIP() << package.missing();
  EXPECT_EQ(package.field("Maintainer"),
            std::string(kPackagerName) + " <" + kPackagerEmail + ">");
  ProgramResult check =
      runShell(package.scratch().path(), shellQuote(lintian) + " " +
                                             shellQuote(package.deb()) +
                                             " | grep '^[EW]:' || true");
  EXPECT_EQ(check.out, "") << check.err;
  ProgramResult changelog = runShell(
      package.scratch().path(),
      "gzip -dc " + shellQuote(package.prefix() +
                               "/share/doc/orvalmere/changelog.Debian.gz"));
  EXPECT_NE(changelog.out.find(std::string(" -- ") + kPackagerName + " <" +
                               kPackagerEmail + ">  "),
            std::string::npos)
      << changelog.out;
}

// Both programs are built as Debian hardens its own: every line of
// hardening-check that can say yes does.
TEST(InstallTest, InstalledProgramsAreHardened) {
  const std::string check = findProgram("hardening-check");
  if (check.empty()) {
    GTEST_SKIP() << "hardening-check is not installed (devscripts)";
  }
  DebianPackage package;
  ASSERT_NO_FATAL_FAILURE(package.make());
  if (!package.missing().empty()) GTEST_SKIP() << package.missing();
  // hardening-check finds a stack-clash probe only in a function whose frame
  // passes a page, and a control-flow mark only where the C library's start
  // files carry one too: "unknown" there, and the mark's line is said.
  const bool startFilesMarked =
      runShell("/", "readelf -n \"$(" + shellQuote(ORVALMERE_CXX_COMPILER) +
                        " -print-file-name=Scrt1.o)\" | grep -q 'IBT, SHSTK'")
          .status == 0;
  if (!startFilesMarked) {
    std::cout << "[   NOTE   ] the C library's start files carry no control-"
                 "flow mark: no program here can have one\n";
  }
  // The sanitizer, fuzz and Debug builds leave the fortified functions out.
  constexpr bool kFortified = ORVALMERE_FORTIFIED;
  if (!kFortified) {
    std::cout << "[   NOTE   ] this build leaves the fortified functions "
                 "out: their line is not checked\n";
  }
  for (const char* program : {"orvalmere", "bbsview"}) {
    SCOPED_TRACE(program);
    ProgramResult report =
        runProgram("/", {check, package.prefix() + "/bin/" + program});
    std::istringstream lines(report.out);
    std::string line;
    int checked = 0;
    while (std::getline(lines, line)) {
      if (line.rfind(" ", 0) != 0) continue;
      ++checked;
      const std::string answer = line.substr(line.find(": ") + 2);
      if (line.find("Stack clash protection") != std::string::npos &&
          answer.rfind("unknown", 0) == 0) {
        continue;
      }
      if (line.find("Control flow integrity") != std::string::npos &&
          !startFilesMarked) {
        continue;
      }
      if (line.find("Fortify Source functions") != std::string::npos &&
          !kFortified) {
        continue;
      }
      EXPECT_EQ(answer.rfind("yes", 0), 0u) << line;
    }
    EXPECT_GE(checked, 5) << report.out << report.err;
  }
}

// The installed units: they verify as an instance for a board, and the
// service is sandboxed to a rating of 1.0 (SAFE) at most.
TEST(InstallTest, InstalledUnitsVerifyAndAreSandboxed) {
  const std::string analyze = findProgram("systemd-analyze");
  if (analyze.empty()) GTEST_SKIP() << "systemd-analyze is not installed";
  DebianPackage package;
  ASSERT_NO_FATAL_FAILURE(package.make());
  if (!package.missing().empty()) GTEST_SKIP() << package.missing();
  // The unpacked units, the service starting the unpacked program, which
  // systemd-analyze wants to find.
  const TempDir units;
  const std::string dir = package.root() + "/usr/lib/systemd/system/";
  std::string service = readWhole(dir + "orvalmere@.service");
  const std::string installed = "ExecStart=/usr/bin/orvalmere\n";
  const std::size_t at = service.find(installed);
  ASSERT_NE(at, std::string::npos) << service;
  service.replace(at, installed.size(),
                  "ExecStart=" + package.prefix() + "/bin/orvalmere\n");
  units.write("orvalmere@.service", service);
  units.write("orvalmere@.timer", readWhole(dir + "orvalmere@.timer"));
  units.write("orvalmere@.path", readWhole(dir + "orvalmere@.path"));
  const std::string instance = std::string("./orvalmere@") + kBoardInstance;

  expectInstanceVerifiesAndIsSafe(analyze, units.path(), instance);
}
