// Test support: code run in a forked child, for a test that changes what its
// own process could not undo, such as its user ids or a syscall filter. The
// child sends back a line of text.
#ifndef ORVALMERE_TESTS_SUPPORT_FORKED_CHILD_H_
#define ORVALMERE_TESTS_SUPPORT_FORKED_CHILD_H_

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

// What `body` returns in a forked child. A child that ends another way gives
// "no answer" and how it ended, so a test that expects an answer fails.
inline std::string answerInChild(const std::function<std::string()>& body) {
  int ends[2];
  if (pipe(ends) != 0) return "no answer: no pipe";
  const pid_t pid = fork();
  if (pid < 0) {
    close(ends[0]);
    close(ends[1]);
    return "no answer: no child";
  }
  if (pid == 0) {
    close(ends[0]);
    std::string answer;
    try {
      answer = body();
    } catch (...) {
      _exit(3);
    }
    for (std::size_t at = 0; at < answer.size();) {
      const ssize_t n = write(ends[1], answer.data() + at, answer.size() - at);
      if (n <= 0) _exit(4);
      at += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(ends[1]);
  std::string answer;
  char buffer[512];
  for (;;) {
    const ssize_t n = read(ends[0], buffer, sizeof buffer);
    if (n > 0) {
      answer.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(ends[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) {
    return "no answer: killed by signal " + std::to_string(WTERMSIG(status));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "no answer: exit status " + std::to_string(WEXITSTATUS(status));
  }
  return answer;
}

#endif  // ORVALMERE_TESTS_SUPPORT_FORKED_CHILD_H_
