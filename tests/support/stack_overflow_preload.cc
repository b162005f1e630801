// For tests: a library loaded with LD_PRELOAD into a dynamically linked
// orvalmere, whose fsync overflows the stack. The run's first fsync is that
// of the new bulletin, written in full and registered for removal: a real
// overflow, at a chosen point, on the thread that takes the signals.
#include <cstddef>

namespace {

// Each call holds a page that the compiler cannot leave out, so the stack
// runs out within a few calls under a small `ulimit -s`; no limit there is
// lets it go as deep as this bound.
constexpr int kDeepest = 1 << 22;

__attribute__((noinline)) int deeper(int depth) {
  volatile char page[4096];
  page[0] = static_cast<char>(depth);
  if (depth == kDeepest) return page[0];
  return deeper(depth + 1) + page[0];
}

}  // namespace

extern "C" int fsync(int) { return deeper(0); }
