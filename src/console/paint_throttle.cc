#include "console/paint_throttle.h"

#include <algorithm>

namespace {

// The clock is read about this often while records are counted, and at least
// every kMaxStride calls, so a sudden slowdown is noticed soon.
constexpr std::chrono::nanoseconds kCheckInterval =
    std::chrono::milliseconds(1);
constexpr long long kMaxStride = 64;

}  // namespace

bool PaintThrottle::clockSaysPaint() {
  const auto now = now_();
  // Aim at one clock reading per kCheckInterval. The stride follows the pace of
  // the calls, growing at most twofold at a time.
  const auto gap = now - lastCheck_;
  const long long fit =
      gap.count() > 0 ? stride_ * kCheckInterval / gap : kMaxStride;
  stride_ = static_cast<int>(
      std::clamp(fit, 1LL, std::min(2LL * stride_, kMaxStride)));
  callsBeforeClock_ = stride_;
  lastCheck_ = now;
  if (paintedOnce_ && now - lastPaint_ < kPaintInterval) return false;
  lastPaint_ = now;
  paintedOnce_ = true;
  return true;
}
