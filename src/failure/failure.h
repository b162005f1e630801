// How a run stops. It holds each failure kind with its fixed message, the
// point of the program that raised it, and raiseFailure, which never
// returns.
#ifndef ORVALMERE_FAILURE_FAILURE_H_
#define ORVALMERE_FAILURE_FAILURE_H_

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

// Numbered as the board's own tools number them. Only the message is shown.
enum class FailureCode : int {
  kIllegalFunctionCall = 5,
  kOutOfMemory = 7,
  kOutOfStringSpace = 14,
  kDeviceFault = 25,
  kInternalError = 51,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The message of a failure kind, exactly as the report shows it.
const char* failureMessage(FailureCode code);

// What went wrong, in the host's words, for the operator: the resolved
// host path of the file and the reason. Either is empty when there is
// nothing to say.
struct FailureDetail {
  std::string path;
  std::string reason;
};

// The failure kind of a host error, a negative errno as the disk gives it.
// `unlisted` is the kind of an error the table does not list.
FailureCode failureKindOf(
    int error, FailureCode unlisted = FailureCode::kPathFileAccessError);

// A refusal on its way to where it is raised. A host refusal holds the
// disk's error and the host's words for it. The run's own refusal holds its
// failure kind. Where it is raised, a host error takes its kind with the
// site's kind for an error the table does not list. Refusals compare by
// kind alone, with the default for such an error.
struct Refused {
  // The run's own refusal.
  Refused(FailureCode kind, FailureDetail words = {})  // NOLINT: implicit
      : detail(std::move(words)), own_(kind) {}
  // The host's refusal. `hostError` is a negative errno, as the disk gave it.
  static Refused ofHost(int hostError, FailureDetail words) {
    Refused refused(FailureCode::kPathFileAccessError, std::move(words));
    refused.error = hostError;
    return refused;
  }
  // The failure kind. `unlisted` is for a host error the table does not list.
  FailureCode kind(
      FailureCode unlisted = FailureCode::kPathFileAccessError) const {
    return error != 0 ? failureKindOf(error, unlisted) : own_;
  }
  bool operator==(FailureCode other) const { return kind() == other; }
  bool operator!=(FailureCode other) const { return kind() != other; }
  bool operator==(const Refused& other) const { return kind() == other.kind(); }
  bool operator!=(const Refused& other) const { return kind() != other.kind(); }

  int error = 0;  // the host's error as the disk gave it, 0 for the run's own
  FailureDetail detail;

 private:
  FailureCode own_;
};

// A refusal handed up by the platform layer. No value means success.
using Refusal = std::optional<Refused>;

// A fixed point of the program that can raise a failure. Each has its own
// address, so the same failure always reports the same "SSSS:OOOO".
// `unlisted` is the kind of a host error there that the table does not list.
struct FailureSite {
  std::uint16_t segment;
  std::uint16_t offset;
  FailureCode unlisted = FailureCode::kPathFileAccessError;
};

// A whole number in groups of three, as an operator writes it: 12,729.
std::string groupedNumber(std::uint64_t number);

// The address text of a site: four and four upper-case hex digits.
std::string failureAddress(FailureSite site);

// Carries a raised failure to the driver, which writes the report. Nothing
// else may catch it. The unwinding closes the open file on its way.
class RunFailure : public std::exception {
 public:
  RunFailure(FailureCode code, FailureSite site, FailureDetail detail = {})
      : code_(code), site_(site), detail_(std::move(detail)) {}
  FailureCode code() const { return code_; }
  FailureSite site() const { return site_; }
  const FailureDetail& detail() const { return detail_; }
  const char* what() const noexcept override { return failureMessage(code_); }

 private:
  FailureCode code_;
  FailureSite site_;
  FailureDetail detail_;
};

// Stops the run with the given failure, raised at the given site.
[[noreturn]] void raiseFailure(FailureCode code, FailureSite site,
                               FailureDetail detail = {});

// Raises when the platform refused, and does nothing otherwise. A host
// error takes its kind here, from the site.
inline void raiseIfRefused(const Refusal& refusal, FailureSite site) {
  if (refusal)
    raiseFailure(refusal->kind(site.unlisted), site, refusal->detail);
}

#endif  // ORVALMERE_FAILURE_FAILURE_H_
