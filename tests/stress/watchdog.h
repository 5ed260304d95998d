#pragma once
// Ends a hung run. Each actor thread bumps its heartbeat after every piece of
// work; a watchdog thread looks every half second and, when an actor that has
// not finished has not moved for the stall limit, prints which actor and what
// it was doing, then aborts: a deadlock must fail the run, not hang it.
//
// Waits for the system under test never beat: a wait that never ends is
// exactly what the watchdog is there to catch.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace stress {

struct Heartbeat {
  explicit Heartbeat(std::string name) : name(std::move(name)) {}
  const std::string name;
  std::atomic<std::uint64_t> beats{0};
  std::atomic<const char*> doing{"starting"};  // a string literal
  std::atomic<bool> finished{false};

  // Marks progress and names the next piece of work.
  void beat(const char* next) {
    doing = next;
    ++beats;
  }
};

class Watchdog {
public:
  using Duration = std::chrono::steady_clock::duration;

  explicit Watchdog(Duration stall_limit = std::chrono::seconds(5),
                    Duration period = std::chrono::milliseconds(500))
      : stall_limit_(stall_limit), period_(period) {}

  ~Watchdog() { stop(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Registers every actor before start().
  Heartbeat& actor(std::string name) { return actors_.emplace_back(std::move(name)); }

  void start() {
    thread_ = std::thread([this] { watch(); });
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

private:
  void watch() {
    struct Seen {
      std::uint64_t beats;
      std::chrono::steady_clock::time_point since;
    };
    std::vector<Seen> seen;
    for (auto& actor : actors_) seen.push_back({actor.beats, std::chrono::steady_clock::now()});
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, period_, [this] { return stopping_; })) {
      const auto now = std::chrono::steady_clock::now();
      for (std::size_t i = 0; i < actors_.size(); ++i) {
        Heartbeat& actor = actors_[i];
        const std::uint64_t beats = actor.beats;
        if (beats != seen[i].beats || actor.finished) {
          seen[i] = {beats, now};
          continue;
        }
        if (now - seen[i].since >= stall_limit_) {
          const auto stalled = std::chrono::duration<double>(now - seen[i].since).count();
          std::fprintf(stderr, "watchdog: actor \"%s\" made no progress for %.1f s while: %s\n",
                       actor.name.c_str(), stalled, actor.doing.load());
          for (auto& other : actors_) {
            std::fprintf(stderr, "watchdog:   %-8s %s, %llu beats, last: %s\n", other.name.c_str(),
                         other.finished ? "finished" : "running",
                         static_cast<unsigned long long>(other.beats.load()), other.doing.load());
          }
          std::fflush(stderr);
          std::abort();
        }
      }
    }
  }

  const Duration stall_limit_;
  const Duration period_;
  std::deque<Heartbeat> actors_;  // stable addresses
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace stress
