// The built program on a board laid out for an emulator (drive C: a link
// to the drive's directory), with the mistakes an operator makes: the
// report line on standard output stays as it was, and one line on standard
// error names the host path concerned, as resolved, and the reason.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"

namespace {

std::string config(const std::string& line3, const std::string& line4) {
  return "My Board\r\nSysop\r\n" + line3 + "\r\n" + line4 + "\r\n";
}

// Text as a Windows editor saves it as "Unicode": UTF-16 of either byte
// order, with or without the byte-order mark.
std::string utf16(const std::string& text, bool bigEndian, bool mark) {
  std::string out = mark ? (bigEndian ? "\xfe\xff" : "\xff\xfe") : "";
  for (char c : text) {
    out += bigEndian ? '\0' : c;
    out += bigEndian ? c : '\0';
  }
  return out;
}

// run/ holds VORMAK.CFG and dosdevices/c:, which leads to dos/, the drive,
// whose BBS\ holds the user file and GEN\ the bulletin.
class Board {
 public:
  Board() {
    root_.makeDirectory("run");
    root_.makeDirectory("run/dosdevices");
    root_.makeDirectory("dos");
    root_.makeDirectory("dos/BBS");
    root_.makeDirectory("dos/BBS/GEN");
    EXPECT_EQ(symlink("../../dos", (root_ / "run/dosdevices/c:").c_str()), 0);
    root_.write("run/VORMAK.CFG", config("C:\\BBS\\", "C:\\BBS\\GEN\\STATES"));
    users({"212", "416", "999"});
    root_.write("dos/BBS/GEN/STATES.BBS", kEarlierBulletin);
    char* real = realpath(root_.path().c_str(), nullptr);
    real_ = real ? real : root_.path();
    std::free(real);
  }

  const TempDir& dir() const { return root_; }
  // The host path, from the root, of a name below it.
  std::string host(const std::string& name) const { return real_ + "/" + name; }
  void users(const std::vector<std::string>& codes) const {
    root_.write("dos/BBS/USERS.DAT", userRecords(codes));
  }
  void give(const std::string& name, unsigned uid) const {
    ASSERT_EQ(chown((root_ / name).c_str(), uid, static_cast<gid_t>(-1)), 0);
  }
  ProgramResult run(int uid = -1) const {
    ProgramOptions options;
    options.runAs = uid;
    return runProgram(root_ / "run", {program(uid)}, options);
  }

 private:
  // Another user may not reach the build tree (a checkout in a private
  // directory): that user runs a copy in the board's own directory.
  std::string program(int uid) const {
    if (uid < 0) return ORVALMERE_BIN;
    const std::string copy = root_ / "orvalmere";
    std::filesystem::copy_file(
        ORVALMERE_BIN, copy, std::filesystem::copy_options::overwrite_existing);
    chmod(copy.c_str(), 0755);
    return copy;
  }

