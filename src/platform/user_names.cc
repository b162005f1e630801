/*
 * Looks up a login name with getpwuid_r, growing the buffer until the entry fits or a size limit
 * is reached.
 */
#include "platform/user_names.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

std::optional<std::string> userName(unsigned uid) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested)
                                         : 1024);
  // A long entry, such as one with many groups, needs a larger buffer.
  for (;;) {
    struct passwd entry;
    struct passwd* found = nullptr;
    const int err = getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(),
                               buffer.size(), &found);
    // From 1024 the buffer doubles up to 1 MiB; ERANGE at that size falls through to no name.
    if (err == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (err != 0 || found == nullptr || *found->pw_name == '\0') {
      return std::nullopt;
    }
    // The name lies in the local buffer, so it is copied out.
    return std::string(found->pw_name);
  }
}
