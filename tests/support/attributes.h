// Test support: a file's extended attributes, its POSIX ACL in the form the
// host keeps it in "system.posix_acl_access", and the flags chattr sets,
// all by system call so that no tool need be installed.
#ifndef ORVALMERE_TESTS_SUPPORT_ATTRIBUTES_H_
#define ORVALMERE_TESTS_SUPPORT_ATTRIBUTES_H_

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";

// One entry of an ACL: whose (the tag, and the user or group id for the
// named ones) and what (r 4, w 2, x 1).
struct AclEntry {
  enum Tag : std::uint16_t {
    kOwner = 0x01,
    kUser = 0x02,
    kOwningGroup = 0x04,
    kGroup = 0x08,
    kMask = 0x10,
    kOther = 0x20,
  };
  Tag tag;
  std::uint16_t permissions;
  std::uint32_t id = 0xffffffffu;  // none, but for kUser and kGroup
};

// The attribute's bytes: a version, then the entries in order of tag and
// id, little-endian.
inline std::string aclBytes(std::vector<AclEntry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const AclEntry& a, const AclEntry& b) {
              return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
            });
  std::string bytes;
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
      bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    }
  };
  put(2, 4);
  for (const AclEntry& entry : entries) {
    put(entry.tag, 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return bytes;
}

// One that grants and one that denies, as an operator sets for a web
// server and against a caller: owner rw, user 4242 r, user 4243 nothing,
// the owning group r, the mask rw (the mode's group bits), others nothing.
inline std::string sampleAcl() {
  return aclBytes({{AclEntry::kOwner, 6},
                   {AclEntry::kUser, 4, 4242},
                   {AclEntry::kUser, 0, 4243},
                   {AclEntry::kOwningGroup, 4},
                   {AclEntry::kMask, 6},
                   {AclEntry::kOther, 0}});
}

// The value of "security.capability" that lets a program bind low ports,
// as setcap writes it.
inline std::string sampleCapability() {
  std::string bytes(20, '\0');
  bytes[3] = 0x02;  // revision 2, little-endian
  bytes[5] = 0x04;  // permitted: bit 10
  return bytes;
}

// 0 or the errno of setting the attribute.
inline int setAttribute(const std::string& path, const std::string& name,
                        const std::string& value) {
  return setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) ==
                 0
             ? 0
             : errno;
}

// Every extended attribute of the file, by name (none when it cannot say).
inline std::map<std::string, std::string> attributesOf(
    const std::string& path) {
  std::map<std::string, std::string> attributes;
  char names[65536];
  const ssize_t size = listxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < size;) {
    const std::string name(names + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    std::string value(65536, '\0');
    const ssize_t n =
        getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (n >= 0) attributes[name] = value.substr(0, static_cast<size_t>(n));
  }
  return attributes;
}

// 0 or the errno of setting (or, unless `on`, clearing) a flag that chattr
// sets, such as FS_APPEND_FL, on a file or a directory.
inline int setInodeFlag(const std::string& path, int flag, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  int flags = 0;
  int err = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) err = errno;
  flags = on ? flags | flag : flags & ~flag;
  if (err == 0 && ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) err = errno;
  close(fd);
  return err;
}

// Why the directory's file system cannot hold user attributes and ACLs for
// a test, or "" when it can.
inline std::string attributesUnusable(const std::string& dir) {
  const std::string probe = dir + "/.attribute-probe";
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0640);
  if (fd < 0) return "cannot make a file in " + dir;
  close(fd);
  const int userErr = setAttribute(probe, "user.probe", "1");
  const int aclErr = setAttribute(probe, kAccessAcl,
                                  aclBytes({{AclEntry::kOwner, 6},
                                            {AclEntry::kUser, 4, 4242},
                                            {AclEntry::kOwningGroup, 4},
                                            {AclEntry::kMask, 4},
                                            {AclEntry::kOther, 0}}));
  unlink(probe.c_str());
  if (userErr != 0) return "the file system of " + dir + " takes no user.*";
  if (aclErr != 0) return "the file system of " + dir + " takes no ACL";
  return "";
}

#endif  // ORVALMERE_TESTS_SUPPORT_ATTRIBUTES_H_