  TempDir root_;
  std::string real_;
};

void saveAsUtf16(const Board& b, bool bigEndian, bool mark) {
  b.dir().write(
      "run/VORMAK.CFG",
      utf16(config("C:\\BBS\\", "C:\\BBS\\GEN\\STATES"), bigEndian, mark));
}

constexpr char kUtf16[] =
    "saved as UTF-16; save it as plain text with CR LF line ends";
constexpr char kLine3[] =
    "line 3 of VORMAK.CFG is joined to USERS.DAT as it stands, so it must "
    "end with \\ to name a directory";
constexpr char kLongName[] =
    " characters; a name has at most 8, and its extension at most 3";
constexpr char kChangeIt[] =
    "; run as a user who may, or change that with chown, chmod or setfacl";

// The user the run is as, as the line names it.
std::string nobody() {
  const struct passwd* entry = getpwuid(nobodyId());
  const std::string number = "(uid " + std::to_string(nobodyId()) + ")";
  return entry ? std::string(entry->pw_name) + " " + number
               : "another user " + number;
}

struct Case {
  const char* name;
  std::function<void(const Board&)> make;
  bool asNobody;  // run as another user than the files' owner (needs root)
  const char* message;
  const char* address;
  const char* path;  // below the root; "" when the line names none
  // The whole reason, or none for any (the run's own).
  std::optional<std::string> reason;
};

const Case kCases[] = {
    {"no configuration",
     [](const Board& b) { std::remove((b.dir() / "run/VORMAK.CFG").c_str()); },
     false, "File not found", "1A2B:0014", "run/VORMAK.CFG",
     "No such file or directory"},
    {"configuration with LF line ends",
     [](const Board& b) {
       b.dir().write("run/VORMAK.CFG", "My Board\nSysop\nC:\\BBS\\\nSTATES\n");
     },
     false, "Input past end of file", "1A2B:0052", "run/VORMAK.CFG",
     "ends before line 2 of 4; its lines end in LF alone, not CR LF"},
    {"line 3 without its backslash",
     [](const Board& b) {
       b.dir().write("run/VORMAK.CFG", config("C:\\BBS", "C:\\BBS\\STATES"));
     },
     false, "File not found", "2C41:0019", "dos/BBSUSERS.DAT",
     std::string("No such file or directory; ") + kLine3},
    {"line 3 without its backslash, which makes a name too long",
     [](const Board& b) {
       b.dir().write("run/VORMAK.CFG",
                     config("C:\\DATA", "C:\\BBS\\GEN\\STATES"));
     },
     false, "Bad file name", "2C41:0019", "",
     std::string("C:\\DATAUSERS.DAT: not a name MS-DOS allows: DATAUSERS has "
                 "9") +
         kLongName + "; " + kLine3},
    {"a name of more than 8 + 3 in line 4",
     [](const Board& b) {
       b.dir().write("run/VORMAK.CFG",
                     config("C:\\BBS\\", "C:\\BBS\\GEN\\CALLERSTATES"));
     },
     false, "Bad file name", "3A08:0023", "",
     std::string("C:\\BBS\\GEN\\CALLERSTATES.BBS: not a name MS-DOS "
                 "allows: CALLERSTATES has 12") +
         kLongName},
    {"the short name an emulator shows",
     [](const Board& b) {
       ASSERT_EQ(rename((b.dir() / "dos/BBS").c_str(),
                        (b.dir() / "dos/BULLETINS").c_str()),
                 0);
       b.dir().write("run/VORMAK.CFG",
                     config("C:\\BULLET~1\\", "C:\\BULLET~1\\GEN\\STATES"));
     },
     false, "Path not found", "2C41:0019", "dos/BULLET~1", std::nullopt},
    {"a drive with no link",
     [](const Board& b) {
       b.dir().write("run/VORMAK.CFG",
                     config("Q:\\BBS\\", "C:\\BBS\\GEN\\STATES"));
     },
     false, "Path not found", "2C41:0019", "run/dosdevices/q:", std::nullopt},
    {"a bulletin directory that is not there",
     [](const Board& b) {
       b.dir().write("run/VORMAK.CFG",
                     config("C:\\BBS\\", "C:\\BBS\\NEWS\\STATES"));
     },
     false, "Path not found", "3A08:0023", "dos/BBS/NEWS", std::nullopt},
    {"a read-only bulletin",
     [](const Board& b) {
       chmod((b.dir() / "dos/BBS/GEN/STATES.BBS").c_str(), 0444);
     },
     false, "Path/File access error", "3A08:0023", "dos/BBS/GEN/STATES.BBS",
     std::nullopt},
    // Its lines begin with the LF of the line end before: the report is
    // the one the bytes give, the words say what to do.
    {"a configuration in UTF-16, little-endian",
     [](const Board& b) { saveAsUtf16(b, false, true); }, false,
     "Bad file name", "2C41:0019", "run/VORMAK.CFG", kUtf16},
    {"a configuration in UTF-16, big-endian",
     [](const Board& b) { saveAsUtf16(b, true, true); }, false, "Bad file name",
     "2C41:0019", "run/VORMAK.CFG", kUtf16},
    {"a configuration in UTF-16 without its mark",
     [](const Board& b) { saveAsUtf16(b, false, false); }, false,
     "Bad file name", "2C41:0019", "run/VORMAK.CFG", kUtf16},
    {"a configuration in UTF-16 with LF line ends",
     [](const Board& b) {
       b.dir().write(
           "run/VORMAK.CFG",
           utf16("My Board\nSysop\nC:\\BBS\\\nSTATES\n", false, true));
     },
     false, "Input past end of file", "1A2B:0052", "run/VORMAK.CFG", kUtf16},
    {"a configuration whose lines hold a zero byte",
     [](const Board& b) {
       b.dir().write("run/VORMAK.CFG",
                     std::string("My Board\r\nSysop\r\nC:\\BBS") + '\0' +
                         "\r\nC:\\BBS\\GEN\\STATES\r\n");
     },
     false, "File not found", "2C41:0019", "run/VORMAK.CFG", kUtf16},
    {"the United States over its field",
     [](const Board& b) {
       std::vector<std::string> codes(9999, "212");
       codes.insert(codes.end(), 2730, "305");
       b.users(codes);
     },
     false, "Illegal function call", "33D7:0108", "",
     "the United States total is 12,729, more than a count field holds "
     "(9,999)"},
    {"a bulletin of root's, the run the board's user's",
     [](const Board& b) {
       b.give("dos/BBS/GEN", nobodyId());
       b.give("run", nobodyId());
       chmod((b.dir() / "dos/BBS/GEN/STATES.BBS").c_str(), 0644);
     },
     true, "Path/File access error", "3A08:0023", "dos/BBS/GEN/STATES.BBS",
     "Permission denied: it belongs to root (uid 0), group root (gid 0), mode "
     "0644 (rw-r--r--), and " +
         nobody() + " may not write it" + kChangeIt},
    {"a bulletin directory of root's, the run the board's user's",
     [](const Board& b) {
       b.give("dos/BBS/GEN/STATES.BBS", nobodyId());
       b.give("run", nobodyId());
       chmod((b.dir() / "dos/BBS/GEN").c_str(), 0755);
     },
     true, "Path/File access error", "3A08:0023", "dos/BBS/GEN",
     "Permission denied: it belongs to root (uid 0), group root (gid 0), mode "
     "0755 (rwxr-xr-x), and " +
         nobody() + " may not make a file in it" + kChangeIt},
};

}  // namespace

