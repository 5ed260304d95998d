#pragma once
// The classic clicker: one button, clicked where the pointer is, at a fixed
// point or at a random point of an area, at a steady interval, a number of
// times, for a while or until stopped.

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/input.h"
#include "playback/playback.h"

namespace playback {

struct ClickerPlan {
  double interval = 0.1;  // seconds from the start of one click to the next
  platform::MouseButton button = platform::left_button;
  bool double_click = false;
  std::int64_t count = 0;                   // 0: no limit of clicks
  double hold = 0.0;                        // seconds the button stays down in each click
  std::optional<platform::ScreenPoint> at;  // nothing: wherever the pointer is
  // Each click at a point drawn anew inside this rectangle, both ends
  // included; it takes the place of `at`.
  std::optional<platform::ScreenRect> area;
  double delay_start = 0.0;  // seconds before the first click
  double duration = 0.0;     // seconds from the start after which no click comes; 0: no limit
  // Each gap between two clicks is the interval plus a draw uniform in
  // [-jitter, jitter] seconds, never less than 0.
  double jitter = 0.0;
};

// Clicks by the plan on the calling thread until the count or the duration
// is reached or a stop request (request_stop) comes. The clicks keep to a
// schedule read from the clock, so that the time a click takes never adds to
// the interval. No button is left down on any way out.
PlaybackOutcome run_clicker(const ClickerPlan& plan);

// How many clicks (a double click counts once) the latest run made.
std::int64_t clicks_made();

// The window's clicker: runs the plan on a thread of its own as the one
// playback under way. Returns false, and starts nothing, while a playback or
// another clicker is under way or still ending. `ended` runs on that thread
// with the outcome, after every button is up and before a new playback can
// start. A stop request (request_stop, Stop, the play hotkey) ends it.
bool start_clicker(const ClickerPlan& plan, std::function<void(const PlaybackOutcome&)> ended);

}  // namespace playback
