/*
 * Puts host errors and numeric ids into words for the operator, and shows an id's number whether
 * or not the system has a name for it.
 */
#include "dos/refusal.h"

#include <cstring>
#include <optional>

#include "platform/user_names.h"

Refused refusalAt(const std::string& path, int error) {
  // strerror takes a positive errno, so the sign is turned.
  return Refused::ofHost(error, {path, std::strerror(-error)});
}

std::string describeUser(unsigned uid) {
  const std::string number = "(uid " + std::to_string(uid) + ")";
  const std::optional<std::string> name = userName(uid);
  return name ? *name + " " + number : "another user " + number;
}

std::string describeGroup(unsigned gid) {
  const std::string number = "(gid " + std::to_string(gid) + ")";
  const std::optional<std::string> name = groupName(gid);
  return name ? *name + " " + number : "with no name " + number;
}
