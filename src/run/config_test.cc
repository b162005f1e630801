#include "run/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "failure/failure.h"
#include "failure/sites.h"
#include "files/input_file.h"
#include "platform/posix_disk.h"
#include "platform/process.h"
#include "tests/support/failures.h"
#include "tests/support/faulty_disk.h"
#include "tests/support/in_directory.h"
#include "tests/support/temp_dir.h"

namespace {

// VORMAK.CFG read on `disk`, as the run reads it.
Config readConfigOn(Disk& disk) {
  InputFile input(disk, LinkRule{currentRunUser().uid});
  return readConfig(input);
}

FailureCode readConfigFailure(Disk& disk) {
  const std::optional<RunFailure> failure =
      failureOf([&] { readConfigOn(disk); });
  if (failure) return failure->code();
  ADD_FAILURE() << "readConfig did not stop the run";
  return FailureCode::kIllegalFunctionCall;
}

}  // namespace

TEST(ConfigTest, ReadsTheFirstFourLinesAsTheyStand) {
  TempDir dir;
  dir.write("vormak.cfg",
            "one\r\n\"two, 2\"\r\nD:\\BBS\\ \r\nD:\\GEN\\STATES"
            "\r\nfive\r\n\x1a");
  InDirectory here(dir.path());
  PosixDisk disk;
  Config config = readConfigOn(disk);
  EXPECT_EQ(config.line1, "one");
  EXPECT_EQ(config.line2, "\"two, 2\"");
  EXPECT_EQ(config.line3, "D:\\BBS\\ ");
  EXPECT_EQ(config.line4, "D:\\GEN\\STATES");
}

// VORMAK.CFG when it is not a configuration of four lines. A file that is
// not regular would hang the run. A FIFO blocks at opening, and /dev/zero
// never ends a line.
TEST(ConfigTest, Failures) {
  using Make = bool (*)(const std::string& path);
  const struct {
    const char* name;
    const char* contents;  // nullptr when made by `make`, or no file at all
    Make make;
    FailureCode code;
  } kCases[] = {
      {"missing", nullptr, nullptr, FailureCode::kFileNotFound},
      {"empty", "", nullptr, FailureCode::kInputPastEndOfFile},
      {"three lines", "a\r\nb\r\nc\r\n", nullptr,
       FailureCode::kInputPastEndOfFile},
      {"line feeds only", "a\nb\nc\nd\n", nullptr,
       FailureCode::kInputPastEndOfFile},
      {"byte 26 in line 2", "a\r\nb\x1a\r\nc\r\nd\r\n", nullptr,
       FailureCode::kInputPastEndOfFile},
      {"a directory", nullptr,
       [](const std::string& path) { return mkdir(path.c_str(), 0755) == 0; },
       FailureCode::kPathFileAccessError},
      {"FIFO", nullptr,
       [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; },
       FailureCode::kPathFileAccessError},
      {"link to /dev/zero", nullptr,
       [](const std::string& path) {
         return symlink("/dev/zero", path.c_str()) == 0;
       },
       FailureCode::kPathFileAccessError},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    if (c.contents) dir.write("VORMAK.CFG", c.contents);
    if (c.make) {
      ASSERT_TRUE(c.make(dir / "VORMAK.CFG")) << c.name;
    }
    InDirectory here(dir.path());
    PosixDisk disk;
    EXPECT_EQ(readConfigFailure(disk), c.code) << c.name;
  }
}

TEST(ConfigTest, RefusalsOfTheHost) {
  const struct {
    FaultyDisk::Call call;
    int err;
    FailureCode code;
  } kCases[] = {
      {FaultyDisk::Call::kOpenAt, EACCES, FailureCode::kPathFileAccessError},
      {FaultyDisk::Call::kOpenAt, EAGAIN, FailureCode::kPermissionDenied},
      {FaultyDisk::Call::kOpenAt, EIO, FailureCode::kDeviceIoError},
      {FaultyDisk::Call::kOpenAt, EINVAL, FailureCode::kFileNotFound},
      {FaultyDisk::Call::kRead, EIO, FailureCode::kDeviceIoError},
      {FaultyDisk::Call::kRead, EAGAIN, FailureCode::kPermissionDenied},
  };
  TempDir dir;
  dir.write("VORMAK.CFG", "a\r\nb\r\nc\r\nd\r\n");
  InDirectory here(dir.path());
  PosixDisk posix;
  for (const auto& c : kCases) {
    FaultyDisk disk(posix);
    disk.failEvery(c.call, c.err);
    EXPECT_EQ(readConfigFailure(disk), c.code) << c.err;
  }
}

