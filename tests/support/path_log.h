// For tests: a disk that passes every call on and logs each with the path
// it is about, to show which files a run used, in which order, and how many
// were open at once.
#ifndef ORVALMERE_TESTS_SUPPORT_PATH_LOG_H_
#define ORVALMERE_TESTS_SUPPORT_PATH_LOG_H_

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "tests/support/forwarding_disk.h"

class PathLog : public ForwardingDisk {
 public:
  struct Entry {
    Call call;
    std::string path;
  };

  using ForwardingDisk::ForwardingDisk;

  const std::vector<Entry>& entries() const { return entries_; }
  // The paths of the files opened to be read or written, in order (not the
  // handles a walk takes on the way).
  const std::vector<std::string>& opened() const { return opened_; }
  // The most files open to be read or written at one time.
  std::size_t mostOpen() const { return mostOpen_; }

  int openAt(int dir, const std::string& name, OpenFor purpose,
             unsigned mode) override {
    const int fd = ForwardingDisk::openAt(dir, name, purpose, mode);
    if (purpose == OpenFor::kNewFile) noteOpened(fd);
    return fd;
  }
  int reopenForReading(int handle) override {
    const int fd = ForwardingDisk::reopenForReading(handle);
    noteOpened(fd);
    return fd;
  }
  int close(int fd) override {
    files_.erase(fd);
    return ForwardingDisk::close(fd);
  }

 protected:
  long onCall(Call call, const std::string& path, const Pass& pass) override {
    entries_.push_back({call, path});
    return pass();
  }

 private:
  void noteOpened(int fd) {
    if (fd < 0) return;
    opened_.push_back(pathOf(fd));
    files_.insert(fd);
    mostOpen_ = std::max(mostOpen_, files_.size());
  }

  std::set<int> files_;  // open to be read or written
  std::size_t mostOpen_ = 0;
  std::vector<std::string> opened_;
  std::vector<Entry> entries_;
};

#endif  // ORVALMERE_TESTS_SUPPORT_PATH_LOG_H_
