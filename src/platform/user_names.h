// The names the system gives its users, for messages about whose a file is.
#ifndef ORVALMERE_PLATFORM_USER_NAMES_H_
#define ORVALMERE_PLATFORM_USER_NAMES_H_

#include <optional>
#include <string>

// The login name of user `uid`, or none where the system knows no name for
// it (a user made for one service, or an id no account holds).
std::optional<std::string> userName(unsigned uid);

#endif  // ORVALMERE_PLATFORM_USER_NAMES_H_
