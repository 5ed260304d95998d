/*
 * Clicks on the calling thread at due times taken from the clock, and hands back how the run
 * ended. The code reads steps::is_playing but never sets it, so it has to be true before
 * run_clicker is called. A standard exception from a click becomes a failed outcome with its text
 * as the reason.
 */
#include "playback/clicker.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

#include "platform/services.h"
#include "playback/held_button.h"
#include "steps/activity.h"

namespace playback {
namespace {

std::atomic<std::int64_t> made{0};

bool stopped() { return !steps::is_playing; }

void one_click(const ClickerPlan& plan, platform::Injector& injector, platform::Clock& clock) {
  if (plan.hold <= 0.0) {
    if (plan.at)
      injector.click(plan.at->x, plan.at->y, plan.button);
    else
      injector.click_at_pointer(plan.button);
    return;
  }
  if (plan.at) injector.move_pointer(plan.at->x, plan.at->y);
  HeldButton held(injector, plan.button);
  clock.wait_until(clock.now() + plan.hold, stopped);
  held.release();
}

}  // namespace

std::int64_t clicks_made() { return made; }

PlaybackOutcome run_clicker(const ClickerPlan& plan) {
  auto& clock = platform::clock();
  auto& injector = platform::input().injector();
  made = 0;
  PlaybackOutcome outcome;
  try {
    double next = clock.now() + std::max(0.0, plan.delay_start);
    for (std::int64_t n = 0; plan.count == 0 || n < plan.count; ++n) {
      if (clock.wait_until(next, stopped)) break;
      one_click(plan, injector, clock);
      // A stop after the first click drops the second, yet the pair still counts as made.
      if (plan.double_click && !stopped()) one_click(plan, injector, clock);
      ++made;
      next += plan.interval;
      // After a stall (a suspended machine, a busy server) the schedule starts
      // again from now rather than make up for it with a burst of clicks.
      const double now = clock.now();
      // A lag of up to one interval is caught up instead: at 0.1, a click due at 1.0 and done at
      // 1.15 keeps the next at 1.1; done at 1.35, it moves to 1.35.
      if (now - next > plan.interval) next = now;
    }
    if (stopped()) outcome.end = PlaybackEnd::stopped;
  } catch (const std::exception& e) {
    outcome = {PlaybackEnd::failed, e.what()};
  }
  injector.release_held_keys();
  return outcome;
}

}  // namespace playback
