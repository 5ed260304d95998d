#pragma once
// Time and chance, behind seams so that logic tests neither wait real seconds
// nor depend on luck.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// A wait longer than this many seconds counts as never ending: the clock's
// time points would overflow long before.
inline constexpr double NEVER_SECONDS = 1e9;

// A steady clock read in seconds. Only differences of readings mean anything.
class Clock {
public:
  virtual ~Clock() = default;
  virtual double now() = 0;
  // Sleeps until the clock reads at least `deadline`. Chained waits sleep to
  // deadlines so that the overrun of one sleep does not add to the next.
  virtual void sleep_until(double deadline) = 0;
  void sleep_for(double seconds) { sleep_until(now() + seconds); }

  // Sleeps until the clock reads `deadline` or `stopped` answers true,
  // whichever comes first; returns whether it was `stopped`. A deadline
  // further than NEVER_SECONDS waits for `stopped` alone. `stopped` is asked at the start and
  // after each wake(), so whoever changes what it reads calls wake() after.
  virtual bool wait_until(double deadline, const std::function<bool()>& stopped);
  // Wakes every wait_until under way to ask its `stopped` again.
  void wake();

protected:
  std::mutex wake_mutex_;
  std::condition_variable woken_;
};

// std::chrono::steady_clock and real sleeps.
Clock& real_clock();

// Pseudo-random draws. The program's source is never given a fixed seed.
class Random {
public:
  virtual ~Random() = default;
  virtual double uniform01() = 0;                                         // [0, 1)
  virtual double uniform(double low, double high) = 0;                    // [low, high]
  virtual std::int64_t randint(std::int64_t low, std::int64_t high) = 0;  // both ends included
  virtual int sign() = 0;  // -1 or +1, equally likely
};

// A Mersenne twister seeded from std::random_device; tests pass a seed.
std::unique_ptr<Random> make_random();
std::unique_ptr<Random> make_seeded_random(std::uint64_t seed);

}  // namespace platform
