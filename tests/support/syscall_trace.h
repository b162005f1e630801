// Test support: running the built program under strace, and reading the
// trace back to find the file-system calls the program made on the board
// (not those of the loader, the C library's start-up or a sanitizer).
#ifndef ORVALMERE_TESTS_SUPPORT_SYSCALL_TRACE_H_
#define ORVALMERE_TESTS_SUPPORT_SYSCALL_TRACE_H_

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process_runner.h"
#include "tests/support/program_finder.h"
#include "tests/support/temp_dir.h"

inline std::string straceBinary() { return findProgram("strace"); }

// Why strace cannot be used here, or "" when it can.
inline std::string straceUnusable() {
  const std::string strace = straceBinary();
  if (strace.empty()) return "strace is not installed";
  TempDir dir;
  ProgramResult probe =
      runProgram(dir.path(), {strace, "-f", "-o", "/dev/null", "/bin/true"});
  if (probe.status != 0) {
    return "strace cannot trace here (ptrace not permitted?): " + probe.err;
  }
  return "";
}

// The command that runs the program under strace with the extra options,
// writing the trace to `log`. The exit status is the program's (strace
// passes it on, and dies of the signal that killed the program). A leak
// check at exit cannot run under ptrace, so a sanitizer build is told not
// to try; and it leaves the faults' signals, which strace may send, to the
// program's own handler.
inline std::vector<std::string> tracedCommand(
    const std::string& log, const std::vector<std::string>& options) {
  const std::string sanitizer =
      "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_sigbus=0:"
      "handle_sigfpe=0";
  std::vector<std::string> argv = {straceBinary(), "-f", "-s", "512",
                                   "-o",           log,  "-E", sanitizer};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.push_back(ORVALMERE_BIN);
  return argv;
}

// Runs that command in `dir`, behind `wrapper` when one is given.
inline ProgramResult runTraced(const std::string& dir, const std::string& log,
                               const std::vector<std::string>& options,
                               std::vector<std::string> wrapper = {}) {
  const std::vector<std::string> traced = tracedCommand(log, options);
  wrapper.insert(wrapper.end(), traced.begin(), traced.end());
  return runProgram(dir, wrapper);
}

// One system call of the trace.
struct TracedCall {
  std::string name;
  int occurrence = 0;    // 1-based, among the calls of that name: strace's
                         // `when=` counts the same way
  bool onBoard = false;  // a relative path, or a descriptor opened from one
  bool injected = false;
  long result = 0;
  std::string line;
};

