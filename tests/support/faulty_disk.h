// A disk for tests: passes every call to another disk, counts the calls, and
// fails the ones it is told to with a chosen errno.
#ifndef ORVALMERE_TESTS_SUPPORT_FAULTY_DISK_H_
#define ORVALMERE_TESTS_SUPPORT_FAULTY_DISK_H_

#include <string>
#include <vector>

#include "platform/disk.h"

class FaultyDisk : public Disk {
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

  explicit FaultyDisk(Disk& inner) : inner_(inner) {}

  // Fails the call with this 1-based number (counting all calls) with -err.
  void failCallNumber(int number, int err) {
    failNumber_ = number;
    failErrno_ = err;
  }
  // Fails every call of this kind with -err.
  void failEvery(Call call, int err) { failKinds_.push_back({call, err}); }

  int callCount() const { return count_; }
  const std::vector<Call>& calls() const { return log_; }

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
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int listDirectory(const std::string& path,
                    std::vector<std::string>* names) override;

 private:
  // The injected -errno for this call, or 0 to pass it through.
  int injected(Call call);

  struct KindFault {
    Call call;
    int err;
  };
  Disk& inner_;
  int count_ = 0;
  int failNumber_ = 0;
  int failErrno_ = 0;
  std::vector<KindFault> failKinds_;
  std::vector<Call> log_;
};

#endif  // ORVALMERE_TESTS_SUPPORT_FAULTY_DISK_H_
