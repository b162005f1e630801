// Writing a whole buffer to a descriptor: the one loop behind the process's
// standard streams and the tools' standard output.
#ifndef ORVALMERE_PLATFORM_WRITE_ALL_H_
#define ORVALMERE_PLATFORM_WRITE_ALL_H_

#include <cstddef>

// Writes all `size` bytes, going on after a short or interrupted write.
// Returns 0 once all went, else the error number of the write that failed.
// Safe in a signal handler.
int writeAll(int fd, const char* data, std::size_t size);

#endif  // ORVALMERE_PLATFORM_WRITE_ALL_H_
