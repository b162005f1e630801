// For fuzzing: a disk in memory, with one flat directory "." and no links. It
// models enough of the host for a whole run, and is fast. Its files belong to
// the user who runs the fuzzer.
#ifndef ORVALMERE_FUZZ_MEMORY_DISK_H_
#define ORVALMERE_FUZZ_MEMORY_DISK_H_

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/disk.h"

// Answers -ENOSYS to every call the memory disk does not model.
class UnmodelledDisk : public Disk {
 public:
// The argument list brings its own parentheses, so "unmodelled args" expands to a call. A derived
// class then overrides just the calls it models.
#define DISK_CALL(Result, method, Name, params, args, about, errors) \
  Result method params override { return unmodelled args; }
#include "platform/disk_calls.inc"

 private:
  // Being a template over the argument types, this one body serves calls of differing signatures.
  template <typename... Arguments>
  static int unmodelled(const Arguments&...) {
    return -ENOSYS;
  }
};

// Two tables hold the state: files maps a name to its bytes, and open_ maps a handle to a name.
// Calls that need a file's content or size look the name up again, so a handle follows the name
// and not the bytes it was opened on.
class MemoryDisk : public UnmodelledDisk {
 public:
  // Public so that a fuzz target can place files before a run and compare them afterwards.
  std::map<std::string, std::string> files;

