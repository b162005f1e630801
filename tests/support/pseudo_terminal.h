// For tests: a pseudo-terminal that a program can be given as one of its
// standard streams, and all the bytes the program sends it.
#ifndef ORVALMERE_TESTS_SUPPORT_PSEUDO_TERMINAL_H_
#define ORVALMERE_TESTS_SUPPORT_PSEUDO_TERMINAL_H_

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

// A pseudo-terminal of a given width, and all the bytes it is sent.
class PseudoTerminal {
 public:
  explicit PseudoTerminal(int columns) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* name = ptsname(master_);
    if (name == nullptr) return;
    slavePath_ = name;
    // Held open, so that reading waits rather than fails while no one
    // else has the terminal open.
    slave_ = open(name, O_RDWR | O_NOCTTY);
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = static_cast<unsigned short>(columns);
    if (slave_ < 0 || ioctl(slave_, TIOCSWINSZ, &size) != 0) return;
    reader_ = std::thread([this] { drain(); });
  }
  ~PseudoTerminal() {
    stop();
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  bool usable() const { return reader_.joinable(); }
  const std::string& slavePath() const { return slavePath_; }
  // All that was sent, once the writers are done.
  std::string received() {
    stop();
    return received_;
  }

 private:
  void drain() {
    char buffer[4096];
    for (;;) {
      struct pollfd ready = {master_, POLLIN, 0};
      const int n = poll(&ready, 1, 50);
      if (n == 0 && stopping_) return;
      if (n <= 0) continue;
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return;
      received_.append(buffer, static_cast<std::size_t>(got));
    }
  }
  void stop() {
    stopping_ = true;
    if (reader_.joinable()) reader_.join();
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  std::atomic<bool> stopping_{false};
  std::string received_;
  std::thread reader_;
};

#endif  // ORVALMERE_TESTS_SUPPORT_PSEUDO_TERMINAL_H_
