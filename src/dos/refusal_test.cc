#include "dos/refusal.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/readme_tables.h"

// The table is written once, beside the failure kinds. These tests check
// that a few of its rows match the operator's documents.

// Checks rows of the table against README.md's "Every message", where the
// operator looks up a report. Each error reads as the row of its kind.
TEST(RefusalTest, ErrorsAreTheKindsTheOperatorIsToldOf) {
  const struct {
    int err;
    FailureCode code;
    const char* readme;  // words from that message's row
  } kCases[] = {
      {ENOENT, FailureCode::kFileNotFound, "no user file where line 3 says"},
      {ENOTDIR, FailureCode::kPathNotFound,
       "A directory named in line 3 or 4 does not exist"},
      {EACCES, FailureCode::kPathFileAccessError,
       "A file the run reads may not be read"},
      {EISDIR, FailureCode::kPathFileAccessError, "is a directory"},
      {EROFS, FailureCode::kPermissionDenied, "The disk is read-only"},
      {EDQUOT, FailureCode::kDiskFull, "the quota is spent"},
      {EFBIG, FailureCode::kDiskFull, "would pass the file-size limit"},
      {EIO, FailureCode::kDeviceIoError, "The disk failed"},
      {EMFILE, FailureCode::kTooManyFiles, "the job has no file left to open"},
  };
  const ReadmeRows messages = readmeTable("| Message |");
  for (const auto& c : kCases) {
    EXPECT_EQ(failureKindOf(-c.err), c.code) << std::strerror(c.err);
    const auto row = messages.find(failureMessage(c.code));
    ASSERT_NE(row, messages.end()) << failureMessage(c.code);
    EXPECT_NE(row->second.find(c.readme), std::string::npos)
        << failureMessage(c.code) << ": " << c.readme;
  }
}

TEST(RefusalTest, UnlistedErrorTakesTheCallersKind) {
  EXPECT_EQ(failureKindOf(-EINVAL, FailureCode::kFileNotFound),
            FailureCode::kFileNotFound);
  EXPECT_EQ(failureKindOf(-EINVAL), FailureCode::kPathFileAccessError);
  EXPECT_EQ(failureKindOf(-EIO, FailureCode::kFileNotFound),
            FailureCode::kDeviceIoError);
}

// An owner is named as the operator knows them. Where the system has no
// name, the number alone names them.
TEST(RefusalTest, AnOwnerIsShownByNameAndNumber) {
  unsigned unnamed = 61234;
  while (getpwuid(unnamed) != nullptr) ++unnamed;
  const struct {
    unsigned uid;
    std::string shown;
  } kCases[] = {
      {0, "root (uid 0)"},
      {unnamed, "another user (uid " + std::to_string(unnamed) + ")"},
  };
  for (const auto& c : kCases) EXPECT_EQ(describeUser(c.uid), c.shown);
}

TEST(RefusalTest, AGroupIsShownByNameAndNumber) {
  unsigned unnamed = 61234;
  while (getgrgid(unnamed) != nullptr) ++unnamed;
  const struct {
    unsigned gid;
    std::string shown;
  } kCases[] = {
      {0, "root (gid 0)"},
      {unnamed, "with no name (gid " + std::to_string(unnamed) + ")"},
  };
  for (const auto& c : kCases) EXPECT_EQ(describeGroup(c.gid), c.shown);
}
