// For tests: a disk whose files seem to belong to whom the test says, so
// that the rule of whose links are followed can be tried as any user, root
// or not. Every file not given an owner seems the default owner's.
#ifndef ORVALMERE_TESTS_SUPPORT_OWNERS_DISK_H_
#define ORVALMERE_TESTS_SUPPORT_OWNERS_DISK_H_

#include <sys/stat.h>

#include <map>
#include <string>
#include <utility>

#include "tests/support/forwarding_disk.h"

class OwnersDisk : public ForwardingDisk {
 public:
  OwnersDisk(Disk& inner, unsigned defaultOwner)
      : ForwardingDisk(inner), defaultOwner_(defaultOwner) {}

  // The file at `path` (a link itself, not what it leads to) seems `uid`'s.
  bool own(const std::string& path, unsigned uid) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    owners_[{static_cast<std::uint64_t>(st.st_dev),
             static_cast<std::uint64_t>(st.st_ino)}] = uid;
    return true;
  }

  int status(int fd, FileStatus* status) override {
    const int result = ForwardingDisk::status(fd, status);
    if (result == 0) {
      const auto it =
          owners_.find({status->identity.device, status->identity.inode});
      status->uid = it == owners_.end() ? defaultOwner_ : it->second;
    }
    return result;
  }

 private:
  unsigned defaultOwner_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, unsigned> owners_;
};

#endif  // ORVALMERE_TESTS_SUPPORT_OWNERS_DISK_H_
