#pragma once
// A clock whose time passes only when somebody sleeps, so waits of seconds
// take no real time in tests.

#include <functional>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace platform::fake {

class FakeClock final : public Clock {
public:
  double now() override;
  void sleep_until(double deadline) override;

  // Called (without the clock's lock) after each sleep with the time slept to.
  void on_sleep(std::function<void(double now)> hook);
  // Every sleep so far, as (from, to) pairs of readings.
  std::vector<std::pair<double, double>> sleeps();
  void advance(double seconds);

private:
  std::mutex mutex_;
  double now_ = 1000.0;
  std::vector<std::pair<double, double>> sleeps_;
  std::function<void(double)> hook_;
};

}  // namespace platform::fake
