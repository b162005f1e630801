// The real disk, through POSIX.
#ifndef ORVALMERE_PLATFORM_POSIX_DISK_H_
#define ORVALMERE_PLATFORM_POSIX_DISK_H_

#include "platform/disk.h"

class PosixDisk : public Disk {
 public:
  int openAt(int dir, const std::string& name, OpenFor purpose,
             unsigned mode) override;
  int reopenForReading(int handle) override;
  long read(int fd, void* buffer, std::size_t size) override;
  long readAt(int fd, void* buffer, std::size_t size,
              std::uint64_t offset) override;
  long write(int fd, const void* data, std::size_t size) override;
  int status(int fd, FileStatus* status) override;
  int readLinkAt(int dir, const std::string& name,
                 std::string* target) override;
  int changeMode(int fd, unsigned mode) override;
  int changeOwner(int fd, unsigned uid, unsigned gid) override;
  int sync(int fd) override;
  int close(int fd) override;
  void adviseSequential(int fd) override;
  int renameAt(int dir, const std::string& from, const std::string& to,
               bool replace) override;
  int removeAt(int dir, const std::string& name) override;
  int readDirectory(int dir, const NameVisitor& visit) override;
  int fileSystemOf(int fd, FileSystem* kind) override;
  int mayWrite(int handle) override;
  int guards(int handle, FileGuards* guards) override;
  int attributeNames(int handle, std::vector<std::string>* names) override;
  int readAttribute(int handle, const std::string& name,
                    std::string* value) override;
  int writeAttribute(int fd, const std::string& name,
                     const std::string& value) override;
  int removeAttribute(int fd, const std::string& name) override;
};

#endif  // ORVALMERE_PLATFORM_POSIX_DISK_H_
