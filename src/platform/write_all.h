// Writes a whole buffer to a descriptor. This loop serves the process's
// standard streams.
#ifndef ORVALMERE_PLATFORM_WRITE_ALL_H_
#define ORVALMERE_PLATFORM_WRITE_ALL_H_

#include <cstddef>

// Writes all `size` bytes, continuing after a short or interrupted write.
// Returns 0 when all were written, else the failed write's -errno. Safe in a
// signal handler.
int writeAll(int fd, const char* data, std::size_t size);

#endif  // ORVALMERE_PLATFORM_WRITE_ALL_H_
