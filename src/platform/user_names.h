// Users' and groups' names, for messages about who owns a file, and users'
// groups, for asking what another user may do.
#ifndef ORVALMERE_PLATFORM_USER_NAMES_H_
#define ORVALMERE_PLATFORM_USER_NAMES_H_

#include <optional>
#include <string>

#include "platform/disk.h"

// The login name of user `uid`, or none when the system has no name for it,
// such as a user made for one service or an id no account holds.
std::optional<std::string> userName(unsigned uid);

// The ids that user `uid`'s own process would have at login: the primary
// group and the other groups the user database gives. A user it has no
// entry for gets `group` alone.
OtherUser loginIds(unsigned uid, unsigned group);

// The name of group `gid`, or none when the system has no name for it.
std::optional<std::string> groupName(unsigned gid);

#endif  // ORVALMERE_PLATFORM_USER_NAMES_H_
