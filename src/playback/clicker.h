#pragma once
// The classic clicker: one button, clicked where the pointer is (or at a
// fixed point) at a steady interval, a number of times or until stopped.

#include <cstdint>
#include <optional>

#include "platform/input.h"
#include "playback/playback.h"

namespace playback {

struct ClickerPlan {
  double interval = 0.1;  // seconds from the start of one click to the next
  platform::MouseButton button = platform::left_button;
  bool double_click = false;
  std::int64_t count = 0;                   // 0: until stopped
  double hold = 0.0;                        // seconds the button stays down in each click
  std::optional<platform::ScreenPoint> at;  // nothing: wherever the pointer is
  double delay_start = 0.0;                 // seconds before the first click
};

// Clicks by the plan on the calling thread until the count is reached or a
// stop request (request_stop) comes. The clicks keep to a schedule read from
// the clock, so that the time a click takes never adds to the interval. No
// button is left down on any way out.
PlaybackOutcome run_clicker(const ClickerPlan& plan);

// How many clicks (a double click counts once) the latest run made.
std::int64_t clicks_made();

}  // namespace playback
