// For fuzzing: a disk held in memory, one flat directory ".", no links.
// Enough of the host's behaviour for a whole run, and fast.
#ifndef ORVALMERE_FUZZ_MEMORY_DISK_H_
#define ORVALMERE_FUZZ_MEMORY_DISK_H_

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/disk.h"

class MemoryDisk : public Disk {
 public:
  std::map<std::string, std::string> files;

  int open(const std::string& path, OpenFor purpose, unsigned) override {
    if (path == ".") return openAs(path);
    const std::string name = plain(path);
    if (name.empty()) return -ENOENT;
    if (purpose == OpenFor::kDirectory) return -ENOTDIR;
    const bool exists = files.count(name) > 0;
    const bool creates = purpose == OpenFor::kNewFile;
    if (creates && exists) return -EEXIST;
    if (!exists && !creates) return -ENOENT;
    if (!exists) files[name];
    return openAs(name);
  }
  long read(int fd, void* buffer, std::size_t size) override {
    auto it = open_.find(fd);
    if (it == open_.end() || !files.count(it->second.name)) return -EBADF;
    const long n = readAt(fd, buffer, size, it->second.position);
    if (n > 0) it->second.position += static_cast<std::uint64_t>(n);
    return n;
  }
  long readAt(int fd, void* buffer, std::size_t size,
              std::uint64_t offset) override {
    auto it = open_.find(fd);
    if (it == open_.end()) return -EBADF;
    const std::string& bytes = files[it->second.name];
    if (offset >= bytes.size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, n);
    return static_cast<long>(n);
  }
  long write(int fd, const void* data, std::size_t size) override {
    auto it = open_.find(fd);
    if (it == open_.end()) return -EBADF;
    files[it->second.name].append(static_cast<const char*>(data), size);
    return static_cast<long>(size);
  }
  int status(int fd, FileStatus* status) override {
    auto it = open_.find(fd);
    if (it == open_.end()) return -EBADF;
    return pathStatus(it->second.name, status);
  }
  int pathStatus(const std::string& path, FileStatus* status) override {
    *status = FileStatus{};
    if (path == ".") {
      status->isDirectory = true;
      return 0;
    }
    auto it = files.find(plain(path));
    if (it == files.end()) return -ENOENT;
    status->isRegular = true;
    status->size = it->second.size();
    status->mode = 0644;
    // A file's name is its identity here, as nothing is linked.
    status->identity.inode = std::hash<std::string>{}(it->first) | 1;
    return 0;
  }
  int linkStatus(const std::string& path, FileStatus* status) override {
    return pathStatus(path, status);
  }
  int readLink(const std::string&, std::string*) override { return -EINVAL; }
  int canWrite(const std::string& path) override {
    return files.count(plain(path)) ? 0 : -ENOENT;
  }
  int changeMode(int fd, unsigned) override {
    return open_.count(fd) ? 0 : -EBADF;
  }
  int changeOwner(int fd, unsigned, unsigned) override {
    return open_.count(fd) ? 0 : -EBADF;
  }
  int sync(int fd) override { return open_.count(fd) ? 0 : -EBADF; }
  int close(int fd) override { return open_.erase(fd) ? 0 : -EBADF; }
  int rename(const std::string& from, const std::string& to) override {
    auto it = files.find(plain(from));
    if (it == files.end() || plain(to).empty()) return -ENOENT;
    std::string bytes = std::move(it->second);
    files.erase(it);
    files[plain(to)] = std::move(bytes);
    return 0;
  }
  int remove(const std::string& path) override {
    return files.erase(plain(path)) ? 0 : -ENOENT;
  }
  int listDirectory(const std::string& path,
                    std::vector<std::string>* names) override {
    if (path != ".") return -ENOENT;
    names->clear();
    for (const auto& entry : files) names->push_back(entry.first);
    return 0;
  }

 private:
  struct OpenFile {
    std::string name;
    std::uint64_t position = 0;
  };

  // The name of a file in ".", or "" for any other path.
  static std::string plain(const std::string& path) {
    std::string name = path.rfind("./", 0) == 0 ? path.substr(2) : path;
    return name.find('/') == std::string::npos ? name : "";
  }
  int openAs(const std::string& name) {
    open_[next_] = OpenFile{name, 0};
    return next_++;
  }

  std::map<int, OpenFile> open_;
  int next_ = 3;
};

#endif  // ORVALMERE_FUZZ_MEMORY_DISK_H_
