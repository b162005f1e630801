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

long FaultyDisk::onCall(Call call, const std::string&, const Pass& pass) {
  const int err = injected(call);
  if (err == 0) return pass();
  // A failed close still releases the descriptor, as on the host.
  if (call == Call::kClose) pass();
  return err;
}
