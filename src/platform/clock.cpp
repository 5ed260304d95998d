#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace platform {
namespace {

class SteadyClock final : public Clock {
public:
  double now() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
  void sleep_until(double deadline) override {
    using namespace std::chrono;
    const auto target = steady_clock::time_point(
        duration_cast<steady_clock::duration>(duration<double>(deadline)));
    std::this_thread::sleep_until(target);
  }
};

class TwisterRandom final : public Random {
public:
  explicit TwisterRandom(std::uint64_t seed) : engine_(seed) {}
  double uniform01() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }
  double uniform(double low, double high) override {
    // uniform_real_distribution is half-open; a closed range differs from it
    // only on a set of measure zero, so the upper end is taken as it comes.
    return std::uniform_real_distribution<double>(low, high)(engine_);
  }
  std::int64_t randint(std::int64_t low, std::int64_t high) override {
    return std::uniform_int_distribution<std::int64_t>(low, high)(engine_);
  }
  int sign() override { return std::bernoulli_distribution(0.5)(engine_) ? 1 : -1; }

private:
  std::mt19937_64 engine_;
};

}  // namespace

bool Clock::wait_until(double deadline, const std::function<bool()>& stopped) {
  using namespace std::chrono;
  std::unique_lock lock(wake_mutex_);
  if (stopped()) return true;
  const double left = deadline - now();
  if (!(left > 0.0)) return false;  // NaN too
  if (!std::isfinite(left) || left > NEVER_SECONDS) {
    woken_.wait(lock, stopped);
    return true;
  }
  const auto target = steady_clock::now() +
                      duration_cast<steady_clock::duration>(duration<double>(left));
  return woken_.wait_until(lock, target, stopped);
}

void Clock::wake() {
  // Taking the lock orders the change that the waiter asks about before its
  // next look, so no wake is lost between its look and its sleep.
  std::lock_guard lock(wake_mutex_);
  woken_.notify_all();
}

Clock& real_clock() {
  static SteadyClock clock;
  return clock;
}

std::unique_ptr<Random> make_random() {
  std::random_device device;
  const std::uint64_t seed = (std::uint64_t{device()} << 32) ^ device();
  return std::make_unique<TwisterRandom>(seed);
}

std::unique_ptr<Random> make_seeded_random(std::uint64_t seed) {
  return std::make_unique<TwisterRandom>(seed);
}

}  // namespace platform
