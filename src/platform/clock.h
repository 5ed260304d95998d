#pragma once
// Time and chance, behind seams so that logic tests neither wait real seconds
// nor depend on luck.

#include <cstdint>
#include <memory>

namespace platform {

// A steady clock read in seconds. Only differences of readings mean anything.
class Clock {
public:
  virtual ~Clock() = default;
  virtual double now() = 0;
  // Sleeps until the clock reads at least `deadline`. Chained waits sleep to
  // deadlines so that the overrun of one sleep does not add to the next.
  virtual void sleep_until(double deadline) = 0;
  void sleep_for(double seconds) { sleep_until(now() + seconds); }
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
