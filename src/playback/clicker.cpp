#include "playback/clicker.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>

#include "platform/services.h"
#include "playback/held_button.h"
#include "steps/activity.h"

namespace playback {
namespace {

std::atomic<std::int64_t> made{0};

// How late the schedule may fall behind and still be made up.
constexpr double MADE_UP = 0.02;

bool stopped() { return !steps::is_playing; }

void one_click(const ClickerPlan& plan, std::optional<platform::ScreenPoint> at,
               platform::Injector& injector, platform::Clock& clock) {
  if (plan.hold <= 0.0) {
    if (at)
      injector.click(at->x, at->y, plan.button);
    else
      injector.click_at_pointer(plan.button);
    return;
  }
  if (at) injector.move_pointer(at->x, at->y);
  HeldButton held(injector, plan.button);
  clock.wait_until(clock.now() + plan.hold, stopped);
  held.release();
}

// Where this click goes: a fresh point of the area, the fixed point, or
// nothing for wherever the pointer is.
std::optional<platform::ScreenPoint> click_point(const ClickerPlan& plan) {
  if (!plan.area) return plan.at;
  const platform::ScreenRect& a = *plan.area;
  auto& random = platform::random();
  const auto x = random.randint(a.x, std::int64_t{a.x} + std::max(1, a.width) - 1);
  const auto y = random.randint(a.y, std::int64_t{a.y} + std::max(1, a.height) - 1);
  return platform::ScreenPoint{static_cast<int>(x), static_cast<int>(y)};
}

double next_gap(const ClickerPlan& plan) {
  if (!(plan.jitter > 0.0)) return plan.interval;
  return std::max(0.0, plan.interval + platform::random().uniform(-plan.jitter, plan.jitter));
}

}  // namespace

std::int64_t clicks_made() { return made; }

PlaybackOutcome run_clicker(const ClickerPlan& plan) {
  auto& clock = platform::clock();
  auto& injector = platform::input().injector();
  made = 0;
  PlaybackOutcome outcome;
  try {
    const double start = clock.now();
    // A click due at the very end of the duration still comes: 10 s of
    // clicks every 100 ms are 100 clicks, not 99 for want of a rounding.
    const double end = plan.duration > 0.0 ? start + plan.duration + 1e-9 : INFINITY;
    double next = start + std::max(0.0, plan.delay_start);
    for (std::int64_t n = 0; plan.count == 0 || n < plan.count; ++n) {
      if (next > end) {
        clock.wait_until(end, stopped);
        break;
      }
      if (clock.wait_until(next, stopped)) break;
      const auto at = click_point(plan);
      one_click(plan, at, injector, clock);
      if (plan.double_click && !stopped()) one_click(plan, at, injector, clock);
      ++made;
      const double gap = next_gap(plan);
      next += gap;
      // A click a little late (a wake-up that came a few milliseconds after
      // its deadline) is made up, so that the rate keeps to the schedule.
      // After a stall (a suspended machine, a busy server) the schedule starts
      // again from now rather than make up for it with a burst of clicks.
      const double now = clock.now();
      if (now - next > std::max({gap, plan.interval, MADE_UP})) next = now;
    }
    if (stopped()) outcome.end = PlaybackEnd::stopped;
  } catch (const std::exception& e) {
    outcome = {PlaybackEnd::failed, e.what()};
  }
  injector.release_held_keys();
  return outcome;
}

bool start_clicker(const ClickerPlan& plan, std::function<void(const PlaybackOutcome&)> ended) {
  if (!claim_playback()) return false;
  steps::is_playing = true;
  const auto work = [plan, ended = std::move(ended)] {
    PlaybackOutcome outcome = run_clicker(plan);
    steps::is_playing = false;
    try {
      if (ended) ended(outcome);
    } catch (...) {
      // The window failed to take the news; the clicker must still end.
    }
    end_claim(std::move(outcome));
  };
  try {
    std::thread(work).detach();
  } catch (const std::system_error& e) {
    steps::is_playing = false;
    end_claim({PlaybackEnd::failed, e.what()});
    return false;
  }
  return true;
}

}  // namespace playback
