// Threads that help the run: they take no signal, so an interrupting signal
// is always handled by the thread that runs the program, as without them.
#ifndef ORVALMERE_PLATFORM_THREADS_H_
#define ORVALMERE_PLATFORM_THREADS_H_

#include <functional>
#include <thread>

// Starts `body` on a new thread with every signal blocked from its first
// instruction on; the caller's own signal mask is left as it was.
std::thread startHelperThread(std::function<void()> body);

// The cores this process may run on (its affinity), at least 1.
unsigned usableCores();

#endif  // ORVALMERE_PLATFORM_THREADS_H_
