/*
 * Turns a failure into the text the operator reads, and throws it. A message is found by walking a
 * table of codes, and a code with no row there gets one fixed text instead.
 */
#include "failure/failure.h"

#include <cstdio>
#include <utility>

namespace {

struct FailureKind {
  FailureCode code;
  const char* message;
};

constexpr FailureKind kFailureKinds[] = {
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

}  // namespace

const char* failureMessage(FailureCode code) {
  for (const FailureKind& kind : kFailureKinds) {
    if (kind.code == code) return kind.message;
  }
  return "Unprintable error";
}

std::string groupedNumber(std::uint64_t number) {
  std::string digits = std::to_string(number);
  // Works from the right, so a comma already placed never shifts the next cut: 1234567 becomes
  // 1234,567 and then 1,234,567. Stopping at three digits keeps 999 free of a leading comma.
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, ",");
  }
  return digits;
}

std::string failureAddress(FailureSite site) {
  // Four digits, the colon, four digits and the closing zero fill all ten bytes. A sixteen-bit
  // half never needs more than four.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", site.segment, site.offset);
  return text;
}

void raiseFailure(FailureCode code, FailureSite site, FailureDetail detail) {
  throw RunFailure(code, site, std::move(detail));
}
