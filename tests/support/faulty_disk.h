// A disk for tests: passes every call to another disk, counts the calls, and
// fails the ones it is told to with a chosen errno.
#ifndef ORVALMERE_TESTS_SUPPORT_FAULTY_DISK_H_
#define ORVALMERE_TESTS_SUPPORT_FAULTY_DISK_H_

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/forwarding_disk.h"

class FaultyDisk : public ForwardingDisk {
 public:
  using ForwardingDisk::ForwardingDisk;

  // Fails the call with this 1-based number (counting all calls) with -err.
  void failCallNumber(int number, int err) {
    failNumber_ = number;
    failErrno_ = err;
  }
  // Fails every call of this kind with -err.
  void failEvery(Call call, int err) { failKinds_.push_back({call, err}); }

  int callCount() const { return count_; }
  const std::vector<Call>& calls() const { return log_; }
  // How many calls of this kind were made.
  int callsOf(Call call) const {
    return static_cast<int>(std::count(log_.begin(), log_.end(), call));
  }

 protected:
  long onCall(Call call, const std::string& path, const Pass& pass) override;

 private:
  // The injected -errno for this call, or 0 to pass it through.
  int injected(Call call);

  struct KindFault {
    Call call;
    int err;
  };
  int count_ = 0;
  int failNumber_ = 0;
  int failErrno_ = 0;
  std::vector<KindFault> failKinds_;
  std::vector<Call> log_;
};

#endif  // ORVALMERE_TESTS_SUPPORT_FAULTY_DISK_H_
