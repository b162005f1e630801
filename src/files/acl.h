// POSIX ACLs in the bytes the host keeps them in: the extended attributes
// "system.posix_acl_access" of a file and "system.posix_acl_default" of a
// directory. The bytes are a version (2), then 8 bytes an entry: a tag, the
// permissions (r 4, w 2, x 1) and a user or group id, all little-endian.
#ifndef ORVALMERE_FILES_ACL_H_
#define ORVALMERE_FILES_ACL_H_

#include <optional>
#include <string>
#include <string_view>

constexpr char kAccessAclName[] = "system.posix_acl_access";
constexpr char kDefaultAclName[] = "system.posix_acl_default";

// What a file grants: its permission bits, and its access ACL where it has
// one. With an ACL, the mode's group bits are the ACL's mask.
struct FileAccess {
  unsigned mode = 0;
  std::optional<std::string> acl;
};

// The same access with nothing for the file's owning group. The group's
// entry in the ACL grants nothing. The mode's group bits are cleared,
// unless the ACL has a mask: the named users and groups need it, and it
// stays. None when the ACL's bytes are not an ACL.
std::optional<FileAccess> withoutOwningGroup(const FileAccess& access);

// The access ACL the host gives a file made with `createMode` in a
// directory of default ACL `defaultAcl`. It is the default ACL with the
// owner's entry, the mask (the owning group's entry where there is no
// mask) and the others' entry cut to the create mode's bits. The umask
// does not count. None when the bytes are not an ACL.
std::optional<std::string> inheritedAcl(std::string_view defaultAcl,
                                        unsigned createMode);

#endif  // ORVALMERE_FILES_ACL_H_
