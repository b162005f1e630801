// Test support: a board's instance of the run's systemd units (the service,
// the nightly timer and the path unit of the run after every call), checked
// offline with systemd-analyze.
#ifndef ORVALMERE_TESTS_SUPPORT_SYSTEMD_UNITS_H_
#define ORVALMERE_TESTS_SUPPORT_SYSTEMD_UNITS_H_

#include <gtest/gtest.h>

#include <string>

#include "tests/support/process_runner.h"

// Expects the units in `dir` to verify as `instance` ("./orvalmere@srv-bbs"
// for the board in /srv/bbs), with no warning about them, and the service
// to be rated 1.0 (SAFE) at most.
inline void expectInstanceVerifiesAndIsSafe(const std::string& analyze,
                                            const std::string& dir,
                                            const std::string& instance) {
  ProgramResult verify =
      runProgram(dir, {analyze, "verify", "--man=no", instance + ".service",
                       instance + ".timer", instance + ".path"});
  EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
  // A key it does not know is only a warning, naming the unit.
  EXPECT_EQ((verify.out + verify.err).find("orvalmere@"), std::string::npos)
      << verify.out << verify.err;
  // The threshold is in tenths: 10 is a rating of 1.0.
  ProgramResult security =
      runProgram(dir, {analyze, "security", "--offline=yes", "--threshold=10",
                       instance + ".service"});
  EXPECT_EQ(security.status, 0) << security.out << security.err;
  EXPECT_NE(security.out.find("SAFE"), std::string::npos) << security.out;
}

#endif  // ORVALMERE_TESTS_SUPPORT_SYSTEMD_UNITS_H_
