// Test support: finding a program on the PATH, for tests that need one
// and skip themselves without it.
#ifndef ORVALMERE_TESTS_SUPPORT_PROGRAM_FINDER_H_
#define ORVALMERE_TESTS_SUPPORT_PROGRAM_FINDER_H_

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

// The program of that name on the PATH, or "" when there is none.
inline std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

#endif  // ORVALMERE_TESTS_SUPPORT_PROGRAM_FINDER_H_
