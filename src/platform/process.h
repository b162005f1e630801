// The process around a run: the standard streams, the one key the failure
// prompt waits for, and what an interrupting signal must undo.
#ifndef ORVALMERE_PLATFORM_PROCESS_H_
#define ORVALMERE_PLATFORM_PROCESS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The process's id, and the nanoseconds into the real-time clock's second:
// together, a name no other process is using.
long processId();
unsigned long clockNanoseconds();

bool standardInputIsTerminal();
bool standardOutputIsTerminal();
bool standardErrorIsTerminal();

// Writes to standard output at once, unbuffered; errors are ignored.
void writeStandardOutput(std::string_view text);
// The same for standard error (the console's terminal).
void writeStandardError(std::string_view text);

// Pauses briefly, discards the keys typed so far, then waits for one key on
// standard input without echo. The terminal's settings are restored after,
// also when a signal ends the wait.
void waitForKey();

// Who the run is, read once where it starts: the user it runs as (whose
// links it follows, and whose rights decide what it may replace) and the
// permission bits a new file does not get (the umask).
struct RunUser {
  unsigned uid = 0;
  unsigned gid = 0;
  std::vector<unsigned> groups;  // the supplementary ones
  unsigned umask = 022;
};
RunUser currentRunUser();

// The current directory's host path from the root, as the kernel names it
// (no links in it); empty when it has none, as when it was removed.
std::string currentDirectoryPath();

// Every catchable signal whose default ends the process undoes what is
// registered below and then ends the process as the signal would: status
// 128 + its number; one that was ignored when the process started stays
// ignored. SIGPIPE is ignored, so a broken standard output is a write error
// like any other, and so is SIGXFSZ, so a file-size limit is a full disk.
void installInterruptHandlers();

// A file to remove when interrupted (the one being written): its name in
// the directory handle `dir`; a null name for none. The name must stay
// valid, and the handle open, while registered.
void setInterruptRemoveFile(int dir, const char* name);

// Bytes to write to standard error when interrupted (the console's colour
// reset); null for none. The text must stay valid while registered.
void setInterruptTerminalReset(const char* text);

// Holds the interrupting signals back while alive, so that a file can be
// created and registered for removal as one step.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  // The saved signal mask, kept in bytes so this header needs no system
  // header; process.cc checks that it fits.
  alignas(alignof(std::max_align_t)) unsigned char saved_[128];
};

#endif  // ORVALMERE_PLATFORM_PROCESS_H_