namespace trace_detail {

// Calls whose first argument is a path (or a directory descriptor and then
// a path, for the *at forms).
inline const std::set<std::string>& pathCalls() {
  static const std::set<std::string> names = {
      "open",       "creat",      "stat",     "lstat",      "access",
      "rename",     "unlink",     "readlink", "chmod",      "mkdir",
      "rmdir",      "truncate",   "openat",   "newfstatat", "statx",
      "faccessat",  "faccessat2", "renameat", "renameat2",  "unlinkat",
      "readlinkat", "fchmodat",   "mkdirat"};
  return names;
}

// Calls whose first argument is a file descriptor.
inline const std::set<std::string>& descriptorCalls() {
  static const std::set<std::string> names = {
      "read",  "pread64",   "readv",      "write",  "pwrite64", "writev",
      "close", "fsync",     "fdatasync",  "fchmod", "fchown",   "fstat",
      "lseek", "ftruncate", "getdents64", "fcntl",  "ioctl",    "fadvise64"};
  return names;
}

// The first quoted string of the arguments, unescaped only as far as its
// first character matters; false when there is none.
inline bool firstString(const std::string& args, std::string* text) {
  std::size_t open = args.find('"');
  if (open == std::string::npos) return false;
  std::size_t close = open + 1;
  while (close < args.size() && args[close] != '"') {
    if (args[close] == '\\') ++close;
    ++close;
  }
  *text = args.substr(open + 1, close - open - 1);
  return true;
}

// Where the name starts, less one, in "PID name(args) = result ...".
inline std::size_t beforeName(const std::string& line) {
  std::size_t space = line.find(' ');
  if (space != std::string::npos) space = line.find_first_not_of(' ', space);
  if (space != std::string::npos) --space;
  return space;
}

// The arguments end at the last ")" before " = "; strace pads short lines
// with blanks in between.
inline std::size_t argumentsEnd(const std::string& line, std::size_t equals) {
  if (equals == std::string::npos) return std::string::npos;
  std::size_t end = line.find_last_not_of(' ', equals);
  if (end != std::string::npos && line[end] != ')') end = std::string::npos;
  return end;
}

// Reads one line into `call` (all but its occurrence and where it is) and
// its arguments; false when the line is no whole call.
inline bool readCall(const std::string& line, TracedCall* call,
                     std::string* args) {
  const std::size_t space = beforeName(line);
  const std::size_t paren = line.find('(', space);
  const std::size_t equals = line.rfind(" = ");
  const std::size_t end = argumentsEnd(line, equals);
  if (space == std::string::npos || paren == std::string::npos ||
      end == std::string::npos || end < paren) {
    return false;
  }
  call->name = line.substr(space + 1, paren - space - 1);
  if (call->name.empty() || call->name.find(' ') != std::string::npos) {
    return false;
  }
  call->result = std::strtol(line.c_str() + equals + 3, nullptr, 10);
  call->injected = line.find("(INJECTED)") != std::string::npos;
  call->line = line;
  *args = line.substr(paren + 1, end - paren - 1);
  return true;
}

// Whether a call that names a path is on the board: a relative path from
// the current directory or from a board descriptor, a board descriptor's
// own entry in /proc, or a board descriptor itself (the "" of fstat or
// readlink on a handle). A successful open of a board path adds its
// descriptor to `board`.
inline void placePathCall(const std::string& args, std::set<long>* board,
                          TracedCall* call) {
  const long firstNumber = std::strtol(args.c_str(), nullptr, 10);
  std::string path;
  const bool hasPath = firstString(args, &path);
  const bool atCwd = args.rfind("AT_FDCWD", 0) == 0 || args.rfind("\"", 0) == 0;
  const bool atBoard = !atCwd && board->count(firstNumber) > 0;
  const std::string kOwnEntry = "/proc/self/fd/";
  if (hasPath && path.empty()) {
    // newfstatat(fd, "", ..., AT_EMPTY_PATH) is fstat(fd).
    call->onBoard = atBoard;
  } else if (hasPath && path.rfind(kOwnEntry, 0) == 0) {
    call->onBoard = board->count(std::strtol(path.c_str() + kOwnEntry.size(),
                                             nullptr, 10)) > 0;
  } else {
    call->onBoard = hasPath && path[0] != '/' && (atCwd || atBoard);
  }
  if (call->onBoard && call->name.rfind("open", 0) == 0 && call->result >= 0 &&
      !call->injected) {
    board->insert(call->result);
  }
}

// Whether the call is on the board, keeping `board` (the descriptors open
// on board paths) up to date.
inline void placeCall(const std::string& args, std::set<long>* board,
                      TracedCall* call) {
  if (pathCalls().count(call->name)) {
    placePathCall(args, board, call);
  } else if (descriptorCalls().count(call->name)) {
    const long firstNumber = std::strtol(args.c_str(), nullptr, 10);
    call->onBoard = board->count(firstNumber) > 0;
    if (call->name == "close") board->erase(firstNumber);
  }
}

}  // namespace trace_detail

// Reads a trace written by runTraced.
inline std::vector<TracedCall> parseTrace(const std::string& log) {
  std::vector<TracedCall> calls;
  std::map<std::string, int> seen;
  std::set<long> boardDescriptors;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    TracedCall call;
    std::string args;
    if (!trace_detail::readCall(line, &call, &args)) continue;
    call.occurrence = ++seen[call.name];
    trace_detail::placeCall(args, &boardDescriptors, &call);
    calls.push_back(call);
  }
  return calls;
}

// The calls that the program made on the board.
inline std::vector<TracedCall> boardCalls(const std::string& log) {
  std::vector<TracedCall> board;
  for (const TracedCall& call : parseTrace(log)) {
    if (call.onBoard) board.push_back(call);
  }
  return board;
}

#endif  // ORVALMERE_TESTS_SUPPORT_SYSCALL_TRACE_H_
