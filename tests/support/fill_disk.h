// Test support: fills a small file system, such as a tmpfs with a size
// limit, so that the next write is refused as on a full disk.
#ifndef ORVALMERE_TESTS_SUPPORT_FILL_DISK_H_
#define ORVALMERE_TESTS_SUPPORT_FILL_DISK_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Writes the file `path` until a write is refused. A file system that
// takes a whole megabyte is not small, and the test fails.
inline void fillDisk(const std::string& path) {
  std::FILE* filler = std::fopen(path.c_str(), "wb");
  ASSERT_NE(filler, nullptr);
  std::setvbuf(filler, nullptr, _IONBF, 0);
  const std::string block(1024, 'f');
  int blocks = 0;
  while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    ASSERT_LT(++blocks, 1024) << "the file system does not fill";
  }
  std::fclose(filler);
}

#endif  // ORVALMERE_TESTS_SUPPORT_FILL_DISK_H_
