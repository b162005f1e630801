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
    kOpen,
    kRead,
    kReadAt,
    kWrite,
    kStatus,
    kPathStatus,
    kLinkStatus,
    kReadLink,
    kCanWrite,
    kChangeMode,
    kChangeOwner,
    kSync,
    kClose,
    kRename,
    kRemove,
    kListDirectory,
  };
  // The method's name: "open", "readAt", ...
  static const char* name(Call call);

  explicit ForwardingDisk(Disk& inner) : inner_(inner) {}

  int open(const std::string& path, OpenFor purpose, unsigned mode) override;
  long read(int fd, void* buffer, std::size_t size) override;
  long readAt(int fd, void* buffer, std::size_t size,
              std::uint64_t offset) override;
  long write(int fd, const void* data, std::size_t size) override;
  int status(int fd, FileStatus* status) override;
  int pathStatus(const std::string& path, FileStatus* status) override;
  int linkStatus(const std::string& path, FileStatus* status) override;
  int readLink(const std::string& path, std::string* target) override;
  int canWrite(const std::string& path) override;
  int changeMode(int fd, unsigned mode) override;
  int changeOwner(int fd, unsigned uid, unsigned gid) override;
  int sync(int fd) override;
  int close(int fd) override;
  void adviseSequential(int fd) override { inner_.adviseSequential(fd); }
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int listDirectory(const std::string& path,
                    std::vector<std::string>* names) override;

 protected:
  using Pass = std::function<long()>;
  // Every call comes here: `pass` passes it on and gives its result, which
  // the hook returns, or the hook returns a -errno of its own. `path` is the
  // one the call names (for a rename, the old name), or the one its
  // descriptor was opened with, "?" when unknown. The default passes on.
  virtual long onCall(Call call, const std::string& path, const Pass& pass);

 private:
  // The hook, for the calls that give an int.
  int forward(Call call, const std::string& path, const Pass& pass);
  const std::string& pathOf(int fd) const;

  Disk& inner_;
  std::map<int, std::string> paths_;  // of the open descriptors
};

#endif  // ORVALMERE_TESTS_SUPPORT_FORWARDING_DISK_H_
