// For tests: a disk that passes every call on and logs each with the path
// it is about, to show which files a run used, in which order, and how many
// were open at once.
#ifndef ORVALMERE_TESTS_SUPPORT_PATH_LOG_H_
#define ORVALMERE_TESTS_SUPPORT_PATH_LOG_H_

#include <algorithm>
#include <cstddef>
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
  // The paths of the opens that went through, in order.
  const std::vector<std::string>& opened() const { return opened_; }
  // The most descriptors that were open at one time.
  std::size_t mostOpen() const { return mostOpen_; }

 protected:
  long onCall(Call call, const std::string& path, const Pass& pass) override {
    entries_.push_back({call, path});
    const long result = pass();
    if (call == Call::kOpen && result >= 0) {
      opened_.push_back(path);
      mostOpen_ = std::max(mostOpen_, ++open_);
    }
    if (call == Call::kClose && path != "?") --open_;
    return result;
  }

 private:
  std::size_t open_ = 0;
  std::size_t mostOpen_ = 0;
  std::vector<std::string> opened_;
  std::vector<Entry> entries_;
};

#endif  // ORVALMERE_TESTS_SUPPORT_PATH_LOG_H_
