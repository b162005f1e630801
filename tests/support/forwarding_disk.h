// A disk for tests: passes every call on to another disk through one hook,
// which a test overrides to watch, change or fail calls. The hook knows each
// call by its kind and by the path it is about.
#ifndef ORVALMERE_TESTS_SUPPORT_FORWARDING_DISK_H_
#define ORVALMERE_TESTS_SUPPORT_FORWARDING_DISK_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/disk.h"

class ForwardingDisk : public Disk {
 public:
  enum class Call {
    kOpenAt,
    kReopenForReading,
    kRead,
    kReadAt,
    kWrite,
    kStatus,
    kReadLinkAt,
    kChangeMode,
    kChangeOwner,
    kSync,
    kClose,
    kRenameAt,
    kRemoveAt,
    kReadDirectory,
    kFileSystemOf,
    kMayWrite,
    kGuards,
    kAttributeNames,
    kReadAttribute,
    kWriteAttribute,
    kRemoveAttribute,
  };
  // The method's name: "openAt", "readAt", ...
  static const char* name(Call call);

  explicit ForwardingDisk(Disk& inner) : inner_(inner) {}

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
  void adviseSequential(int fd) override { inner_.adviseSequential(fd); }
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

 protected:
  using Pass = std::function<long()>;
  // Every call comes here: `pass` passes it on and gives its result, which
  // the hook returns, or the hook returns a -errno of its own. `path` is the
  // one the call is about: the name it gives joined to the path its
  // directory handle was opened with (for a rename, the old name), or the
  // path its descriptor was opened with; "?" when unknown. The default
  // passes on.
  virtual long onCall(Call call, const std::string& path, const Pass& pass);

  // The path a descriptor was opened with, "?" when unknown.
  const std::string& pathOf(int fd) const;
  // The path of `name` in the directory handle `dir`.
  std::string pathAt(int dir, const std::string& name) const;

 private:
  // The hook, for the calls that give an int.
  int forward(Call call, const std::string& path, const Pass& pass);

  Disk& inner_;
  std::map<int, std::string> paths_;  // of the open descriptors
};

#endif  // ORVALMERE_TESTS_SUPPORT_FORWARDING_DISK_H_
