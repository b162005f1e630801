// Test support: the test process's standard input, output and error, set for
// a scope as a shell sets a program's. Input comes from a file, and output
// and error go to files, so a program's work run in-process can be read
// back. Nothing the test itself prints may come while they are set.
#ifndef ORVALMERE_TESTS_SUPPORT_STANDARD_STREAMS_H_
#define ORVALMERE_TESTS_SUPPORT_STANDARD_STREAMS_H_

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "tests/support/temp_dir.h"

class StandardStreams {
 public:
  explicit StandardStreams(const std::string& input = "/dev/null") {
    std::fflush(nullptr);
    const std::string files[] = {input, scratch_ / "out", scratch_ / "err"};
    for (int fd = 0; fd < 3; ++fd) {
      const int flags = fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
      const int opened = ::open(files[fd].c_str(), flags | O_CLOEXEC, 0600);
      if (opened < 0) throw std::runtime_error("cannot open " + files[fd]);
      saved_[fd] = ::dup(fd);
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
  ~StandardStreams() { restore(); }
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  // Gives the test its own streams back. out() and err() then hold what was
  // written.
  void restore() {
    if (saved_[0] < 0) return;
    for (int fd = 0; fd < 3; ++fd) {
      ::dup2(saved_[fd], fd);
      ::close(saved_[fd]);
      saved_[fd] = -1;
    }
    out_ = readWhole(scratch_ / "out");
    err_ = readWhole(scratch_ / "err");
  }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

 private:
  TempDir scratch_;
  int saved_[3] = {-1, -1, -1};
  std::string out_;
  std::string err_;
};

#endif  // ORVALMERE_TESTS_SUPPORT_STANDARD_STREAMS_H_
