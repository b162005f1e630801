// Decides when the console paints while a run counts records: at most every 50
// ms, reading the clock only now and then, so neither the terminal's speed nor
// the clock's cost sets the run's speed.
#ifndef ORVALMERE_CONSOLE_PAINT_THROTTLE_H_
#define ORVALMERE_CONSOLE_PAINT_THROTTLE_H_

#include <chrono>
#include <functional>
#include <utility>

class PaintThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  // The least time between two paints.
  static constexpr std::chrono::milliseconds kPaintInterval{50};

  explicit PaintThrottle(std::function<Clock::time_point()> now)
      : now_(std::move(now)) {}

  // True at the first call, then once kPaintInterval has passed since the last
  // true. The calls between two clock readings are counted here, inline, so
  // such a call costs one decrement.
  bool due() { return --callsBeforeClock_ <= 0 && clockSaysPaint(); }

 private:
  bool clockSaysPaint();

  std::function<Clock::time_point()> now_;
  int callsBeforeClock_ = 1;
  // How many calls pass between two clock readings, and when the clock was last
  // read and said to paint.
  int stride_ = 1;
  Clock::time_point lastCheck_{};
  Clock::time_point lastPaint_{};
  bool paintedOnce_ = false;
};

#endif  // ORVALMERE_CONSOLE_PAINT_THROTTLE_H_
