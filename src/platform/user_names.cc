#include "platform/user_names.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Looks an entry up with a buffer of the suggested size, made larger while
// the entry does not fit, as one with many members may not. `lookUp` gives
// the name found, null for none, and an error number.
template <typename LookUp>
std::optional<std::string> nameFound(long suggested, LookUp lookUp) {
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested)
                                         : 1024);
  for (;;) {
    const char* name = nullptr;
    const int err = lookUp(buffer, &name);
    if (err == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (err != 0 || name == nullptr || *name == '\0') return std::nullopt;
    return std::string(name);
  }
}

}  // namespace

std::optional<std::string> userName(unsigned uid) {
  return nameFound(sysconf(_SC_GETPW_R_SIZE_MAX),
                   [uid](std::vector<char>& buffer, const char** name) {
                     struct passwd entry;
                     struct passwd* found = nullptr;
                     const int err =
                         getpwuid_r(static_cast<uid_t>(uid), &entry,
                                    buffer.data(), buffer.size(), &found);
                     if (found != nullptr) *name = found->pw_name;
                     return err;
                   });
}

std::optional<std::string> groupName(unsigned gid) {
  return nameFound(sysconf(_SC_GETGR_R_SIZE_MAX),
                   [gid](std::vector<char>& buffer, const char** name) {
                     struct group entry;
                     struct group* found = nullptr;
                     const int err =
                         getgrgid_r(static_cast<gid_t>(gid), &entry,
                                    buffer.data(), buffer.size(), &found);
                     if (found != nullptr) *name = found->gr_name;
                     return err;
                   });
}
