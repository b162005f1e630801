// The process around a run: the standard streams, the key the failure prompt
// waits for, and what an interrupting signal must undo.
#ifndef ORVALMERE_PLATFORM_PROCESS_H_
#define ORVALMERE_PLATFORM_PROCESS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The process id and the nanoseconds within the real-time clock's second.
// Together they make a name no other process is using.
long processId();
unsigned long clockNanoseconds();
// The real-time clock in nanoseconds since 1970: the clock that dates a
// file's writes.
std::int64_t realTimeNanoseconds();

bool standardInputIsTerminal();
bool standardOutputIsTerminal();
bool standardErrorIsTerminal();

// Writes to standard output at once, unbuffered; errors are ignored.
void writeStandardOutput(std::string_view text);
// The same for standard error (the console's terminal).
void writeStandardError(std::string_view text);
// Writes all of `text` to standard output. Returns 0, or -errno when it
// cannot, as on a full disk or a closed pipe.
int writeStandardOutputFully(std::string_view text);
// The width in columns of the terminal on standard output. 0 when standard
// output is not a terminal or the width is unknown.
int standardOutputColumns();

// Pauses briefly, discards keys typed so far, then waits for one key on
// standard input without echo. The terminal's settings are restored afterwards,
// also when a signal ends the wait.
void waitForKey();

// Who the run is, read once at the start. It holds the user the run acts as,
// whose links it follows and whose rights decide what it may replace, and the
// umask: the permission bits a new file does not get.
struct RunUser {
  unsigned uid = 0;
  unsigned gid = 0;
  std::vector<unsigned> groups;  // the supplementary ones
  unsigned umask = 022;
};
RunUser currentRunUser();

// The current directory's host path from the root, as the kernel names it, with
// no links in it. Empty when it has none, as when it was removed.
std::string currentDirectoryPath();

// True when `directory` is a directory, reached as cd reaches it, that has
// an entry `name` in any ASCII case. Nothing in it is opened.
bool directoryHasName(const std::string& directory, std::string_view name);

// Every catchable signal whose default ends the process undoes what is
// registered below, then ends the process as the signal would, with status 128
// + its number. A signal ignored when the process started stays ignored.
// SIGPIPE is ignored, so a broken standard output is an ordinary write error.
// SIGXFSZ is ignored too, so a file-size limit acts as a full disk.
void installInterruptHandlers();

// The file to remove when interrupted, the one being written: its name in the
// directory handle `dir`, or a null name for none. The name must stay valid and
// the handle open while registered.
void setInterruptRemoveFile(int dir, const char* name);

// Bytes to write to standard error when interrupted, such as the console's
// colour reset, or null for none. The text must stay valid while registered.
void setInterruptTerminalReset(const char* text);

// Blocks the interrupting signals while alive, so a file can be created and
// registered for removal in one step.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  // The saved signal mask, kept as bytes so this header needs no system header.
  // process.cc checks that it fits.
  alignas(alignof(std::max_align_t)) unsigned char saved_[128];
};

#endif  // ORVALMERE_PLATFORM_PROCESS_H_
