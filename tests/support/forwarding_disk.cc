#include "tests/support/forwarding_disk.h"

// A switch: a call left without its name is a warning (in CI, an error).
const char* ForwardingDisk::name(Call call) {
  switch (call) {
    case Call::kOpen:
      return "open";
    case Call::kRead:
      return "read";
    case Call::kReadAt:
      return "readAt";
    case Call::kWrite:
      return "write";
    case Call::kStatus:
      return "status";
    case Call::kPathStatus:
      return "pathStatus";
    case Call::kLinkStatus:
      return "linkStatus";
    case Call::kReadLink:
      return "readLink";
    case Call::kCanWrite:
      return "canWrite";
    case Call::kChangeMode:
      return "changeMode";
    case Call::kChangeOwner:
      return "changeOwner";
    case Call::kSync:
      return "sync";
    case Call::kClose:
      return "close";
    case Call::kRename:
      return "rename";
    case Call::kRemove:
      return "remove";
    case Call::kListDirectory:
      return "listDirectory";
  }
  return "?";
}

long ForwardingDisk::onCall(Call, const std::string&, const Pass& pass) {
  return pass();
}

const std::string& ForwardingDisk::pathOf(int fd) const {
  static const std::string kUnknown = "?";
  const auto it = paths_.find(fd);
  return it == paths_.end() ? kUnknown : it->second;
}

int ForwardingDisk::forward(Call call, const std::string& path,
                            const Pass& pass) {
  return static_cast<int>(onCall(call, path, pass));
}

int ForwardingDisk::open(const std::string& path, OpenFor purpose,
                         unsigned mode) {
  const int fd = forward(Call::kOpen, path,
                         [&] { return inner_.open(path, purpose, mode); });
  if (fd >= 0) paths_[fd] = path;
  return fd;
}

long ForwardingDisk::read(int fd, void* buffer, std::size_t size) {
  return onCall(Call::kRead, pathOf(fd),
                [&] { return inner_.read(fd, buffer, size); });
}

long ForwardingDisk::readAt(int fd, void* buffer, std::size_t size,
                            std::uint64_t offset) {
  return onCall(Call::kReadAt, pathOf(fd),
                [&] { return inner_.readAt(fd, buffer, size, offset); });
}

long ForwardingDisk::write(int fd, const void* data, std::size_t size) {
  return onCall(Call::kWrite, pathOf(fd),
                [&] { return inner_.write(fd, data, size); });
}

int ForwardingDisk::status(int fd, FileStatus* status) {
  return forward(Call::kStatus, pathOf(fd),
                 [&] { return inner_.status(fd, status); });
}

int ForwardingDisk::pathStatus(const std::string& path, FileStatus* status) {
  return forward(Call::kPathStatus, path,
                 [&] { return inner_.pathStatus(path, status); });
}

int ForwardingDisk::linkStatus(const std::string& path, FileStatus* status) {
  return forward(Call::kLinkStatus, path,
                 [&] { return inner_.linkStatus(path, status); });
}

int ForwardingDisk::readLink(const std::string& path, std::string* target) {
  return forward(Call::kReadLink, path,
                 [&] { return inner_.readLink(path, target); });
}

int ForwardingDisk::canWrite(const std::string& path) {
  return forward(Call::kCanWrite, path, [&] { return inner_.canWrite(path); });
}

int ForwardingDisk::changeMode(int fd, unsigned mode) {
  return forward(Call::kChangeMode, pathOf(fd),
                 [&] { return inner_.changeMode(fd, mode); });
}

int ForwardingDisk::changeOwner(int fd, unsigned uid, unsigned gid) {
  return forward(Call::kChangeOwner, pathOf(fd),
                 [&] { return inner_.changeOwner(fd, uid, gid); });
}

int ForwardingDisk::sync(int fd) {
  return forward(Call::kSync, pathOf(fd), [&] { return inner_.sync(fd); });
}

int ForwardingDisk::close(int fd) {
  const int result =
      forward(Call::kClose, pathOf(fd), [&] { return inner_.close(fd); });
  paths_.erase(fd);
  return result;
}

int ForwardingDisk::rename(const std::string& from, const std::string& to) {
  return forward(Call::kRename, from, [&] { return inner_.rename(from, to); });
}

int ForwardingDisk::remove(const std::string& path) {
  return forward(Call::kRemove, path, [&] { return inner_.remove(path); });
}

int ForwardingDisk::listDirectory(const std::string& path,
                                  std::vector<std::string>* names) {
  return forward(Call::kListDirectory, path,
                 [&] { return inner_.listDirectory(path, names); });
}
