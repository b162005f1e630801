// Helper threads for the run. They take no signals, so an interrupting signal
// is always handled by the program's main thread, as it would be without them.
#ifndef ORVALMERE_PLATFORM_THREADS_H_
#define ORVALMERE_PLATFORM_THREADS_H_

#include <functional>
#include <thread>

// Starts `body` on a new thread with every signal blocked from its first
// instruction. The caller's signal mask is unchanged.
std::thread startHelperThread(std::function<void()> body);

// The cores this process may run on (its affinity), at least 1.
unsigned usableCores();

#endif  // ORVALMERE_PLATFORM_THREADS_H_
