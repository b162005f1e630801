// make-users: a user file of N made-up callers, for tests and benchmarks.
// A signal that ends it removes the new file.
#include "platform/posix_disk.h"
#include "platform/process.h"
#include "tools/make_users.h"

int main(int argc, char** argv) {
  installInterruptHandlers();
  PosixDisk disk;
  return makeUsers(disk, argc, argv);
}
