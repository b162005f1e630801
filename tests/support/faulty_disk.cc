#include "tests/support/faulty_disk.h"

int FaultyDisk::injected(Call call) {
  ++count_;
  log_.push_back(call);
  if (count_ == failNumber_) return -failErrno_;
  for (const KindFault& fault : failKinds_) {
    if (fault.call == call) return -fault.err;
  }
  return 0;
}

int FaultyDisk::open(const std::string& path, OpenFor purpose, unsigned mode) {
  if (int err = injected(Call::kOpen)) return err;
  return inner_.open(path, purpose, mode);
}

long FaultyDisk::read(int fd, void* buffer, std::size_t size) {
  if (int err = injected(Call::kRead)) return err;
  return inner_.read(fd, buffer, size);
}

long FaultyDisk::readAt(int fd, void* buffer, std::size_t size,
                        std::uint64_t offset) {
  if (int err = injected(Call::kReadAt)) return err;
  return inner_.readAt(fd, buffer, size, offset);
}

long FaultyDisk::write(int fd, const void* data, std::size_t size) {
  if (int err = injected(Call::kWrite)) return err;
  return inner_.write(fd, data, size);
}

int FaultyDisk::status(int fd, FileStatus* status) {
  if (int err = injected(Call::kStatus)) return err;
  return inner_.status(fd, status);
}

int FaultyDisk::pathStatus(const std::string& path, FileStatus* status) {
  if (int err = injected(Call::kPathStatus)) return err;
  return inner_.pathStatus(path, status);
}

int FaultyDisk::linkStatus(const std::string& path, FileStatus* status) {
  if (int err = injected(Call::kLinkStatus)) return err;
  return inner_.linkStatus(path, status);
}

int FaultyDisk::readLink(const std::string& path, std::string* target) {
  if (int err = injected(Call::kReadLink)) return err;
  return inner_.readLink(path, target);
}

int FaultyDisk::canWrite(const std::string& path) {
  if (int err = injected(Call::kCanWrite)) return err;
  return inner_.canWrite(path);
}

int FaultyDisk::changeMode(int fd, unsigned mode) {
  if (int err = injected(Call::kChangeMode)) return err;
  return inner_.changeMode(fd, mode);
}

int FaultyDisk::changeOwner(int fd, unsigned uid, unsigned gid) {
  if (int err = injected(Call::kChangeOwner)) return err;
  return inner_.changeOwner(fd, uid, gid);
}

int FaultyDisk::sync(int fd) {
  if (int err = injected(Call::kSync)) return err;
  return inner_.sync(fd);
}

int FaultyDisk::close(int fd) {
  // A failed close still releases the descriptor, as on the host.
  int err = injected(Call::kClose);
  int result = inner_.close(fd);
  return err ? err : result;
}

int FaultyDisk::rename(const std::string& from, const std::string& to) {
  if (int err = injected(Call::kRename)) return err;
  return inner_.rename(from, to);
}

int FaultyDisk::remove(const std::string& path) {
  if (int err = injected(Call::kRemove)) return err;
  return inner_.remove(path);
}

int FaultyDisk::listDirectory(const std::string& path,
                              std::vector<std::string>* names) {
  if (int err = injected(Call::kListDirectory)) return err;
  return inner_.listDirectory(path, names);
}
