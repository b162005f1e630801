/*
 * Looks up users and groups by number in the system's databases through the reentrant calls. One
 * template owns the buffer and the retries, and hands the entry to a callback. The entry's strings
 * lie in that buffer, so callbacks must copy what they keep before they return.
 */
#include "platform/user_names.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Calls `use` with the database's entry that `lookUp` finds, or with null
// when there is none. A long entry, such as a group with many members, gets
// a larger buffer.
template <typename Entry, typename LookUp, typename Use>
void withEntry(long suggested, LookUp lookUp, Use use) {
  // sysconf gives -1 when it has no limit to suggest; 1024 is then the first size.
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested)
                                         : 1024);
  for (;;) {
    Entry entry;
    Entry* found = nullptr;
    const int err = lookUp(&entry, buffer, &found);
    // Doubling stops once the buffer has reached 1 MiB, so an entry that still does not fit ends
    // the loop and counts as not found.
    if (err == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    use(err == 0 ? found : nullptr);
    return;
  }
}

template <typename Use>
void withUser(unsigned uid, Use use) {
  withEntry<struct passwd>(
      sysconf(_SC_GETPW_R_SIZE_MAX),
      [uid](struct passwd* entry, std::vector<char>& buffer,
            struct passwd** found) {
        return getpwuid_r(static_cast<uid_t>(uid), entry, buffer.data(),
                          buffer.size(), found);
      },
      use);
}

// The groups of the user named `name` whose primary group is `group`, that
// one among them.
std::vector<unsigned> groupsOf(const char* name, gid_t group) {
  std::vector<gid_t> groups(16);
  for (;;) {
    // In: the room in `groups`. Out: the number of groups there are. With 20 groups the first call
    // fails and sets 20, and the second has room.
    int count = static_cast<int>(groups.size());
    const int got = getgrouplist(name, group, groups.data(), &count);
    // A failure that asks for no more room would repeat for ever, so it ends with an empty list.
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
  withUser(uid, [&](const struct passwd* found) {
    if (found != nullptr && *found->pw_name != '\0') name = found->pw_name;
  });
  return name;
}

std::optional<std::string> groupName(unsigned gid) {
  std::optional<std::string> name;
  withEntry<struct group>(
      sysconf(_SC_GETGR_R_SIZE_MAX),
      [gid](struct group* entry, std::vector<char>& buffer,
            struct group** found) {
        return getgrgid_r(static_cast<gid_t>(gid), entry, buffer.data(),
                          buffer.size(), found);
      },
      [&](const struct group* found) {
        if (found != nullptr && *found->gr_name != '\0') name = found->gr_name;
      });
  return name;
}

OtherUser loginIds(unsigned uid, unsigned group) {
  OtherUser user;
  // Set before the lookup, so they stand when there is no entry.
  user.uid = uid;
  user.gid = group;
  withUser(uid, [&](const struct passwd* found) {
    if (found == nullptr) return;
    user.gid = found->pw_gid;
    // Must run inside the callback, while `pw_name` is still valid.
    user.groups = groupsOf(found->pw_name, found->pw_gid);
  });
  return user;
}
