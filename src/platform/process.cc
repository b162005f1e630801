#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/write_all.h"

namespace {

std::atomic<int> removeDirectory{-1};
std::atomic<const char*> removeName{nullptr};
std::atomic<const char*> terminalReset{nullptr};

// The terminal settings to restore if a signal ends or stops the key wait, and
// the key wait's own settings, to resume with when continued.
struct termios savedTerminal;
struct termios rawTerminal;
std::atomic<bool> terminalSaved{false};

// The signals whose default ends the process, except those the run ignores
// (SIGPIPE, SIGXFSZ). The real-time signals, which end it too, are added later.
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
    SIGFPE,  SIGUSR1, SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
    SIGXCPU, SIGPROF, SIGVTALRM, SIGIO,   SIGPWR,  SIGSYS,
};

// The handler's stack. It lets the handler run even when the stack has
// overflowed; on the full stack the kernel could not start it and would end the
// process without it. It has room for the handler's few calls and any
// processor's signal frame.
alignas(64) unsigned char alternateStack[64 * 1024];

// The alternate stack of the thread that takes the signals. One that a runtime
// already set up, such as a sanitizer's, is left alone.
void useAlternateStack() {
  stack_t current;
  if (sigaltstack(nullptr, &current) != 0 ||
      (current.ss_flags & SS_DISABLE) == 0) {
    return;
  }
  stack_t stack;
  std::memset(&stack, 0, sizeof stack);
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  sigaltstack(&stack, nullptr);
}

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    sigaddset(&set, signal);
  }
  return set;
}

// Only async-signal-safe calls from here on.

// From inside its handler, raises `signal` again with its default action. The
// handler is removed (saved into `before`, when given) and the signal
// unblocked.
void raiseByDefault(int signal, struct sigaction* before) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, before);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
}

void onInterrupt(int signal) {
  if (const char* name = removeName.load()) {
    ::unlinkat(removeDirectory.load(), name, 0);
  }
  if (terminalSaved.load()) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  if (const char* reset = terminalReset.load()) {
    writeAll(STDERR_FILENO, reset, std::strlen(reset));
  }
  raiseByDefault(signal, nullptr);
}

// Ctrl-Z at the key wait. The terminal goes back to the shell as it was, then
// the run stops as the signal would. The errno of the interrupted call is kept.
void onStop(int) {
  const int saved = errno;
  if (terminalSaved.load()) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  struct sigaction ours;
  raiseByDefault(SIGTSTP, &ours);
  // Continued, or never stopped: an orphaned job is not stopped.
  sigaction(SIGTSTP, &ours, nullptr);
  if (terminalSaved.load()) tcsetattr(STDIN_FILENO, TCSANOW, &rawTerminal);
  errno = saved;
}

// Continued at the key wait after any stop, SIGSTOP too: back to raw mode.
void onContinue(int) {
  const int saved = errno;
  if (terminalSaved.load()) tcsetattr(STDIN_FILENO, TCSANOW, &rawTerminal);
  errno = saved;
}

// While alive, a stop gives the terminal back and a continue takes it again, as
// full-screen programs do. A stop ignored when the run started, as under a
// shell without job control, stays ignored.
class StopsGiveTheTerminalBack {
 public:
  StopsGiveTheTerminalBack() {
    take(SIGTSTP, onStop, &stop_);
    take(SIGCONT, onContinue, &continue_);
  }
  ~StopsGiveTheTerminalBack() {
    sigaction(SIGTSTP, &stop_, nullptr);
    sigaction(SIGCONT, &continue_, nullptr);
  }
  StopsGiveTheTerminalBack(const StopsGiveTheTerminalBack&) = delete;
  StopsGiveTheTerminalBack& operator=(const StopsGiveTheTerminalBack&) = delete;

 private:
  static void take(int signal, void (*handler)(int), struct sigaction* before) {
    sigaction(signal, nullptr, before);
    if ((before->sa_flags & SA_SIGINFO) != 0 || before->sa_handler != SIG_DFL) {
      return;
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }

  struct sigaction stop_;
  struct sigaction continue_;
};

struct termios rawFrom(const struct termios& settings) {
  struct termios raw = settings;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// Restores the terminal's settings for good. A stop or continue that arrives
// meanwhile waits, so neither leaves the terminal raw.
void restoreTerminal(const struct termios& original) {
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGTSTP);
  sigaddset(&held, SIGCONT);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &held, &before);
  tcsetattr(STDIN_FILENO, TCSANOW, &original);
  terminalSaved.store(false);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

bool standardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }
bool standardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void writeStandardOutput(std::string_view text) {
  writeAll(STDOUT_FILENO, text.data(), text.size());
}

