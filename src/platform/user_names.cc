#include "platform/user_names.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Calls `use` with the user database's entry for `uid`, or with null when
// it has none. A long entry, such as one with many groups, gets a larger
// buffer.
template <typename Use>
void withEntry(unsigned uid, Use use) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested)
                                         : 1024);
  for (;;) {
    struct passwd entry;
    struct passwd* found = nullptr;
    const int err = getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(),
                               buffer.size(), &found);
    if (err == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    use(err == 0 ? found : nullptr);
    return;
  }
}

// The groups of the user named `name` whose primary group is `group`, that
// one among them.
std::vector<unsigned> groupsOf(const char* name, gid_t group) {
  std::vector<gid_t> groups(16);
  for (;;) {
    int count = static_cast<int>(groups.size());
    const int got = getgrouplist(name, group, groups.data(), &count);
    if (got >= 0 || count <= static_cast<int>(groups.size())) {
      groups.resize(static_cast<std::size_t>(got >= 0 ? got : 0));
      break;
    }
    groups.resize(static_cast<std::size_t>(count));
  }
  return std::vector<unsigned>(groups.begin(), groups.end());
}

}  // namespace

std::optional<std::string> userName(unsigned uid) {
  std::optional<std::string> name;
  withEntry(uid, [&](const struct passwd* found) {
    if (found != nullptr && *found->pw_name != '\0') name = found->pw_name;
  });
  return name;
}

OtherUser loginIds(unsigned uid, unsigned group) {
  OtherUser user;
  user.uid = uid;
  user.gid = group;
  withEntry(uid, [&](const struct passwd* found) {
    if (found == nullptr) return;
    user.gid = found->pw_gid;
    user.groups = groupsOf(found->pw_name, found->pw_gid);
  });
  return user;
}
