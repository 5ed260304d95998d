#pragma once
// The one way a test waits: poll a condition until it holds or a deadline
// passes. The first polls come quickly so that a fast condition costs little;
// the interval then grows to 20 ms so that a slow one (an X round trip, a
// file) does not keep a core busy.

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace test {

using namespace std::chrono_literals;

// Whether `done` held within `timeout`; it is checked once more at the
// deadline, so a condition that comes true at the last moment counts.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto interval = std::chrono::microseconds(500);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(interval);
    interval = std::min<std::chrono::microseconds>(interval * 2, 20ms);
  }
  return true;
}

}  // namespace test