// UTF-16 as a Windows editor saves it: a byte-order mark of either order,
// or zero bytes in the lines read. A UTF-8 mark is only part of line 1.
// What follows line 4 is never read.
TEST(ConfigTest, NotesAFileSavedAsUtf16) {
  const std::string plain = "a\r\nb\r\nC:\\BBS\\\r\nSTATES\r\n";
  const struct {
    const char* name;
    std::string contents;
    bool utf16;
  } kCases[] = {
      {"plain", plain, false},
      {"a UTF-8 mark", "\xef\xbb\xbf" + plain, false},
      {"a little-endian mark", "\xff\xfe" + plain, true},
      {"a big-endian mark", "\xfe\xff" + plain, true},
      {"a zero byte in line 3", std::string("a\r\nb\r\nC:\0\r\nS\r\n", 14),
       true},
      {"a zero byte after line 4", plain + std::string("x\0y", 3), false},
      {"\xff\xfe within line 1", "a\xff\xfe\r\nb\r\nc\r\nd\r\n", false},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    dir.write("VORMAK.CFG", c.contents);
    InDirectory here(dir.path());
    PosixDisk disk;
    EXPECT_EQ(readConfigOn(disk).savedAsUtf16, c.utf16) << c.name;
  }
}

// The operator is told of a UTF-16 file when its lines named the file that
// failed as a garbled name would. The failure, its site and every other
// failure stay the same.
TEST(ConfigTest, AFailureOfTheLinesOfAUtf16FileSaysSo) {
  Config utf16;
  utf16.savedAsUtf16 = true;
  const FailureDetail words = {"/srv/bbs/C:\\BBS\\USERS.DAT", "not a name"};
  const struct {
    FailureSite site;
    const Config& config;
    bool explained;
    FailureCode code = FailureCode::kBadFileName;
  } kCases[] = {
      {sites::kUserFileOpen, utf16, true},
      {sites::kBulletinCreate, utf16, true},
      {sites::kUserFileOpen, utf16, true, FailureCode::kPathNotFound},
      {sites::kUserFileOpen, utf16, true, FailureCode::kFileNotFound},
      {sites::kUserFileRead, utf16, false},
      {sites::kBulletinWrite, utf16, false},
      {sites::kUserFileOpen, Config{}, false},
      // A refusal of the file itself is no garbled name: its words stand.
      {sites::kUserFileOpen, utf16, false, FailureCode::kPermissionDenied},
      {sites::kBulletinCreate, utf16, false, FailureCode::kPathFileAccessError},
  };
  for (const auto& c : kCases) {
    const RunFailure failure(c.code, c.site, words);
    const RunFailure told = explainedByConfig(failure, c.config);
    SCOPED_TRACE(failureAddress(c.site));
    EXPECT_EQ(told.code(), c.code);
    EXPECT_EQ(failureAddress(told.site()), failureAddress(c.site));
    EXPECT_EQ(told.detail().path, c.explained ? "VORMAK.CFG" : words.path);
    EXPECT_EQ(told.detail().reason,
              c.explained
                  ? "saved as UTF-16; save it as plain text with CR LF line "
                    "ends"
                  : words.reason);
  }
}

// A user file that is no name or not there, where line 3 lacks the
// backslash that makes it a directory: the words add why and what to do.
// Every other failure, and a line 3 that ends right, keeps its words.
TEST(ConfigTest, ALine3WithoutItsBackslashIsNamed) {
  const FailureDetail words = {"/srv/bbs/BBSUSERS.DAT", "the host's words"};
  const struct {
    const char* line3;
    FailureSite site;
    FailureCode code;
    bool explained;
  } kCases[] = {
      {"DATA", sites::kUserFileOpen, FailureCode::kBadFileName, true},
      {"C:\\BBS", sites::kUserFileOpen, FailureCode::kFileNotFound, true},
      {"C:\\BBS\\ ", sites::kUserFileOpen, FailureCode::kFileNotFound, true},
      {"C:\\BBS\\", sites::kUserFileOpen, FailureCode::kFileNotFound, false},
      {"/srv/bbs/", sites::kUserFileOpen, FailureCode::kFileNotFound, false},
      {"", sites::kUserFileOpen, FailureCode::kFileNotFound, false},
      {"C:", sites::kUserFileOpen, FailureCode::kFileNotFound, false},
      {"DATA", sites::kUserFileOpen, FailureCode::kPathNotFound, false},
      {"DATA", sites::kUserFileOpen, FailureCode::kPathFileAccessError, false},
      {"DATA", sites::kBulletinCreate, FailureCode::kBadFileName, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.line3) + " " + failureMessage(c.code));
    Config config;
    config.line3 = c.line3;
    const RunFailure told =
        explainedByConfig(RunFailure(c.code, c.site, words), config);
    EXPECT_EQ(told.code(), c.code);
    EXPECT_EQ(failureAddress(told.site()), failureAddress(c.site));
    EXPECT_EQ(told.detail().path, words.path);
    EXPECT_EQ(told.detail().reason,
              c.explained ? words.reason +
                                "; line 3 of VORMAK.CFG is joined to "
                                "USERS.DAT as it stands, so it must end "
                                "with \\ to name a directory"
                          : words.reason);
  }
}
