// For tests: the bulletin of a board of 1,000 callers, every byte known,
// kept as a file (tests/golden/STATES.BBS) beside the counts that make it.
// The composer's tests make it again from the counts; the viewer's read it.
#ifndef ORVALMERE_TESTS_SUPPORT_GOLDEN_BULLETIN_H_
#define ORVALMERE_TESTS_SUPPORT_GOLDEN_BULLETIN_H_

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace golden_bulletin {

// Callers of state region k at kStateCounts[k - 1], of province k at
// kProvinceCounts[k - 1].
constexpr int kStateCounts[51] = {0, 9, 0, 0,  120, 0,   0, 0,  75, 0, 0, 0, 60,
                                  0, 0, 0, 0,  0,   0,   0, 0,  0,  0, 0, 0, 0,
                                  0, 0, 0, 0,  0,   412, 0, 0,  0,  0, 0, 0, 0,
                                  0, 0, 0, 98, 0,   0,   0, 44, 0,  0, 1, 12};
constexpr int kProvinceCounts[10] = {20, 31, 0, 0, 0, 50, 37, 28, 0, 0};
constexpr int kRecords = 1000;  // 831 in states, 166 in provinces, 3 others

// The bytes of tests/golden/STATES.BBS.
inline const std::string& bytes() {
  static const std::string kBytes = [] {
    const std::string path =
        std::string(ORVALMERE_SOURCE_DIR) + "/tests/golden/STATES.BBS";
    std::string read = readWhole(path);
    if (read.empty()) ADD_FAILURE() << "cannot read " << path;
    return read;
  }();
  return kBytes;
}

}  // namespace golden_bulletin

#endif  // ORVALMERE_TESTS_SUPPORT_GOLDEN_BULLETIN_H_
