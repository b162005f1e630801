#include "failure/failure.h"

#include <gtest/gtest.h>

#include <set>

#include "failure/sites.h"

TEST(FailureTest, EveryKindHasItsMessage) {
  const struct {
    FailureCode code;
    const char* message;
  } kCases[] = {
      {FailureCode::kIllegalFunctionCall, "Illegal function call"},
      {FailureCode::kOutOfMemory, "Out of memory"},
      {FailureCode::kOutOfStringSpace, "Out of string space"},
      {FailureCode::kDeviceFault, "Device fault"},
      {FailureCode::kInternalError, "Internal error"},
      {FailureCode::kFileNotFound, "File not found"},
      {FailureCode::kDeviceIoError, "Device I/O error"},
      {FailureCode::kDiskFull, "Disk full"},
      {FailureCode::kInputPastEndOfFile, "Input past end of file"},
      {FailureCode::kBadFileName, "Bad file name"},
      {FailureCode::kTooManyFiles, "Too many files"},
      {FailureCode::kDeviceUnavailable, "Device unavailable"},
      {FailureCode::kPermissionDenied, "Permission denied"},
      {FailureCode::kDiskNotReady, "Disk not ready"},
      {FailureCode::kDiskMediaError, "Disk-media error"},
      {FailureCode::kPathFileAccessError, "Path/File access error"},
      {FailureCode::kPathNotFound, "Path not found"},
  };
  for (const auto& c : kCases) {
    EXPECT_STREQ(failureMessage(c.code), c.message) << static_cast<int>(c.code);
  }
}

TEST(FailureTest, AddressIsFourAndFourUpperCaseHexDigits) {
  EXPECT_EQ(failureAddress(FailureSite{0x00ab, 0x0f00}), "00AB:0F00");
  EXPECT_EQ(failureAddress(FailureSite{0xFFFF, 0x0000}), "FFFF:0000");
}

TEST(FailureTest, EverySiteHasItsOwnAddress) {
  std::set<std::string> addresses;
  for (const FailureSite& site : sites::kAll) {
    EXPECT_TRUE(addresses.insert(failureAddress(site)).second)
        << failureAddress(site);
  }
}

TEST(FailureTest, RaiseCarriesCodeAndSite) {
  try {
    raiseFailure(FailureCode::kDiskFull, sites::kBulletinWrite);
    FAIL() << "raiseFailure returned";
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.code(), FailureCode::kDiskFull);
    EXPECT_EQ(failureAddress(failure.site()),
              failureAddress(sites::kBulletinWrite));
  }
}