TEST(FailureWordsTest, TheReportStaysAndTheHostsWordsFollow) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.asNobody && geteuid() != 0) continue;  // needs another user
    Board board;
    c.make(board);
    // Another user must reach the board's files to read them.
    chmod(board.dir().path().c_str(), 0755);
    const ProgramResult result = board.run(c.asNobody ? nobodyId() : -1);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, reportLine(c.message, c.address));
    const std::string named =
        *c.path ? "orvalmere: " + board.host(c.path) + ": " : "orvalmere: ";
    ASSERT_EQ(result.err.rfind(named, 0), 0u) << result.err;
    ASSERT_EQ(result.err.back(), '\n') << result.err;
    const std::string reason =
        result.err.substr(named.size(), result.err.size() - named.size() - 1);
    EXPECT_EQ(reason.find('\n'), std::string::npos) << result.err;
    if (c.reason) {
      EXPECT_EQ(reason, *c.reason);
    } else {
      EXPECT_FALSE(reason.empty());
    }
  }
}

// The drive's link made by another user: the line names the link, and its
// owner by name and number, or by number alone where the system has no
// name for it (a user systemd makes for one service), and says why a layout
// through it is refused.
TEST(FailureWordsTest, AnotherUsersLinkIsNamedAndWhy) {
  if (geteuid() != 0)
    GTEST_SKIP() << "giving a link to another user needs root";
  constexpr unsigned kServiceUser = 61234;  // in systemd's range for those
  const struct {
    unsigned uid;
    const char* name;  // as the system names it; null for none
    const char* owner;
  } kOwners[] = {
      {nobodyId(), "nobody", nullptr},
      {kServiceUser, nullptr, "another user (uid 61234)"},
  };
  for (const auto& c : kOwners) {
    const struct passwd* entry = getpwuid(c.uid);
    // A host that names its users otherwise has no case of this kind.
    if ((entry != nullptr) != (c.name != nullptr) ||
        (entry && std::string(entry->pw_name) != c.name)) {
      continue;
    }
    const std::string owner =
        c.owner ? c.owner
                : std::string(c.name) + " (uid " + std::to_string(c.uid) + ")";
    SCOPED_TRACE(owner);
    Board board;
    const std::string link = board.dir() / "run/dosdevices/c:";
    ASSERT_EQ(lchown(link.c_str(), c.uid, static_cast<gid_t>(-1)), 0);
    const ProgramResult result = board.run();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, reportLine("Path/File access error", "2C41:0019"));
    EXPECT_EQ(result.err, "orvalmere: " + board.host("run/dosdevices/c:") +
                              ": a link of " + owner +
                              ": only the run's own links and root's are "
                              "followed, so a layout that needs another "
                              "user's link is refused\n");
  }
}

// A name that is not a host path: the line shows it as the configuration
// gives it.
TEST(FailureWordsTest, ABadNameIsShownAsWritten) {
  Board board;
  board.dir().write("run/VORMAK.CFG",
                    config("C:\\BBS\\.wine\\", "C:\\BBS\\GEN\\STATES"));
  const ProgramResult result = board.run();
  EXPECT_EQ(result.out, reportLine("Bad file name", "2C41:0019"));
  EXPECT_EQ(result.err.rfind("orvalmere: ", 0), 0u) << result.err;
  EXPECT_NE(result.err.find("C:\\BBS\\.wine\\USERS.DAT"), std::string::npos)
      << result.err;
}

// A good run says nothing on standard error: cron mails whatever it gets.
TEST(FailureWordsTest, AGoodRunSaysNothing) {
  Board board;
  const ProgramResult result = board.run();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

// Blanks that pad a name and lower-case letters, as a DOS board's own
// configuration may hold them: the bulletin the board shows is replaced,
// and one that is new is named in upper case.
TEST(DosNamesTest, PaddedAndLowerCaseNamesAreTheBoardsFiles) {
  const struct {
    const char* line3;
    const char* line4;
    bool earlier;  // a bulletin there already
  } kNames[] = {
      {"C:\\BBS \\", "C:\\BBS\\GEN\\STATES ", true},
      {"c:\\bbs\\", "c:\\bbs\\gen \\states", true},
      {"c:\\bbs\\", "c:\\bbs\\gen\\states", false},
      {"C:\\BBS\\", "C:\\BBS\\GEN\\States  ", false},
  };
  for (const auto& c : kNames) {
    SCOPED_TRACE(std::string(c.line3) + " " + c.line4);
    Board board;
    board.dir().write("run/VORMAK.CFG", config(c.line3, c.line4));
    if (!c.earlier)
      std::remove((board.dir() / "dos/BBS/GEN/STATES.BBS").c_str());
    const ProgramResult result = board.run();
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(board.dir().listing("dos/BBS/GEN"),
              std::set<std::string>{"dos/BBS/GEN/STATES.BBS"});
    EXPECT_EQ(board.dir().read("dos/BBS/GEN/STATES.BBS").size(), 3207u);
  }
}
