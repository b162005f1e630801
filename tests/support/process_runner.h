// Test support: running a program or a shell command line in a directory,
// with its standard streams, variables and user chosen; its status and
// output.
#ifndef ORVALMERE_TESTS_SUPPORT_PROCESS_RUNNER_H_
#define ORVALMERE_TESTS_SUPPORT_PROCESS_RUNNER_H_

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;  // unless sent to a file
  std::string err;
};

// How a program is run: standard input from `input`, standard output to the
// file `output` (captured when empty), and variables set, or unset (null).
struct ProgramOptions {
  std::string input = "/dev/null";
  std::string output;
  std::vector<std::pair<std::string, const char*>> environment;
  int runAs = -1;  // the user (and group of that id) to run as; -1: this one
  std::vector<gid_t> groups;  // runAs's supplementary groups
};

// The id of user nobody, another user than the files' owner for runAs and
// for owning links; 65534 where the host names no such user.
inline unsigned nobodyId() {
  const struct passwd* nobody = getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

namespace process_runner_detail {

// In the child: its standard streams and variables, or false.
inline bool setUpChild(const std::string& dir, const ProgramOptions& options,
                       const std::string& outPath, const std::string& errPath) {
  const int in = open(options.input.c_str(), O_RDONLY);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) return false;
  if (options.runAs >= 0) {
    const auto id = static_cast<uid_t>(options.runAs);
    if (setgroups(options.groups.size(), options.groups.data()) != 0 ||
        setgid(id) != 0 || setuid(id) != 0) {
      return false;
    }
  }
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  for (const auto& [name, value] : options.environment) {
    if (value) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  return true;
}

}  // namespace process_runner_detail

// Runs `argv` in `dir` as the options say, and no core file from a signal
// such as SIGQUIT, which would be a new file on the board.
inline ProgramResult runProgram(const std::string& dir,
                                const std::vector<std::string>& argv,
                                const ProgramOptions& options = {}) {
  TempDir capture;
  const std::string outPath =
      options.output.empty() ? capture / "out" : options.output;
  const std::string errPath = capture / "err";
  pid_t pid = fork();
  if (pid == 0) {
    if (!process_runner_detail::setUpChild(dir, options, outPath, errPath)) {
      _exit(126);
    }
    const struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::vector<char*> args;
    for (const std::string& a : argv)
      args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  ProgramResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  if (options.output.empty()) result.out = capture.read("out");
  result.err = capture.read("err");
  return result;
}

// Text quoted for the shell, whatever it holds.
inline std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs a shell command line in `dir`, standard input from /dev/null.
inline ProgramResult runShell(const std::string& dir,
                              const std::string& command) {
  return runProgram(dir, {"/bin/sh", "-c", command});
}

#endif  // ORVALMERE_TESTS_SUPPORT_PROCESS_RUNNER_H_
