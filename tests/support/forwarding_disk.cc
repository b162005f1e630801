#include "tests/support/forwarding_disk.h"

// A switch: a call left without its name is a warning (in CI, an error).
const char* ForwardingDisk::name(Call call) {
  switch (call) {
    case Call::kOpenAt:
      return "openAt";
    case Call::kReopenForReading:
      return "reopenForReading";
    case Call::kRead:
      return "read";
    case Call::kReadAt:
      return "readAt";
    case Call::kWrite:
      return "write";
    case Call::kStatus:
      return "status";
    case Call::kReadLinkAt:
      return "readLinkAt";
    case Call::kChangeMode:
      return "changeMode";
    case Call::kChangeOwner:
      return "changeOwner";
    case Call::kSync:
      return "sync";
    case Call::kClose:
      return "close";
    case Call::kRenameAt:
      return "renameAt";
    case Call::kRemoveAt:
      return "removeAt";
    case Call::kReadDirectory:
      return "readDirectory";
    case Call::kFileSystemOf:
      return "fileSystemOf";
    case Call::kMayWrite:
      return "mayWrite";
    case Call::kGuards:
      return "guards";
    case Call::kAttributeNames:
      return "attributeNames";
    case Call::kReadAttribute:
      return "readAttribute";
    case Call::kWriteAttribute:
      return "writeAttribute";
    case Call::kRemoveAttribute:
      return "removeAttribute";
  }
  return "?";
}

long ForwardingDisk::onCall(Call, const std::string&, const Pass& pass) {
  return pass();
}

const std::string& ForwardingDisk::pathOf(int fd) const {
  static const std::string kUnknown = "?";
  static const std::string kCurrent = ".";
  if (fd == kCurrentDirectory) return kCurrent;
  const auto it = paths_.find(fd);
  return it == paths_.end() ? kUnknown : it->second;
}

std::string ForwardingDisk::pathAt(int dir, const std::string& name) const {
  const std::string& base = pathOf(dir);
  if (name.empty() || name == ".") return base;
  if (name[0] == '/' || base == ".") return name;
  return base.back() == '/' ? base + name : base + "/" + name;
}

int ForwardingDisk::forward(Call call, const std::string& path,
                            const Pass& pass) {
  return static_cast<int>(onCall(call, path, pass));
}

int ForwardingDisk::openAt(int dir, const std::string& name, OpenFor purpose,
                           unsigned mode) {
  const std::string path = pathAt(dir, name);
  const int fd = forward(Call::kOpenAt, path, [&] {
    return inner_.openAt(dir, name, purpose, mode);
  });
  if (fd >= 0) paths_[fd] = path;
  return fd;
}

int ForwardingDisk::reopenForReading(int handle) {
  const std::string path = pathOf(handle);
  const int fd = forward(Call::kReopenForReading, path,
                         [&] { return inner_.reopenForReading(handle); });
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

int ForwardingDisk::readLinkAt(int dir, const std::string& name,
                               std::string* target) {
  return forward(Call::kReadLinkAt, pathAt(dir, name),
                 [&] { return inner_.readLinkAt(dir, name, target); });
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

int ForwardingDisk::renameAt(int dir, const std::string& from,
                             const std::string& to, bool replace) {
  return forward(Call::kRenameAt, pathAt(dir, from),
                 [&] { return inner_.renameAt(dir, from, to, replace); });
}

int ForwardingDisk::removeAt(int dir, const std::string& name) {
  return forward(Call::kRemoveAt, pathAt(dir, name),
                 [&] { return inner_.removeAt(dir, name); });
}

int ForwardingDisk::readDirectory(int dir, const NameVisitor& visit) {
  return forward(Call::kReadDirectory, pathOf(dir),
                 [&] { return inner_.readDirectory(dir, visit); });
}

int ForwardingDisk::fileSystemOf(int fd, FileSystem* kind) {
  return forward(Call::kFileSystemOf, pathOf(fd),
                 [&] { return inner_.fileSystemOf(fd, kind); });
}

int ForwardingDisk::mayWrite(int handle) {
  return forward(Call::kMayWrite, pathOf(handle),
                 [&] { return inner_.mayWrite(handle); });
}

int ForwardingDisk::guards(int handle, FileGuards* guards) {
  return forward(Call::kGuards, pathOf(handle),
                 [&] { return inner_.guards(handle, guards); });
}

int ForwardingDisk::attributeNames(int handle,
                                   std::vector<std::string>* names) {
  return forward(Call::kAttributeNames, pathOf(handle),
                 [&] { return inner_.attributeNames(handle, names); });
}

int ForwardingDisk::readAttribute(int handle, const std::string& name,
                                  std::string* value) {
  return forward(Call::kReadAttribute, pathOf(handle),
                 [&] { return inner_.readAttribute(handle, name, value); });
}

int ForwardingDisk::writeAttribute(int fd, const std::string& name,
                                   const std::string& value) {
  return forward(Call::kWriteAttribute, pathOf(fd),
                 [&] { return inner_.writeAttribute(fd, name, value); });
}

int ForwardingDisk::removeAttribute(int fd, const std::string& name) {
  return forward(Call::kRemoveAttribute, pathOf(fd),
                 [&] { return inner_.removeAttribute(fd, name); });
}
