// For tests: the failure a call stopped the run with, if any.
#ifndef ORVALMERE_TESTS_SUPPORT_FAILURES_H_
#define ORVALMERE_TESTS_SUPPORT_FAILURES_H_

#include <functional>
#include <optional>

#include "failure/failure.h"

// The failure the call raised, or none when it returned.
inline std::optional<RunFailure> failureOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunFailure& failure) {
    return failure;
  }
  return std::nullopt;
}

#endif  // ORVALMERE_TESTS_SUPPORT_FAILURES_H_
