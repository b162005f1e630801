#include "platform/process.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

std::atomic<const char*> removePath{nullptr};
std::atomic<const char*> terminalReset{nullptr};

// The terminal settings to put back if a signal ends the key wait.
struct termios savedTerminal;
std::atomic<bool> terminalSaved{false};

constexpr int kInterruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

// Only async-signal-safe calls from here on.
void onInterrupt(int signal) {
  if (const char* path = removePath.load()) ::unlink(path);
  if (terminalSaved.load()) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  if (const char* reset = terminalReset.load()) {
    writeAll(STDERR_FILENO, reset, std::strlen(reset));
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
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

void waitForKey() {
  struct termios original;
  if (tcgetattr(STDIN_FILENO, &original) != 0) return;
  savedTerminal = original;
  terminalSaved.store(true);
  struct termios raw = original;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);

  // A short pause, so a key still held from the run is not taken.
  struct timespec pause = {0, 250 * 1000 * 1000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
  tcflush(STDIN_FILENO, TCIFLUSH);
  char key;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }

  tcsetattr(STDIN_FILENO, TCSANOW, &original);
  terminalSaved.store(false);
}

void installInterruptHandlers() {
  // The report's errors are ignored, a reader of standard output that has
  // gone among them: that must not end the run by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  for (int signal : kInterruptSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kInterruptSignals) {
    // A signal that whoever started the run ignores (nohup, a background
    // job of a script) stays ignored: it is not meant to stop the run.
    struct sigaction inherited;
    if (sigaction(signal, nullptr, &inherited) == 0 &&
        inherited.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal, &action, nullptr);
  }
}

void setInterruptRemovePath(const char* path) { removePath.store(path); }

void setInterruptTerminalReset(const char* text) { terminalReset.store(text); }

long processId() { return static_cast<long>(getpid()); }

unsigned long clockNanoseconds() {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<unsigned long>(now.tv_nsec);
}

InterruptsHeld::InterruptsHeld() {
  static_assert(sizeof(sigset_t) <= sizeof saved_ &&
                alignof(sigset_t) <= alignof(std::max_align_t));
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kInterruptSignals) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(saved_));
}

InterruptsHeld::~InterruptsHeld() {
  sigprocmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(saved_), nullptr);
}