  int openAt(int dir, const std::string& name, OpenFor purpose,
             unsigned) override {
    // A negative number other than kCurrentDirectory, or a handle open on a plain file, gives
    // -ENOTDIR; an unknown handle from 0 up gives -EBADF.
    if (!isDirectory(dir))
      return dir < 0 || open_.count(dir) ? -ENOTDIR : -EBADF;
    // With a single directory, the parent is the directory itself, so both names open the same
    // thing whatever the purpose.
    if (name == "." || name == "..") return openAs(directoryName(), true);
    if (name.find('/') != std::string::npos) return -ENOENT;
    // The table holds plain files only, so a listing can find the wrong kind of thing or nothing.
    if (purpose == OpenFor::kListing) {
      return files.count(name) ? -ENOTDIR : -ENOENT;
    }
    const bool exists = files.count(name) > 0;
    const bool creates = purpose == OpenFor::kNewFile;
    if (creates && exists) return -EEXIST;
    if (!exists && !creates) return -ENOENT;
    // Indexing the map inserts an empty entry, so the new file exists before its first write.
    if (!exists) files[name];
    return openAs(name, false);
  }
  int reopenForReading(int handle) override {
    auto it = open_.find(handle);
    if (it == open_.end()) return -EBADF;
    if (it->second.directory || !files.count(it->second.name)) return -ENOENT;
    // The new handle has its own position, starting at 0, so reading through it does not move the
    // old one.
    return openAs(it->second.name, false);
  }
  long read(int fd, void* buffer, std::size_t size) override {
    auto it = open_.find(fd);
    if (it == open_.end() || !files.count(it->second.name)) return -EBADF;
    const long n = readAt(fd, buffer, size, it->second.position);
    // An error or the 0 at the end of the file leaves the position alone.
    if (n > 0) it->second.position += static_cast<std::uint64_t>(n);
    return n;
  }
  long readAt(int fd, void* buffer, std::size_t size,
              std::uint64_t offset) override {
    auto it = open_.find(fd);
    if (it == open_.end() || it->second.directory) return -EBADF;
    const std::string& bytes = files[it->second.name];
    // This must come before the subtraction, which would wrap for an offset past the end. With 10
    // bytes, offset 8 and size 100, n becomes 2.
    if (offset >= bytes.size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, n);
    return static_cast<long>(n);
  }
  long write(int fd, const void* data, std::size_t size) override {
    auto it = open_.find(fd);
    if (it == open_.end() || it->second.directory) return -EBADF;
    // Data goes to the end of the file whatever the handle's position, which only read() uses.
    files[it->second.name].append(static_cast<const char*>(data), size);
    return static_cast<long>(size);
  }
  int status(int fd, FileStatus* status) override {
    auto it = open_.find(fd);
    if (it == open_.end()) return -EBADF;
    *status = FileStatus{};
    status->uid = geteuid();
    status->gid = getegid();
    status->mode = 0644;
    if (it->second.directory) {
      status->isDirectory = true;
      status->mode = 0755;
      // File numbers below have both low bits set, so none can equal the directory's 2.
      status->identity.inode = 2;
      return 0;
    }
    auto file = files.find(it->second.name);
    if (file == files.end()) return -ENOENT;
    status->isRegular = true;
    status->size = file->second.size();
    // A file's name is its identity here, since nothing is linked.
    status->identity.inode = (std::hash<std::string>{}(file->first) << 2) | 3;
    return 0;
  }
  // Gives the answer readlink has for something that is not a link, without checking that the name
  // exists.
  int readLinkAt(int, const std::string&, std::string*) override {
    return -EINVAL;
  }
  // The mode is accepted but not stored; status() goes on reporting its fixed values.
  int changeMode(int fd, unsigned) override {
    return open_.count(fd) ? 0 : -EBADF;
  }
  int changeOwner(int fd, unsigned, unsigned) override {
    return open_.count(fd) ? 0 : -EBADF;
  }
  int sync(int fd) override { return open_.count(fd) ? 0 : -EBADF; }
  int close(int fd) override { return open_.erase(fd) ? 0 : -EBADF; }
  int renameAt(int dir, const std::string& from, const std::string& to,
               bool replace) override {
    if (!isDirectory(dir)) return -EBADF;
    auto it = files.find(from);
    if (it == files.end()) return -ENOENT;
    if (!replace && files.count(to)) return -EEXIST;
    // The bytes are taken out before the old entry is erased and the new one set, so replacing a
    // file by itself keeps its content.
    std::string bytes = std::move(it->second);
    files.erase(it);
    files[to] = std::move(bytes);
    return 0;
  }
  int removeAt(int dir, const std::string& name) override {
    if (!isDirectory(dir)) return -EBADF;
    return files.erase(name) ? 0 : -ENOENT;
  }
  int readDirectory(int dir, const NameVisitor& visit) override {
    if (!isDirectory(dir)) return -ENOTDIR;
    for (const char* name : {".", ".."}) visit(name);
    // Names come in the map's sorted order, so equal contents list alike. The visitor must not
    // remove the entry it is given, since the loop still stands on it.
    for (const auto& entry : files) visit(entry.first);
    return 0;
  }
  int fileSystemOf(int fd, FileSystem* kind) override {
    if (!open_.count(fd)) return -EBADF;
    *kind = FileSystem::kOther;
    return 0;
  }
  // The run's user owns every file, and no file has flags or attributes.
  int mayWrite(int handle) override { return open_.count(handle) ? 0 : -EBADF; }
  int guards(int handle, FileGuards* guards) override {
    *guards = FileGuards{};
    // isDirectory() is asked as well because kCurrentDirectory is valid without an entry in open_.
    return open_.count(handle) || isDirectory(handle) ? 0 : -EBADF;
  }
  int attributeNames(int handle, std::vector<std::string>* names) override {
    names->clear();
    return open_.count(handle) ? 0 : -EBADF;
  }
  int readAttribute(int handle, const std::string&, std::string*) override {
    return open_.count(handle) ? -ENODATA : -EBADF;
  }
  int writeAttribute(int fd, const std::string&, const std::string&) override {
    return open_.count(fd) ? -ENOTSUP : -EBADF;
  }
  int removeAttribute(int fd, const std::string&) override {
    return open_.count(fd) ? -ENODATA : -EBADF;
  }

 protected:
  struct OpenFile {
    // The key into files, or "." for the directory.
    std::string name;
    bool directory = false;
    std::uint64_t position = 0;
  };

  static std::string directoryName() { return "."; }
  bool isDirectory(int dir) const {
    if (dir == kCurrentDirectory) return true;
    auto it = open_.find(dir);
    return it != open_.end() && it->second.directory;
  }
  int openAs(const std::string& name, bool directory) {
    open_[next_] = OpenFile{name, directory, 0};
    return next_++;
  }

  std::map<int, OpenFile> open_;
  // Handles start above the three standard streams and only count up. A closed one is not handed
  // out again, so its later use gives -EBADF.
  int next_ = 3;
};

#endif  // ORVALMERE_FUZZ_MEMORY_DISK_H_