void writeStandardError(std::string_view text) {
  writeAll(STDERR_FILENO, text.data(), text.size());
}

int writeStandardOutputFully(std::string_view text) {
  return writeAll(STDOUT_FILENO, text.data(), text.size());
}

int standardOutputColumns() {
  struct winsize size;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void waitForKey() {
  struct termios original;
  if (tcgetattr(STDIN_FILENO, &original) != 0) return;
  savedTerminal = original;
  rawTerminal = rawFrom(original);
  const StopsGiveTheTerminalBack stops;
  terminalSaved.store(true);
  tcsetattr(STDIN_FILENO, TCSANOW, &rawTerminal);

  // A short pause, so a key still held from the run is not taken.
  struct timespec pause = {0, 250 * 1000 * 1000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
  tcflush(STDIN_FILENO, TCIFLUSH);
  char key;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }

  restoreTerminal(original);
}

namespace {

// Reads the umask from /proc ("Umask:\t0022"), so it is never changed, even for
// a moment. Without /proc, the strictest umask is set while the old one is read
// back, so nothing is created with looser permissions.
unsigned readUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return mask & 0777;
  }
  const mode_t mask = umask(0777);
  umask(mask);
  return mask;
}

}  // namespace

RunUser currentRunUser() {
  RunUser user;
  user.uid = geteuid();
  user.gid = getegid();
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i) {
      user.groups.push_back(groups[static_cast<std::size_t>(i)]);
    }
  }
  user.umask = readUmask();
  return user;
}

std::string currentDirectoryPath() {
  std::string path(256, '\0');
  while (getcwd(&path[0], path.size()) == nullptr) {
    if (errno != ERANGE) return "";
    path.resize(path.size() * 2);
  }
  path.resize(std::strlen(path.c_str()));
  return path;
}

namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  const auto fold = [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

// O_DIRECTORY refuses a FIFO or a device before it is opened, so nothing
// waits.
bool directoryHasName(const std::string& directory, std::string_view name) {
  const int fd =
      open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    close(fd);
    return false;
  }
  bool found = false;
  const struct dirent* entry = nullptr;
  while (!found && (entry = readdir(stream)) != nullptr) {
    found = sameIgnoringCase(entry->d_name, name);
  }
  closedir(stream);
  return found;
}

void installInterruptHandlers() {
  // Errors writing the report are ignored, including a reader of standard
  // output that has gone away; that must not end the run by SIGPIPE. Past a
  // file-size limit a write fails as on a full disk, instead of ending the run
  // with the new bulletin half written.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  useAlternateStack();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onInterrupt;
  action.sa_flags = SA_ONSTACK;
  const sigset_t ending = endingSignals();
  action.sa_mask = ending;
  // A stop or continue meanwhile would make the terminal raw again after the
  // handler restored it.
  sigaddset(&action.sa_mask, SIGTSTP);
  sigaddset(&action.sa_mask, SIGCONT);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&ending, signal) != 1) continue;
    // Only a signal at its default is taken over. A signal ignored by whoever
    // started the run (nohup, a script's background job) is not meant to stop
    // it. A signal a runtime already handles, such as a sanitizer's crash
    // report, is left to it.
    struct sigaction inherited;
    if (sigaction(signal, nullptr, &inherited) != 0 ||
        (inherited.sa_flags & SA_SIGINFO) != 0 ||
        inherited.sa_handler != SIG_DFL) {
      continue;
    }
    sigaction(signal, &action, nullptr);
  }
}

void setInterruptRemoveFile(int dir, const char* name) {
  // The name is set last, since the handler reads it first and the directory
  // after.
  removeName.store(nullptr);
  removeDirectory.store(dir);
  removeName.store(name);
}

void setInterruptTerminalReset(const char* text) { terminalReset.store(text); }

long processId() { return static_cast<long>(getpid()); }

unsigned long clockNanoseconds() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<unsigned long>(now.tv_nsec);
}

std::int64_t realTimeNanoseconds() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * std::int64_t{1000000000} + now.tv_nsec;
}

InterruptsHeld::InterruptsHeld() {
  static_assert(sizeof(sigset_t) <= sizeof saved_ &&
                alignof(sigset_t) <= alignof(std::max_align_t));
  const sigset_t held = endingSignals();
  sigprocmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(saved_));
}

InterruptsHeld::~InterruptsHeld() {
  sigprocmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(saved_), nullptr);
}
