// The real disk, through POSIX.
#ifndef ORVALMERE_PLATFORM_POSIX_DISK_H_
#define ORVALMERE_PLATFORM_POSIX_DISK_H_

#include "platform/disk.h"

// Carries out disk calls through Linux system calls, returning failures as a negated errno.
class PosixDisk : public Disk {
 public:
// Declares one override per listed call, so signatures follow the list.
#define DISK_CALL(Result, method, Name, params, args, about, errors) \
  Result method params override;
#include "platform/disk_calls.inc"
  void adviseSequential(int fd) override;
};

#endif  // ORVALMERE_PLATFORM_POSIX_DISK_H_
