// Users' and groups' names, for messages about who owns a file.
#ifndef ORVALMERE_PLATFORM_USER_NAMES_H_
#define ORVALMERE_PLATFORM_USER_NAMES_H_

#include <optional>
#include <string>

// The login name of user `uid`, or none when the system has no name for it,
// such as a user made for one service or an id no account holds.
std::optional<std::string> userName(unsigned uid);

// The name of group `gid`, or none when the system has no name for it.
std::optional<std::string> groupName(unsigned gid);

#endif  // ORVALMERE_PLATFORM_USER_NAMES_H_
