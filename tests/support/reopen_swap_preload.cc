// For tests: a library loaded with LD_PRELOAD into bbsview. The host seems to
// have no /proc, so a file that bbsview has inspected through a handle is
// opened again by its name. Right after the handle is opened, the name
// ORVALMERE_SWAP_NAME is swapped for the file ORVALMERE_SWAP_WITH, as a user
// racing bbsview could swap it. Without the second variable, nothing is
// swapped.
#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

int openWithSwap(int dir, const char* path, int flags, mode_t mode) {
  constexpr char kOwnHandles[] = "/proc/self/fd/";
  if (std::strncmp(path, kOwnHandles, sizeof kOwnHandles - 1) == 0) {
    errno = ENOENT;
    return -1;
  }
  const int fd = static_cast<int>(syscall(SYS_openat, dir, path, flags, mode));
  const char* name = std::getenv("ORVALMERE_SWAP_NAME");
  const char* with = std::getenv("ORVALMERE_SWAP_WITH");
  if (fd >= 0 && dir == AT_FDCWD && (flags & O_PATH) != 0 && name != nullptr &&
      with != nullptr && std::strcmp(path, name) == 0) {
    const int saved = errno;
    rename(with, name);
    errno = saved;
  }
  return fd;
}

mode_t modeOf(int flags, va_list arguments) {
  if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE) return 0;
  return static_cast<mode_t>(va_arg(arguments, unsigned));
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return openWithSwap(AT_FDCWD, path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return openWithSwap(AT_FDCWD, path, flags, mode);
}

// The fortified forms, which take no mode.
extern "C" int __open_2(const char* path, int flags) {
  return openWithSwap(AT_FDCWD, path, flags, 0);
}

extern "C" int __open64_2(const char* path, int flags) {
  return openWithSwap(AT_FDCWD, path, flags, 0);
}

// bbsview opens through the disk, which names paths from a directory handle.
extern "C" int openat(int dir, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return openWithSwap(dir, path, flags, mode);
}

// The same call under its other name.
extern "C" int openat64(int dir, const char* path, int flags, ...)
    __attribute__((alias("openat")));

extern "C" int __openat_2(int dir, const char* path, int flags) {
  return openWithSwap(dir, path, flags, 0);
}

extern "C" int __openat64_2(int dir, const char* path, int flags) {
  return openWithSwap(dir, path, flags, 0);
}
