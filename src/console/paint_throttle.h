// When the console paints while a run counts records: at most every 50 ms,
// with the clock read only now and then, so that neither the terminal's
// speed nor the clock sets the run's.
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

  // True at the first call, and then once kPaintInterval has passed since
  // the last true. The calls between two readings of the clock are counted
  // here, inline, so that such a call costs a decrement.
  bool due() { return --callsBeforeClock_ <= 0 && clockSaysPaint(); }

 private:
  bool clockSaysPaint();

  std::function<Clock::time_point()> now_;
  int callsBeforeClock_ = 1;
  // How many calls go between two readings of the clock, and when it was
  // last read and said to paint.
  int stride_ = 1;
  Clock::time_point lastCheck_{};
  Clock::time_point lastPaint_{};
  bool paintedOnce_ = false;
};

#endif  // ORVALMERE_CONSOLE_PAINT_THROTTLE_H_
