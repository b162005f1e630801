// Test support: a helper process that swaps pairs of names in a directory
// again and again, each swap atomic (renameat2 with RENAME_EXCHANGE), as a
// user racing a run would; as another user when started by root.
#ifndef ORVALMERE_TESTS_SUPPORT_NAME_SWAPPER_H_
#define ORVALMERE_TESTS_SUPPORT_NAME_SWAPPER_H_

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

class NameSwapper {
 public:
  using Pairs = std::vector<std::pair<std::string, std::string>>;

  // Swaps each pair of names in `dir` in turn until stopped; as `uid` and
  // `gid` when they are not -1 (which needs root).
  NameSwapper(const std::string& dir, const Pairs& pairs, int uid = -1,
              int gid = -1) {
    pid_ = fork();
    if (pid_ == 0) swapForEver(dir, pairs, uid, gid);
  }
  ~NameSwapper() { stop(); }
  NameSwapper(const NameSwapper&) = delete;
  NameSwapper& operator=(const NameSwapper&) = delete;

  // Whether it still swaps: a helper that could not start has ended.
  bool running() const {
    int status;
    return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
  }

  // Holds the helper still, so that the names can be looked at, and lets
  // it go on.
  void pause() {
    if (pid_ > 0) kill(pid_, SIGSTOP);
    int status;
    if (pid_ > 0) waitpid(pid_, &status, WUNTRACED);
  }
  void resume() {
    if (pid_ > 0) kill(pid_, SIGCONT);
  }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  [[noreturn]] static void swapForEver(const std::string& dir,
                                       const Pairs& pairs, int uid, int gid) {
    if (gid != -1 && setgid(static_cast<gid_t>(gid)) != 0) _exit(2);
    if (uid != -1 && setuid(static_cast<uid_t>(uid)) != 0) _exit(2);
    const int fd = open(dir.c_str(), O_PATH | O_DIRECTORY);
    if (fd < 0) _exit(3);
    for (;;) {
      for (const auto& [a, b] : pairs) {
        if (renameat2(fd, a.c_str(), fd, b.c_str(), RENAME_EXCHANGE) != 0) {
          _exit(4);
        }
      }
    }
  }

  pid_t pid_ = -1;
};

#endif  // ORVALMERE_TESTS_SUPPORT_NAME_SWAPPER_H_
