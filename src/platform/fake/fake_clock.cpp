#include "platform/fake/fake_clock.h"

#include <algorithm>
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
