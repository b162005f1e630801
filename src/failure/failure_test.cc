#include "failure/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <set>
#include <string>

#include "failure/sites.h"

// The message table is written once, in failure.cc. Tests in
// tests/operator_docs_test.cc check the operator's lists of messages in
// README.md and the manual page against it. The end-to-end tests read whole
// report lines. These tests check that no two kinds share a message. They
// check the exact bytes of the few texts that are easy to get wrong: a
// slash, a hyphen, "I/O".

// A code that names no kind has no message of its own.
constexpr const char kUnprintable[] = "Unprintable error";

TEST(FailureTest, NoTwoKindsShareAMessage) {
  std::map<std::string, int> codeOf;
  for (int code = 0; code < 256; ++code) {
    const std::string message = failureMessage(static_cast<FailureCode>(code));
    if (message == kUnprintable) continue;
    const auto [at, added] = codeOf.emplace(message, code);
    EXPECT_TRUE(added) << "codes " << at->second << " and " << code << ": "
                       << message;
  }
  EXPECT_GT(codeOf.size(), 1u);
}

TEST(FailureTest, MessagesAreTheBoardsOwnBytes) {
  const struct {
    FailureCode code;
    const char* message;
  } kCases[] = {
      {FailureCode::kPathFileAccessError, "Path/File access error"},
      {FailureCode::kDiskMediaError, "Disk-media error"},
      {FailureCode::kDeviceIoError, "Device I/O error"},
      {FailureCode::kInputPastEndOfFile, "Input past end of file"},
      {static_cast<FailureCode>(0), kUnprintable},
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

namespace {

// The kind a refusal is raised with at `site`.
FailureCode kindRaised(const Refused& refused, FailureSite site) {
  try {
    raiseIfRefused(refused, site);
  } catch (const RunFailure& failure) {
    return failure.code();
  }
  ADD_FAILURE() << "raiseIfRefused returned";
  return FailureCode::kIllegalFunctionCall;
}

}  // namespace

// A host error takes its kind where it is raised. A listed error has its
// own kind, and an unlisted one takes the site's. The run's own refusal
// keeps its kind anywhere.
TEST(FailureTest, ARefusalTakesItsKindAtTheSite) {
  EXPECT_EQ(kindRaised(Refused::ofHost(-EIO, {}), sites::kConfigOpen),
            FailureCode::kDeviceIoError);
  EXPECT_EQ(kindRaised(Refused::ofHost(-EINVAL, {}), sites::kConfigOpen),
            FailureCode::kFileNotFound);
  EXPECT_EQ(kindRaised(Refused::ofHost(-EINVAL, {}), sites::kConfigRead),
            FailureCode::kPathFileAccessError);
  EXPECT_EQ(kindRaised(FailureCode::kBadFileName, sites::kConfigOpen),
            FailureCode::kBadFileName);
  EXPECT_NO_THROW(raiseIfRefused(std::nullopt, sites::kConfigOpen));
}
