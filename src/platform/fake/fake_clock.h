#pragma once
// A clock whose time passes only when somebody sleeps, so waits of seconds
// take no real time in tests.

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/clock.h"

namespace platform::fake {

class FakeClock final : public Clock {
public:
  double now() override;
  void sleep_until(double deadline) override;
  // Time passes event by event up to the deadline; after each event that
  // makes `stopped` true the wait ends at that event's time. With an infinite
  // deadline and no event left, time stands still and the wait is a series
  // of sleeps, each seen by the on_sleep hook, until `stopped`.
  bool wait_until(double deadline, const std::function<bool()>& stopped) override;

  // Runs `event` (without the clock's lock) when a wait passes `time`: a stop
  // request in the middle of a wait.
  void at(double time, std::function<void()> event);

  // Called (without the clock's lock) after each sleep with the time slept to.
  void on_sleep(std::function<void(double now)> hook);
  // Every sleep so far, as (from, to) pairs of readings.
  std::vector<std::pair<double, double>> sleeps();
  void advance(double seconds);

private:
  std::mutex mutex_;
  double now_ = 1000.0;
  std::vector<std::pair<double, double>> sleeps_;
  std::multimap<double, std::function<void()>> events_;
  std::function<void(double)> hook_;
};

}  // namespace platform::fake
