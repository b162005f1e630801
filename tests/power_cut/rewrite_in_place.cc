// rewrite-in-place TARGET SOURCE: writes SOURCE's bytes over TARGET where
// it stands, a kilobyte at a time, each synced. The power-cut check must
// find that this loses the file: a crash state holds some of each.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rewrite-in-place TARGET SOURCE\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  const int fd = open(argv[1], O_WRONLY);
  if (!in || fd < 0) {
    std::perror("rewrite-in-place");
    return 1;
  }
  constexpr std::size_t kPiece = 1024;
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    const std::size_t size = std::min(kPiece, bytes.size() - at);
    if (pwrite(fd, bytes.data() + at, size, static_cast<off_t>(at)) !=
            static_cast<ssize_t>(size) ||
        fsync(fd) != 0) {
      std::perror("rewrite-in-place");
      return 1;
    }
  }
  return ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
                 fsync(fd) == 0 && close(fd) == 0
             ? 0
             : 1;
}
