#include "platform/fake/fake_clock.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace platform::fake {

double FakeClock::now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void FakeClock::sleep_until(double deadline) {
  std::function<void(double)> hook;
  double reached;
  {
    std::lock_guard lock(mutex_);
    const double from = now_;
    now_ = std::max(now_, deadline);
    reached = now_;
    sleeps_.emplace_back(from, reached);
    hook = hook_;
  }
  if (hook) hook(reached);
  // Give the other threads of a test a chance to act between two sleeps.
  std::this_thread::yield();
}

bool FakeClock::wait_until(double deadline, const std::function<bool()>& stopped) {
  if (stopped()) return true;
  double from;
  {
    std::lock_guard lock(mutex_);
    from = now_;
  }
  for (;;) {
    std::function<void()> event;
    {
      std::lock_guard lock(mutex_);
      if (events_.empty() || !(events_.begin()->first <= deadline)) break;
      now_ = std::max(now_, events_.begin()->first);
      event = std::move(events_.begin()->second);
      events_.erase(events_.begin());
    }
    event();
    if (stopped()) {
      std::lock_guard lock(mutex_);
      sleeps_.emplace_back(from, now_);
      return true;
    }
  }
  // An endless wait with no event left: time stands still, and each turn is
  // a sleep that the test's hook sees, until the hook stops it.
  while (deadline == std::numeric_limits<double>::infinity()) {
    std::function<void(double)> hook;
    double reached;
    {
      std::lock_guard lock(mutex_);
      sleeps_.emplace_back(from, now_);
      from = reached = now_;
      hook = hook_;
    }
    if (hook) hook(reached);
    if (stopped()) return true;
    std::this_thread::yield();
  }
  sleep_until(deadline);
  return stopped();
}

void FakeClock::at(double time, std::function<void()> event) {
  std::lock_guard lock(mutex_);
  events_.emplace(time, std::move(event));
}

void FakeClock::on_sleep(std::function<void(double)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

std::vector<std::pair<double, double>> FakeClock::sleeps() {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

void FakeClock::advance(double seconds) {
  std::lock_guard lock(mutex_);
  now_ += seconds;
}

}  // namespace platform::fake
